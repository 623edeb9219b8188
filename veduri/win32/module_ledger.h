// What this module's code has taken from the process of one kind (TLS slots,
// handles) and not yet given back, as the recording imports see it. A
// constant-initialized global, usable from the module's first call at load;
// it never throws, since the runtime's own first throw can reach it. Any
// thread.
#ifndef VEDURI_WIN32_MODULE_LEDGER_H_
#define VEDURI_WIN32_MODULE_LEDGER_H_

#include <windows.h>

#include <cstddef>
#include <cstdint>

class ModuleLedger {
 public:
  constexpr ModuleLedger() = default;

  ModuleLedger(const ModuleLedger&) = delete;
  ModuleLedger& operator=(const ModuleLedger&) = delete;

  // False when there is no memory to record it.
  bool Record(uintptr_t value) noexcept;
  // False when value was not recorded.
  bool Forget(uintptr_t value) noexcept;
  // Forgets old_value and records value in its place, in one step and
  // without new memory; false (and nothing changed) when old_value was not
  // recorded.
  bool Replace(uintptr_t old_value, uintptr_t value) noexcept;
  // Empties the ledger, then hands each entry it held to give_back.
  void TakeAll(void (*give_back)(uintptr_t value)) noexcept;

 private:
  SRWLOCK lock_ = SRWLOCK_INIT;
  // Sorted; from the C runtime's heap past the recording layer. Guarded by
  // lock_.
  // The entry's place: where value is or would go. REQUIRES: lock_ held.
  uintptr_t* Find(uintptr_t value) noexcept;
  // Removes the entry at. REQUIRES: lock_ held.
  void Erase(uintptr_t* at) noexcept;
  // Inserts value at its place, which has room. REQUIRES: lock_ held.
  void Insert(uintptr_t* at, uintptr_t value) noexcept;

  uintptr_t* values_ = nullptr;
  size_t count_ = 0;
  size_t capacity_ = 0;
};

#endif  // VEDURI_WIN32_MODULE_LEDGER_H_
