// Reads the slot that a pointer to a virtual member function names in the
// table of virtual operations, so tests can prove the table's order.
#ifndef TESTS_VTABLE_SLOT_H_
#define TESTS_VTABLE_SLOT_H_

#include <cstdint>
#include <cstring>

namespace vtable_slot {

// Under the Itanium C++ ABI a pointer to a virtual member function holds
// 1 + the byte offset of its slot; -1 for a function that is not virtual.
template <typename Pmf>
long SlotOf(Pmf pmf) {
  static_assert(sizeof(Pmf) == 2 * sizeof(uintptr_t), "Itanium member pointer");
  uintptr_t words[2];
  std::memcpy(words, &pmf, sizeof(words));
  if ((words[0] & 1) == 0) return -1;
  return static_cast<long>((words[0] - 1) / sizeof(void*));
}

// The slot that holds table position p. GCC and clang give a virtual
// destructor two slots: on Linux right at position 0, so every position moves
// by one; built for Windows, slot 0 is the host's one destructor slot and the
// two come after position 47.
// Decided by the target, not by the header's own switch, so that a wrong
// switch fails here.
inline long SlotOfPosition(long position) {
#if defined(_WIN32)
  return position <= 47 ? position : position + 2;
#else
  return position + 1;
#endif
}

// One operation and where it must sit.
struct Operation {
  const char* name;
  long slot;
  long position;
};

}  // namespace vtable_slot

#endif  // TESTS_VTABLE_SLOT_H_
