/*
 * Routes the program's new operators through two countdowns, one shared by the threads and one per
 * thread, before taking memory from malloc. The allocation that finds a countdown at 0 throws, or
 * returns null in the nothrow forms, and sets a flag that the next arming clears.
 */
#include "sysutils/tests/failing_allocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace failing_allocator {
namespace {

// -1: no failure armed; n >= 0: the allocation after n more fails.
std::atomic<long> allocations_left{-1};
thread_local long thread_allocations_left = -1;
std::atomic<bool> tripped{false};

// Counts one allocation down; true when it is the one to fail.
bool Fails() {
  if (thread_allocations_left >= 0 && thread_allocations_left-- == 0) {
    return true;
  }
  long left = allocations_left.load();
  // Armed with 2, successive allocations see 2, 1 and 0; the third fails and leaves -1. A lost
  // exchange reloads left, so two threads cannot both take the 0.
  while (left >= 0 && !allocations_left.compare_exchange_weak(left, left - 1)) {
  }
  return left == 0;
}

void* Allocate(size_t size) {
  if (Fails()) {
    tripped = true;
    throw std::bad_alloc();
  }
  // malloc(0) may return null, which would pass for exhausted memory.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void* AllocateNoThrow(size_t size) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

void ArmEveryThread(long n) {
  // Cleared before arming, or a failure on another thread just after it could lose its mark.
  tripped = false;
  allocations_left = n;
}

void ArmThisThread(long n) {
  tripped = false;
  thread_allocations_left = n;
}

bool Tripped() { return tripped; }

}  // namespace failing_allocator

void* operator new(size_t size) { return failing_allocator::Allocate(size); }
void* operator new[](size_t size) { return failing_allocator::Allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return failing_allocator::AllocateNoThrow(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return failing_allocator::AllocateNoThrow(size);
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }
