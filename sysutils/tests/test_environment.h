// Sets or clears a variable of the process environment, where the kit's
// ReadEnvironment looks. Test thread only, before the code under test reads.
#ifndef SYSUTILS_TESTS_TEST_ENVIRONMENT_H_
#define SYSUTILS_TESTS_TEST_ENVIRONMENT_H_

#include <string>

namespace SysUtils {

bool SetEnvironmentForTest(const char* name, const std::string& value);
bool ClearEnvironmentForTest(const char* name);

// Restores the variable's earlier value (or its absence) when it goes.
class ScopedEnvironment {
 public:
  // value null: cleared for the scope.
  ScopedEnvironment(const char* name, const char* value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* const name_;
  bool had_;
  std::string was_;
};

}  // namespace SysUtils

#endif  // SYSUTILS_TESTS_TEST_ENVIRONMENT_H_
