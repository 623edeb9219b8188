/*
 * Fails a lookup's allocations one position at a time. Each round arms the shared countdown one
 * step later than the last, looks the name up, disarms, then looks it up again and checks the
 * answer. The walk ends after the first round that threw no armed failure, whose lookup has to
 * succeed by itself.
 */
#include "sysutils/tests/failed_lookups.h"

#include "sysutils/tests/failing_allocator.h"

namespace SysUtils {
namespace {

// Only a lookup left waiting for nothing uses it up.
constexpr int64_t kWaitMs = 10000;

}  // namespace

Status AnswerAtOnce(const std::string& /*host*/, std::string* address) {
  *address = kAnsweredAddress;
  return kSuccess;
}

std::string FailEachAllocation(NameLookupService* service,
                               const std::string& host,
                               const std::string& expected) {
  bool failed_every_one = false;
  for (long n = 0; !failed_every_one; ++n) {
    std::string address;
    failing_allocator::ArmEveryThread(n);
    const Status status = service->LookUpIPv4(host, kWaitMs, &address);
    // Read before disarming, because arming with -1 clears the flag as well. Disarming in turn
    // precedes building round, whose strings may allocate.
    failed_every_one = !failing_allocator::Tripped();
    failing_allocator::ArmEveryThread(-1);
    const std::string round = host + ", allocation " + std::to_string(n);
    if (failed_every_one && status != kSuccess) {
      return round + " not failed: status " + std::to_string(status);
    }
    if (IsTimeUp(status)) return round + " failed: the lookup waited";
    address.clear();
    const Status again = service->LookUpIPv4(host, kWaitMs, &address);
    if (again != kSuccess || address != expected) {
      return round + " failed, then status " + std::to_string(again) +
             " address \"" + address + "\"";
    }
    if (service->BusyForTest() != 0) return round + ": a helper still busy";
  }
  return std::string();
}

}  // namespace SysUtils
