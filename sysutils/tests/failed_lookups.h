// Lookups of one name with each of their allocations failed in turn, on any
// thread, through the failing allocator; for the kit's tests and the module
// a Windows test unloads. The calling thread only.
#ifndef SYSUTILS_TESTS_FAILED_LOOKUPS_H_
#define SYSUTILS_TESTS_FAILED_LOOKUPS_H_

#include <string>

#include "sysutils/name_lookup.h"

namespace SysUtils {

// The address every name has for AnswerAtOnce.
inline constexpr char kAnsweredAddress[] = "10.0.0.1";
// A system lookup that answers every name at once.
Status AnswerAtOnce(const std::string& host, std::string* address);

// Looks host up with its n-th allocation failed, for n = 0, 1, ... until a
// lookup has no allocation left to fail; after each, the same lookup with
// memory to spare must give expected, whatever the failed one had begun.
// Empty when all did; else what went wrong first.
std::string FailEachAllocation(NameLookupService* service,
                               const std::string& host,
                               const std::string& expected);

}  // namespace SysUtils

#endif  // SYSUTILS_TESTS_FAILED_LOOKUPS_H_
