#include <windows.h>

#include <string>

#include "host/trace_counts.h"

// The process's block, which the plug-in reads; not the C runtime's copy.
bool ReadProcessEnvironment(const char* name, std::string* value) {
  const DWORD size = GetEnvironmentVariableA(name, nullptr, 0);
  if (size == 0) return false;
  std::string text(size, '\0');
  const DWORD written = GetEnvironmentVariableA(name, &text[0], size);
  if (written == 0 || written >= size) return false;
  text.resize(written);
  *value = std::move(text);
  return true;
}

bool SetProcessEnvironment(const char* name, const std::string& value) {
  return SetEnvironmentVariableA(name, value.c_str()) != 0;
}
