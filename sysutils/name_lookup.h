// Turns a host name into one IPv4 address within a deadline, so that a
// connection attempt is bounded by its time-out even when the system's
// resolver never answers. Any thread; each call is independent.
#ifndef SYSUTILS_NAME_LOOKUP_H_
#define SYSUTILS_NAME_LOOKUP_H_

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sysutils/status.h"

namespace SysUtils {

// kSuccess with *address set to dotted IPv4 text; a numeric address is taken
// as it is. A lookup that has not finished after timeout_ms is given up
// (IsTimeUp). A failed lookup gives the resolver's error as APR reports it.
// Where the system offers no lookup with a deadline (and in builds for the
// thread sanitizer), the lookup blocks.
Status LookUpIPv4(const std::string& host, int64_t timeout_ms,
                  std::string* address);
// False where LookUpIPv4 blocks whatever its time-out.
bool LookupHasDeadline();

// The lookups given up while the system still works on them: kept until the
// system lets go of them and freed by the next lookup that finds them done;
// at the end of the runtime those still running are left to the system.
// Owned by the runtime root; any thread.
class LingeringLookups {
 public:
  class Lookup;

  LingeringLookups();
  ~LingeringLookups();
  LingeringLookups(const LingeringLookups&) = delete;
  LingeringLookups& operator=(const LingeringLookups&) = delete;

  void Keep(std::unique_ptr<Lookup> lookup);
  // Frees those the system has finished with.
  void Reap();
  size_t Count();

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<Lookup>> lookups_;
};

}  // namespace SysUtils

#endif  // SYSUTILS_NAME_LOOKUP_H_
