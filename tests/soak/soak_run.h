// DESIGN
// One soak run: the plug-in loaded as a host loads it, one model with four
// plate channels on a feeding substitute server, and a fault every so often
// (orderly close, reset, half-close, refusing for a while). The run's own
// thread drives everything in ticks: it injects and ends faults, and samples
// the process (memory, descriptors, threads). The tally counts deliveries on
// the plug-in's threads. At the end the feed stops, whatever was written
// whole must have arrived, and the samples after the warm-up must stay flat.
// Verdict lines go to standard output; failures start with "FAIL:".
#ifndef TESTS_SOAK_SOAK_RUN_H_
#define TESTS_SOAK_SOAK_RUN_H_

#include <cstdint>
#include <string>
#include <vector>

#include "tests/e2e/process_gauge.h"
#include "tests/soak/soak_options.h"

class SoakRun {
 public:
  explicit SoakRun(SoakOptions options);

  SoakRun(const SoakRun&) = delete;
  SoakRun& operator=(const SoakRun&) = delete;

  // Runs to the end; true when nothing failed. The summary is printed.
  bool Run();

 private:
  void Fail(const std::string& why);

  const SoakOptions options_;
  std::vector<std::string> failures_;
};

#endif  // TESTS_SOAK_SOAK_RUN_H_
