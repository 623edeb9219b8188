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
  // Empties the ledger, then hands each entry it held to give_back.
  void TakeAll(void (*give_back)(uintptr_t value)) noexcept;

 private:
  SRWLOCK lock_ = SRWLOCK_INIT;
  // Sorted; from the module's C runtime heap. Guarded by lock_.
  uintptr_t* values_ = nullptr;
  size_t count_ = 0;
  size_t capacity_ = 0;
};

#endif  // VEDURI_WIN32_MODULE_LEDGER_H_
