// Turns a host name into one IPv4 address within a deadline that no resolver
// can stretch and no unanswered name can use up for the others. Any thread.
#ifndef SYSUTILS_NAME_LOOKUP_H_
#define SYSUTILS_NAME_LOOKUP_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sysutils/condition_variable.h"
#include "sysutils/critical_section.h"
#include "sysutils/status.h"
#include "sysutils/thread_annotations.h"
#include "tunables/tunables.h"

namespace SysUtils {

// kSuccess with *address set to dotted IPv4 text. A numeric address, a name
// the hosts file gives and "localhost" (a final dot aside) are answered at
// once; any other text is asked of the system's resolver as it was typed,
// given up after timeout_ms (IsTimeUp; negative: no limit). A failed lookup
// gives the resolver's error as APR reports it, kRefused an empty host, and
// NameNotFoundStatus a text with a NUL byte. Never throws.
Status LookUpIPv4(const std::string& host, int64_t timeout_ms,
                  std::string* address);

// The lookups that must ask the resolver, each on a helper thread of the
// service: callers of the same name share one helper; a caller that gives up
// leaves it to linger until the system answers, and at most kMostHelpers
// linger or run at once, so a caller that finds none free waits, within its
// deadline, for one to finish. Finished helpers are joined by the next lookup
// and the rest when the service ends. The runtime root owns the process's
// service and ends it before APR, or leaves it where helpers hold the module
// (ModuleHold); tests make their own. Any thread.
class NameLookupService {
 public:
  // The system's lookup of a name that is not numeric; it may block for as
  // long as the resolver takes.
  using SystemLookup =
      std::function<Status(const std::string& host, std::string* address)>;
  static constexpr size_t kMostHelpers = Tunables::kMostLookups;

  NameLookupService(SystemLookup system_lookup, std::string hosts_file);
  // Joins every helper: waits for the system to answer each lingering name.
  ~NameLookupService();
  NameLookupService(const NameLookupService&) = delete;
  NameLookupService& operator=(const NameLookupService&) = delete;

  // As the free LookUpIPv4.
  Status LookUpIPv4(const std::string& host, int64_t timeout_ms,
                    std::string* address);
  // Test seams.
  // Helpers still waiting for the system.
  size_t BusyForTest();

 private:
  class Helper;
  struct Pending;
  using PendingMap = std::map<std::string, std::shared_ptr<Pending>>;
  using Records = std::vector<std::shared_ptr<Pending>>;

  Status AskSystem(const std::string& host, int64_t timeout_ms,
                   std::string* address);
  // REQUIRES: lock_ held. Moves the finished records to *finished.
  void TakeFinished(Records* finished) REQUIRES(lock_);
  // REQUIRES: lock_ held once. False once the deadline has passed.
  bool WaitUntil(bool has_deadline, uint64_t deadline_ms) REQUIRES(lock_);
  // Helper thread: stores the answer and wakes the callers.
  void Finish(Pending* pending, Status status, std::string address);

  const SystemLookup system_lookup_;
  const std::string hosts_file_;
  // The kit's lock and condition, not the C++ runtime's: those would bring
  // the runtime's clocks, and their imports, into the Windows module.
  CriticalSection lock_;
  ConditionVariable changed_;  // a helper finished
  PendingMap pending_ GUARDED_BY(lock_);
  size_t busy_ GUARDED_BY(lock_);
};

// The platform's part, in unix/ and win32/.
// The file of names the machine answers itself.
std::string HostsFilePath();
// The system's blocking lookup of the first IPv4 address of a name.
Status SystemLookUpIPv4(const std::string& host, std::string* address);
// What SystemLookUpIPv4 gives for a name the system does not know.
Status NameNotFoundStatus();

// Keeps the module that carries the kit loaded while a helper runs, where
// the system unloads a module under a lock that every ending thread takes
// (Windows): a helper could not be joined then, so it lets go of the module
// as its very last act instead, and the end of the runtime leaves the
// helpers, which are past the kit's code by then. Elsewhere it holds nothing
// and the end joins them. Made by the starting thread; one helper's.
class ModuleHold {
 public:
  ModuleHold();
  // Lets go, if the helper never did.
  ~ModuleHold();
  ModuleHold(const ModuleHold&) = delete;
  ModuleHold& operator=(const ModuleHold&) = delete;

  // The helper thread's last act: where a module is held, lets go of it and
  // ends the thread; otherwise returns.
  void LetGoAndEnd();
  // True where helpers hold the module.
  static bool Used();

 private:
  [[maybe_unused]] void* module_;  // only where a module is held
};

}  // namespace SysUtils

#endif  // SYSUTILS_NAME_LOOKUP_H_
