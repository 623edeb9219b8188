/*
 * Times several named bodies against each other. Run first picks an iteration count per body so
 * that one repetition lasts about min_seconds, then runs all repetitions in one shuffled order, so
 * slow drift of the machine spreads over the cases instead of hitting one.
 */
#include "bench/interleaved_runs.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "bench/bench_message.h"
#include "bench/bench_steps.h"

namespace {

constexpr int64_t kMaxIterations = int64_t{1} << 40;

double TimeNs(const InterleavedRuns::Body& body, int64_t iterations) {
  const int64_t start = MonotonicNs();
  body(iterations);
  return static_cast<double>(MonotonicNs() - start);
}

}  // namespace

void InterleavedRuns::Add(const std::string& name, Body body) {
  cases_[name].body = std::move(body);
}

void InterleavedRuns::Run(int repetitions, double min_seconds, uint32_t seed) {
  const double min_ns = min_seconds * 1e9;
  for (auto& [name, c] : cases_) {
    c.ns_per_iteration.clear();
    c.iterations = 1;
    // With min_seconds 0.1 and 1000 ns per iteration, the count grows tenfold to 1000, then
    // doubles to 64000, where 64 ms passes the 50 ms mark; the scaling below then gives 100000.
    for (double ns = TimeNs(c.body, 1); ns < min_ns / 2;
         ns = TimeNs(c.body, c.iterations)) {
      if (c.iterations >= kMaxIterations) break;
      c.iterations *= ns < min_ns / 100 ? 10 : 2;
    }
    c.iterations = std::max<int64_t>(
        1, static_cast<int64_t>(
               std::ceil(static_cast<double>(c.iterations) * min_ns /
                         std::max(1.0, TimeNs(c.body, c.iterations)))));
  }
  std::vector<Case*> order;
  for (auto& [name, c] : cases_) {
    for (int r = 0; r < repetitions; ++r) order.push_back(&c);
  }
  std::mt19937 rng(seed);
  std::shuffle(order.begin(), order.end(), rng);
  for (Case* c : order) {
    c->ns_per_iteration.push_back(TimeNs(c->body, c->iterations) /
                                  static_cast<double>(c->iterations));
  }
}

double InterleavedRuns::MedianNs(const std::string& name) const {
  auto it = cases_.find(name);
  // An unknown name gives NAN.
  return it == cases_.end() ? NAN : Median(it->second.ns_per_iteration);
}
