#include "veduri/win32/module_ledger.h"

#include <algorithm>
#include <cstring>

#include "veduri/win32/crt_heap.h"

namespace {

constexpr size_t kFirstCapacity = 16;

class ExclusiveLock {
 public:
  explicit ExclusiveLock(SRWLOCK* lock) : lock_(lock) {
    AcquireSRWLockExclusive(lock_);
  }
  ~ExclusiveLock() { ReleaseSRWLockExclusive(lock_); }

  ExclusiveLock(const ExclusiveLock&) = delete;
  ExclusiveLock& operator=(const ExclusiveLock&) = delete;

 private:
  SRWLOCK* lock_;
};

}  // namespace

uintptr_t* ModuleLedger::Find(uintptr_t value) noexcept {
  return std::lower_bound(values_, values_ + count_, value);
}

void ModuleLedger::Erase(uintptr_t* at) noexcept {
  std::memmove(at, at + 1, (values_ + count_ - at - 1) * sizeof(uintptr_t));
  --count_;
}

void ModuleLedger::Insert(uintptr_t* at, uintptr_t value) noexcept {
  std::memmove(at + 1, at, (values_ + count_ - at) * sizeof(uintptr_t));
  *at = value;
  ++count_;
}

bool ModuleLedger::Record(uintptr_t value) noexcept {
  ExclusiveLock lock(&lock_);
  uintptr_t* at = Find(value);
  if (at != values_ + count_ && *at == value) return true;
  if (count_ == capacity_) {
    const size_t capacity = capacity_ == 0 ? kFirstCapacity : 2 * capacity_;
    void* grown = __real_realloc(values_, capacity * sizeof(uintptr_t));
    if (grown == nullptr) return false;
    at = static_cast<uintptr_t*>(grown) + (at - values_);
    values_ = static_cast<uintptr_t*>(grown);
    capacity_ = capacity;
  }
  Insert(at, value);
  return true;
}

bool ModuleLedger::Forget(uintptr_t value) noexcept {
  ExclusiveLock lock(&lock_);
  uintptr_t* at = Find(value);
  if (at == values_ + count_ || *at != value) return false;
  Erase(at);
  return true;
}

bool ModuleLedger::Replace(uintptr_t old_value, uintptr_t value) noexcept {
  ExclusiveLock lock(&lock_);
  uintptr_t* at = Find(old_value);
  if (at == values_ + count_ || *at != old_value) return false;
  Erase(at);
  at = Find(value);
  if (at == values_ + count_ || *at != value) Insert(at, value);
  return true;
}

void ModuleLedger::TakeAll(void (*give_back)(uintptr_t value)) noexcept {
  uintptr_t* values = nullptr;
  size_t count = 0;
  {
    ExclusiveLock lock(&lock_);
    std::swap(values, values_);
    std::swap(count, count_);
    capacity_ = 0;
  }
  for (size_t i = 0; i < count; ++i) give_back(values[i]);
  __real_free(values);
}
