// What the whole benchmark process uses at one moment: CPU time, context
// switches (wake-ups), resident memory and threads. Any thread.
#ifndef BENCH_PROCESS_USAGE_H_
#define BENCH_PROCESS_USAGE_H_

#include <cstdint>

struct ProcessUsage {
  double cpu_seconds = 0;        // user + system, all threads
  int64_t context_switches = 0;  // voluntary + involuntary, all threads
  // Those of the calling thread alone, so that a measuring thread can leave
  // its own wake-ups out of the figure.
  int64_t own_context_switches = 0;
  int64_t rss_kib = 0;  // VmRSS
  int64_t threads = 0;
};

ProcessUsage ReadProcessUsage();

// Raises the soft limit of open files to the hard one; false when it can't.
bool RaiseOpenFileLimit();

#endif  // BENCH_PROCESS_USAGE_H_
