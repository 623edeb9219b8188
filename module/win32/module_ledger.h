// What this module's code has taken from the process of one kind (TLS
// slots, handles, heap blocks) and not yet given back, as the recording
// imports see it. A constant-initialized global, usable from the module's
// first call at load; it never throws, since the runtime's own first throw
// can reach it. Any thread.
#ifndef MODULE_WIN32_MODULE_LEDGER_H_
#define MODULE_WIN32_MODULE_LEDGER_H_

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
  // An open-addressed set, probed linearly, so that a record or a give-back
  // costs the same with ten entries or a million: every heap block of every
  // model passes through here. A slot holding 0 is empty; the value 0 itself
  // (TLS slot 0) is kept aside in holds_zero_.
  // The slot where value is, or the empty slot where it would go.
  // REQUIRES: lock_ held, a table with an empty slot.
  size_t Find(uintptr_t value) const noexcept;
  // Makes room for one more entry; false when there is no memory.
  // REQUIRES: lock_ held.
  bool Reserve() noexcept;
  // REQUIRES: lock_ held, room for one more entry.
  bool Insert(uintptr_t value) noexcept;
  // REQUIRES: lock_ held.
  bool Erase(uintptr_t value) noexcept;

  SRWLOCK lock_ = SRWLOCK_INIT;
  // From the C runtime's heap past the recording layer; a power of two
  // slots, at most three quarters in use. Guarded by lock_.
  uintptr_t* slots_ = nullptr;
  size_t capacity_ = 0;
  size_t count_ = 0;
  bool holds_zero_ = false;
};

#endif  // MODULE_WIN32_MODULE_LEDGER_H_
