/*
 * Polls, spreads work over threads and sums samples up. The waits rest on MonotonicNs, so a change
 * of the wall clock doesn't move a time-out.
 */
#include "bench/bench_steps.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <numeric>
#include <thread>

#include "bench/bench_message.h"

void SleepMs(int32_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool WaitUntil(const std::function<bool()>& done, int32_t timeout_ms) {
  const int64_t deadline = MonotonicNs() + int64_t{timeout_ms} * 1000000;
  // Asks before looking at the clock, so a condition that already holds succeeds even with a
  // time-out of 0.
  while (!done()) {
    if (MonotonicNs() >= deadline) return false;
    SleepMs(1);
  }
  return true;
}

void ForEachParallel(size_t count, size_t threads,
                     const std::function<void(size_t)>& work) {
  std::atomic<size_t> next{0};
  std::vector<std::thread> pool;
  for (size_t t = 0; t < std::min(threads, count); ++t) {
    pool.emplace_back([&] {
      // The shared counter hands an index to one thread alone; a slow item delays just the thread
      // that took it.
      for (size_t i = next++; i < count; i = next++) work(i);
    });
  }
  for (std::thread& thread : pool) thread.join();
}

double Mean(const std::vector<double>& values) {
  if (values.empty()) return NAN;
  return std::accumulate(values.begin(), values.end(), 0.0) /
         static_cast<double>(values.size());
}

double Max(const std::vector<double>& values) {
  return values.empty() ? NAN : *std::max_element(values.begin(), values.end());
}

double Median(std::vector<double> values) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  // Four sorted samples give the mean of values[1] and values[2], five give values[2].
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
