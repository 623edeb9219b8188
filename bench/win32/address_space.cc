/*
 * Walks the address space one allocation at a time and sorts each into heap, thread stack or
 * other. The heaps are walked first, because their allocation bases tell the later walk what to
 * leave out: heap memory is counted by its busy blocks and must not be counted again by its
 * allocations. Guard pages then mark the stacks among the rest.
 */
#include "bench/win32/address_space.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace {

// One allocation: its regions, from its base to the next allocation.
struct Allocation {
  const char* base = nullptr;
  uint64_t bytes = 0;
  bool guarded = false;
  bool committed = false;
};

// Reads the allocation starting at *at and moves *at past it.
Allocation ReadAllocation(const char** at) {
  Allocation a;
  MEMORY_BASIC_INFORMATION info;
  while (VirtualQuery(*at, &info, sizeof(info)) == sizeof(info)) {
    if (info.State == MEM_FREE) {
      // Free space is skipped only when no allocation has begun; the result then has no committed
      // pages and the caller passes over it. Otherwise it marks the allocation's end and is left
      // for the next call.
      if (a.base == nullptr) *at += info.RegionSize;
      break;
    }
    if (a.base == nullptr) {
      a.base = static_cast<const char*>(info.AllocationBase);
    }
    if (info.AllocationBase != a.base) break;
    // Reserved regions count too: a stack of 952 KiB reserved, 8 KiB guarded and 64 KiB committed
    // adds up to 1024 KiB.
    a.bytes += info.RegionSize;
    if ((info.Protect & PAGE_GUARD) != 0) a.guarded = true;
    if (info.State == MEM_COMMIT) a.committed = true;
    *at += info.RegionSize;
  }
  return a;
}

// The heaps' busy bytes, and the allocation bases that belong to them: each
// segment's, and each large block's that lies in an allocation of its own.
struct Heaps {
  uint64_t busy_bytes = 0;
  std::vector<const void*> bases;  // sorted
};

Heaps ReadHeaps() {
  Heaps heaps;
  std::vector<HANDLE> handles(64);
  DWORD count =
      GetProcessHeaps(static_cast<DWORD>(handles.size()), handles.data());
  // A count above the array's size means that it was too small, and tells the size needed.
  if (count > handles.size()) {
    handles.resize(count);
    count = GetProcessHeaps(count, handles.data());
  }
  handles.resize(std::min<size_t>(count, handles.size()));
  for (HANDLE heap : handles) {
    // The lock keeps other threads from changing the heap during the walk.
    if (!HeapLock(heap)) continue;
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heap, &entry)) {
      if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) {
        heaps.busy_bytes += entry.cbData;
      }
      if ((entry.wFlags & PROCESS_HEAP_REGION) != 0 ||
          (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) {
        MEMORY_BASIC_INFORMATION info;
        // Turns the address of a segment or block into the base of its allocation, the key by
        // which ReadAddressSpace recognises it.
        if (VirtualQuery(entry.lpData, &info, sizeof(info)) == sizeof(info)) {
          heaps.bases.push_back(info.AllocationBase);
        }
      }
    }
    HeapUnlock(heap);
  }
  std::sort(heaps.bases.begin(), heaps.bases.end());
  // Many blocks share one segment, so its base turns up many times; sorting has put the equal ones
  // side by side.
  heaps.bases.erase(std::unique(heaps.bases.begin(), heaps.bases.end()),
                    heaps.bases.end());
  return heaps;
}

}  // namespace

AddressSpace ReadAddressSpace() {
  const Heaps heaps = ReadHeaps();
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  const char* at = static_cast<const char*>(system.lpMinimumApplicationAddress);
  const char* const end =
      static_cast<const char*>(system.lpMaximumApplicationAddress);
  AddressSpace space;
  space.heap_bytes = heaps.busy_bytes;
  while (at < end) {
    const char* before = at;
    const Allocation a = ReadAllocation(&at);
    // Without progress the loop would never end.
    if (at == before) break;  // VirtualQuery failed
    if (!a.committed ||
        std::binary_search(heaps.bases.begin(), heaps.bases.end(), a.base)) {
      continue;
    }
    space.allocated_bytes += a.bytes;
    if (a.guarded) {
      space.stack_bytes += a.bytes;
      ++space.stacks;
    }
  }
  return space;
}
