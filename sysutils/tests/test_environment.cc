/*
 * Gives a variable a temporary state for one scope through the platform's set and clear functions.
 */
#include "sysutils/tests/test_environment.h"

#include "sysutils/trace.h"

namespace SysUtils {

ScopedEnvironment::ScopedEnvironment(const char* name, const char* value)
    : name_(name), had_(ReadEnvironment(name, &was_)) {
  // Null removes the variable; an empty string goes to the set call.
  if (value == nullptr) {
    ClearEnvironmentForTest(name);
  } else {
    SetEnvironmentForTest(name, value);
  }
}

ScopedEnvironment::~ScopedEnvironment() {
  if (had_) {
    SetEnvironmentForTest(name_, was_);
  } else {
    ClearEnvironmentForTest(name_);
  }
}

}  // namespace SysUtils
