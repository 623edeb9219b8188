/*
 * Reads and sets environment variables through the C library; a variable set to nothing still
 * counts as found.
 */
#include <cstdlib>
#include <string>

#include "host/trace_counts.h"

bool ReadProcessEnvironment(const char* name, std::string* value) {
  const char* found = std::getenv(name);
  if (found == nullptr) return false;
  *value = found;
  return true;
}

bool SetProcessEnvironment(const char* name, const std::string& value) {
  return setenv(name, value.c_str(), 1) == 0;
}
