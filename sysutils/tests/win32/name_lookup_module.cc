// A module that carries the kit, for the test that unloads it: its lookups'
// helpers hold it while they run, and a failed start of one must give its
// hold back.
#include <cstring>
#include <string>

#include "sysutils/name_lookup.h"
#include "sysutils/tests/failed_lookups.h"

// True when every failed lookup left the name answerable; else *why, cut to
// room bytes, says what went wrong.
extern "C" __declspec(dllexport) bool FailEachLookupAllocation(char* why,
                                                               size_t room) {
  // Never ended, as the runtime root leaves its service where helpers hold
  // the module: only the helpers' own release lets the module go.
  auto* service = new SysUtils::NameLookupService(&SysUtils::AnswerAtOnce,
                                                  "no-such-hosts-file");
  const std::string fault = SysUtils::FailEachAllocation(
      service, "asked-of-the-system.plates.example",
      SysUtils::kAnsweredAddress);
  if (room > 0) {
    std::strncpy(why, fault.c_str(), room - 1);
    why[room - 1] = '\0';
  }
  return fault.empty();
}
