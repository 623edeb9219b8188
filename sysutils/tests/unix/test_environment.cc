/*
 * Maps the POSIX calls' zero on success to true.
 */
#include "sysutils/tests/test_environment.h"

#include <cstdlib>

namespace SysUtils {

bool SetEnvironmentForTest(const char* name, const std::string& value) {
  // The 1 replaces a value already set.
  return setenv(name, value.c_str(), 1) == 0;
}

bool ClearEnvironmentForTest(const char* name) { return unsetenv(name) == 0; }

}  // namespace SysUtils
