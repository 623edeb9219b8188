#include "bench/win32/address_space.h"

#include <windows.h>

namespace {

// Wine keeps large areas reserved for itself and carves allocations out of
// them; a wholly reserved allocation this large is one of those, not ours.
constexpr uint64_t kSystemReserveBytes = uint64_t{16} << 20;

// One allocation: its regions, from its base to the next allocation.
struct Allocation {
  uint64_t bytes = 0;
  bool guarded = false;
  bool committed = false;
};

// Reads the allocation starting at *at and moves *at past it.
Allocation ReadAllocation(const char** at) {
  Allocation a;
  MEMORY_BASIC_INFORMATION info;
  const void* base = nullptr;
  while (VirtualQuery(*at, &info, sizeof(info)) == sizeof(info)) {
    if (info.State == MEM_FREE) {
      if (base == nullptr) *at += info.RegionSize;
      break;
    }
    if (base == nullptr) base = info.AllocationBase;
    if (info.AllocationBase != base) break;
    a.bytes += info.RegionSize;
    if ((info.Protect & PAGE_GUARD) != 0) a.guarded = true;
    if (info.State == MEM_COMMIT) a.committed = true;
    *at += info.RegionSize;
  }
  return a;
}

}  // namespace

AddressSpace ReadAddressSpace() {
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  const char* at = static_cast<const char*>(system.lpMinimumApplicationAddress);
  const char* const end =
      static_cast<const char*>(system.lpMaximumApplicationAddress);
  AddressSpace space;
  while (at < end) {
    const char* before = at;
    const Allocation a = ReadAllocation(&at);
    if (at == before) break;  // VirtualQuery failed
    if (!a.committed && a.bytes >= kSystemReserveBytes) continue;
    space.held_bytes += a.bytes;
    if (a.guarded) {
      space.stack_bytes += a.bytes;
      ++space.stacks;
    }
  }
  return space;
}

uint64_t OwnStackReservation() {
  MEMORY_BASIC_INFORMATION info;
  const int here = 0;
  if (VirtualQuery(&here, &info, sizeof(info)) != sizeof(info)) return 0;
  const char* at = static_cast<const char*>(info.AllocationBase);
  return ReadAllocation(&at).bytes;
}
