/*
 * Maps the Win32 calls' nonzero on success to true.
 */
#include "sysutils/tests/test_environment.h"

#include <windows.h>

namespace SysUtils {

bool SetEnvironmentForTest(const char* name, const std::string& value) {
  return SetEnvironmentVariableA(name, value.c_str()) != 0;
}

bool ClearEnvironmentForTest(const char* name) {
  // A null value deletes the variable.
  return SetEnvironmentVariableA(name, nullptr) != 0;
}

}  // namespace SysUtils
