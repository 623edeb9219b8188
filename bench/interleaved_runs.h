// Times cases as Google Benchmark's random interleaving does, for builds
// without it (the Windows tree): each case calibrated to a minimum time,
// then `repetitions` runs of every case in a shuffled order, each case
// reported by its median. One thread.
#ifndef BENCH_INTERLEAVED_RUNS_H_
#define BENCH_INTERLEAVED_RUNS_H_

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class InterleavedRuns {
 public:
  // body(n) runs the case n times.
  using Body = std::function<void(int64_t)>;

  InterleavedRuns() = default;
  InterleavedRuns(const InterleavedRuns&) = delete;
  InterleavedRuns& operator=(const InterleavedRuns&) = delete;

  void Add(const std::string& name, Body body);
  void Run(int repetitions, double min_seconds, uint32_t seed);
  // NAN for a case that never ran.
  double MedianNs(const std::string& name) const;

 private:
  struct Case {
    Body body;
    int64_t iterations = 1;
    std::vector<double> ns_per_iteration;
  };

  std::map<std::string, Case> cases_;
};

#endif  // BENCH_INTERLEAVED_RUNS_H_
