// Polls a condition until it holds or a deadline passes; tests wait on
// conditions, never on fixed sleeps.
#ifndef PLUGIN_TESTS_WAIT_UNTIL_H_
#define PLUGIN_TESTS_WAIT_UNTIL_H_

#include <chrono>
#include <cstdint>
#include <thread>

namespace plugin_test {

// Generous: the worker takes one request per 100 ms cycle.
constexpr int64_t kDefaultWaitMs = 10000;

template <typename Predicate>
bool WaitUntil(Predicate predicate, int64_t timeout_ms = kDefaultWaitMs) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!predicate()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace plugin_test

#endif  // PLUGIN_TESTS_WAIT_UNTIL_H_
