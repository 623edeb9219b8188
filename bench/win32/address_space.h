// The process's address space as VirtualQuery reports it: every allocation
// held (reserved or committed) but wine's own large reserved areas, and the
// part of it that is thread stacks (each allocation holding a guard page).
// Under wine a thread also holds an unguarded 1 MiB stack of wine's own,
// which counts as beyond stacks. Any thread.
#ifndef BENCH_WIN32_ADDRESS_SPACE_H_
#define BENCH_WIN32_ADDRESS_SPACE_H_

#include <cstdint>

struct AddressSpace {
  uint64_t held_bytes = 0;
  uint64_t stack_bytes = 0;
  int64_t stacks = 0;

  uint64_t beyond_stacks() const { return held_bytes - stack_bytes; }
};

AddressSpace ReadAddressSpace();

// The size of the calling thread's stack allocation.
uint64_t OwnStackReservation();

#endif  // BENCH_WIN32_ADDRESS_SPACE_H_
