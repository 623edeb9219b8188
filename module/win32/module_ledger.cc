#include "module/win32/module_ledger.h"

#include <utility>

#include "module/win32/crt_heap.h"

namespace {

constexpr size_t kFirstCapacity = 64;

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

// Heap blocks share their low bits; a multiplicative hash spreads their
// high ones over the table.
size_t Home(uintptr_t value, size_t capacity) {
  return static_cast<size_t>(
             (static_cast<uint64_t>(value) * 0x9E3779B97F4A7C15ull) >> 32) &
         (capacity - 1);
}

}  // namespace

size_t ModuleLedger::Find(uintptr_t value) const noexcept {
  size_t at = Home(value, capacity_);
  while (slots_[at] != 0 && slots_[at] != value) {
    at = (at + 1) & (capacity_ - 1);
  }
  return at;
}

bool ModuleLedger::Reserve() noexcept {
  if (4 * (count_ + 1) <= 3 * capacity_) return true;
  const size_t capacity = capacity_ == 0 ? kFirstCapacity : 2 * capacity_;
  void* table = __real_calloc(capacity, sizeof(uintptr_t));
  if (table == nullptr) return false;
  uintptr_t* old_slots = std::exchange(slots_, static_cast<uintptr_t*>(table));
  const size_t old_capacity = std::exchange(capacity_, capacity);
  for (size_t i = 0; i < old_capacity; ++i) {
    if (old_slots[i] != 0) slots_[Find(old_slots[i])] = old_slots[i];
  }
  __real_free(old_slots);
  return true;
}

bool ModuleLedger::Insert(uintptr_t value) noexcept {
  if (value == 0) return !std::exchange(holds_zero_, true);
  const size_t at = Find(value);
  if (slots_[at] == value) return false;
  slots_[at] = value;
  ++count_;
  return true;
}

// Shifts the probe run after the hole back, so no lookup ever stops at it.
bool ModuleLedger::Erase(uintptr_t value) noexcept {
  if (value == 0) return std::exchange(holds_zero_, false);
  if (capacity_ == 0) return false;
  size_t hole = Find(value);
  if (slots_[hole] == 0) return false;
  const size_t mask = capacity_ - 1;
  for (size_t next = (hole + 1) & mask; slots_[next] != 0;
       next = (next + 1) & mask) {
    const size_t home = Home(slots_[next], capacity_);
    // Movable when its home does not lie in (hole, next], cyclically.
    if (((next - home) & mask) >= ((next - hole) & mask)) {
      slots_[hole] = slots_[next];
      hole = next;
    }
  }
  slots_[hole] = 0;
  --count_;
  return true;
}

bool ModuleLedger::Record(uintptr_t value) noexcept {
  ExclusiveLock lock(&lock_);
  if (value != 0 && !Reserve()) return false;
  Insert(value);
  return true;
}

bool ModuleLedger::Forget(uintptr_t value) noexcept {
  ExclusiveLock lock(&lock_);
  return Erase(value);
}

bool ModuleLedger::Replace(uintptr_t old_value, uintptr_t value) noexcept {
  ExclusiveLock lock(&lock_);
  // Only a value moving out of holds_zero_ can need a slot the erase leaves.
  if (old_value == 0 && value != 0 && !Reserve()) return false;
  if (!Erase(old_value)) return false;
  Insert(value);
  return true;
}

void ModuleLedger::TakeAll(void (*give_back)(uintptr_t value)) noexcept {
  uintptr_t* slots = nullptr;
  size_t capacity = 0;
  bool holds_zero = false;
  {
    ExclusiveLock lock(&lock_);
    std::swap(slots, slots_);
    std::swap(capacity, capacity_);
    std::swap(holds_zero, holds_zero_);
    count_ = 0;
  }
  if (holds_zero) give_back(0);
  for (size_t i = 0; i < capacity; ++i) {
    if (slots[i] != 0) give_back(slots[i]);
  }
  __real_free(slots);
}
