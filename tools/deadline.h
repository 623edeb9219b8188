// Milliseconds left until a deadline, for the poll and wait calls of the
// tools and their tests.
#ifndef TOOLS_DEADLINE_H_
#define TOOLS_DEADLINE_H_

#include <chrono>
#include <cstdint>

using DeadlineClock = std::chrono::steady_clock;

// 0 once the deadline has passed.
inline int32_t MsLeft(DeadlineClock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - DeadlineClock::now());
  return left.count() > 0 ? static_cast<int32_t>(left.count()) : 0;
}

#endif  // TOOLS_DEADLINE_H_
