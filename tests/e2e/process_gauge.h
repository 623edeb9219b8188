// What the whole process holds at one moment: memory, open descriptors or
// handles, and threads, read from the system (/proc/self on Linux; committed
// private memory, the handle count and a thread snapshot on Windows). Pure
// reads; any thread.
#ifndef TESTS_E2E_PROCESS_GAUGE_H_
#define TESTS_E2E_PROCESS_GAUGE_H_

#include <cstdint>
#include <string>

namespace e2e {

// True in a build instrumented by AddressSanitizer or ThreadSanitizer: their
// runtimes keep freed memory and shadow pages, so resident memory says
// nothing about leaks there.
constexpr bool kSanitizerRuntime =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

struct ProcessSample {
  int64_t memory_kib = -1;  // -1 when it could not be read
  int64_t handles = -1;     // descriptors on Linux
  int64_t threads = -1;
};

// What the platform's measures are called in messages.
struct GaugeNames {
  const char* memory;   // "resident", "committed"
  const char* handles;  // "fds", "handles"
};

ProcessSample SampleProcess();
GaugeNames SampleNames();
// Handles the system may make for itself at any time, once: wine's critical
// sections make their wait handle at their first contention. 0 on Linux.
int64_t SystemHandleSlack();

// The thread-local storage slots the process holds, of the few a Windows
// process has; -1 where slots are not that scarce (Linux). Takes every free
// slot for a moment.
// REQUIRES: no other thread allocates a slot meanwhile.
int64_t TlsSlotsInUse();

// "resident 1234 KiB, 12 fds, 5 threads".
std::string DescribeSample(const ProcessSample& sample);

// How far `now` may lie above `base` and still count as flat.
struct GrowthSlack {
  int64_t memory_kib = 4096;
  int64_t handles = SystemHandleSlack();
  int64_t threads = 0;
};

// Empty when now is within base + slack; otherwise one line per measure
// that grew beyond it. Memory is not judged under a sanitizer runtime.
std::string GrowthProblems(const ProcessSample& base, const ProcessSample& now,
                           const GrowthSlack& slack);

}  // namespace e2e

#endif  // TESTS_E2E_PROCESS_GAUGE_H_
