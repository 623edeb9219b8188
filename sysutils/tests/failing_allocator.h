// A replaced global allocator that fails on command: armed for every thread
// or for the calling thread alone, the n-th allocation from the arming throws
// std::bad_alloc, once. Linked only into the programs that replace the
// allocator (it defines the global operator new). Any thread.
#ifndef SYSUTILS_TESTS_FAILING_ALLOCATOR_H_
#define SYSUTILS_TESTS_FAILING_ALLOCATOR_H_

namespace failing_allocator {

// n >= 0: the allocation after n more, on any thread, fails; -1 disarms.
void ArmEveryThread(long n);
// The same for the calling thread's allocations only.
void ArmThisThread(long n);
// True once an armed failure has been thrown; cleared by every arming.
bool Tripped();

}  // namespace failing_allocator

#endif  // SYSUTILS_TESTS_FAILING_ALLOCATOR_H_
