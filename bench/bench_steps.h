// Small steps the end-to-end benchmarks of both trees share: polling for a
// condition, running work on a few threads, and summing samples up.
#ifndef BENCH_BENCH_STEPS_H_
#define BENCH_BENCH_STEPS_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

void SleepMs(int32_t ms);

// Polls every millisecond; false at the time-out.
bool WaitUntil(const std::function<bool()>& done, int32_t timeout_ms);

// Runs work(i) for i in [0, count) on `threads` threads.
void ForEachParallel(size_t count, size_t threads,
                     const std::function<void(size_t)>& work);

// NAN for no samples.
double Mean(const std::vector<double>& values);
double Max(const std::vector<double>& values);
double Median(std::vector<double> values);

#endif  // BENCH_BENCH_STEPS_H_
