// The process's measures from Windows: committed private memory (a walk of
// the address space, which wine keeps exact where its process counters do
// not), the handle count and a snapshot of the process's threads.
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <vector>

#include "tests/e2e/process_gauge.h"

namespace e2e {
namespace {

// A few of the system's locks, made late in a long run.
constexpr int64_t kSystemHandleSlack = 4;
// Slots 0-63 and the 1024 of the expansion.
constexpr int64_t kTlsSlots = 64 + 1024;

int64_t CommittedPrivateKib() {
  uint64_t bytes = 0;
  const char* at = nullptr;
  MEMORY_BASIC_INFORMATION region;
  while (VirtualQuery(at, &region, sizeof(region)) == sizeof(region)) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) {
      bytes += region.RegionSize;
    }
    const char* next =
        static_cast<const char*>(region.BaseAddress) + region.RegionSize;
    if (next <= at) break;  // the top of the address space
    at = next;
  }
  return static_cast<int64_t>(bytes / 1024);
}

// Handle values are multiples of 4, handed out lowest free first; past this
// many unused values in a row no handle is left.
constexpr uintptr_t kHandleGap = 4096;

// Wine reports no handles through the process's count: there the handle
// table is walked instead.
int64_t HandleCount() {
  DWORD count = 0;
  if (GetProcessHandleCount(GetCurrentProcess(), &count) && count > 0) {
    return count;
  }
  int64_t walked = 0;
  uintptr_t last = 0;
  for (uintptr_t value = 4; value - last <= 4 * kHandleGap; value += 4) {
    DWORD flags = 0;
    if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
      ++walked;
      last = value;
    }
  }
  return walked;
}

int64_t ThreadCount() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  const DWORD self = GetCurrentProcessId();
  THREADENTRY32 entry;
  entry.dwSize = sizeof(entry);
  int64_t count = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more;
       more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == self) ++count;
    entry.dwSize = sizeof(entry);
  }
  CloseHandle(snapshot);
  return count;
}

}  // namespace

ProcessSample SampleProcess() {
  ProcessSample sample;
  // Handles first: the thread snapshot holds one of its own.
  sample.handles = HandleCount();
  sample.threads = ThreadCount();
  sample.memory_kib = CommittedPrivateKib();
  return sample;
}

GaugeNames SampleNames() { return {"committed", "handles"}; }

int64_t SystemHandleSlack() { return kSystemHandleSlack; }

int64_t TlsSlotsInUse() {
  std::vector<DWORD> taken;
  for (DWORD slot = TlsAlloc(); slot != TLS_OUT_OF_INDEXES; slot = TlsAlloc()) {
    taken.push_back(slot);
  }
  for (DWORD slot : taken) TlsFree(slot);
  return kTlsSlots - static_cast<int64_t>(taken.size());
}

}  // namespace e2e
