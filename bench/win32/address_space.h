// The process's address space as this benchmark counts it, from
// VirtualQuery and HeapWalk: the heaps by the bytes of their busy blocks
// (a heap's segments grow with its use), every other allocation that holds
// committed pages by its whole size, and of those the thread stacks (each
// allocation holding a guard page). Wholly reserved allocations are left
// out: under wine they are the areas wine keeps for itself and carves
// allocations from. Under wine a thread also holds an unguarded 1 MiB
// stack of wine's own, which counts as beyond stacks. One thread at a time.
#ifndef BENCH_WIN32_ADDRESS_SPACE_H_
#define BENCH_WIN32_ADDRESS_SPACE_H_

#include <cstdint>

struct AddressSpace {
  uint64_t allocated_bytes = 0;  // outside the heaps
  uint64_t heap_bytes = 0;       // busy heap blocks
  uint64_t stack_bytes = 0;
  int64_t stacks = 0;

  uint64_t held_bytes() const { return allocated_bytes + heap_bytes; }
  uint64_t beyond_stacks() const { return held_bytes() - stack_bytes; }
};

AddressSpace ReadAddressSpace();

#endif  // BENCH_WIN32_ADDRESS_SPACE_H_
