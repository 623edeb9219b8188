// What the whole process holds at one moment, read from /proc/self: resident
// memory, open descriptors and threads. Pure reads; any thread.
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
  int64_t rss_kib = -1;  // -1 when it could not be read
  int64_t fds = -1;
  int64_t threads = -1;
};

ProcessSample SampleProcess();

// "rss 1234 KiB, 12 fds, 5 threads".
std::string DescribeSample(const ProcessSample& sample);

// How far `now` may lie above `base` and still count as flat.
struct GrowthSlack {
  int64_t rss_kib = 4096;
  int64_t fds = 0;
  int64_t threads = 0;
};

// Empty when now is within base + slack; otherwise one line per measure
// that grew beyond it. Memory is not judged under a sanitizer runtime.
std::string GrowthProblems(const ProcessSample& base, const ProcessSample& now,
                           const GrowthSlack& slack);

}  // namespace e2e

#endif  // TESTS_E2E_PROCESS_GAUGE_H_
