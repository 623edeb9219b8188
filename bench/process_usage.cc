/*
 * Takes a snapshot of the process's use from getrusage and from the text of /proc/self/status, and
 * raises the open file limit. Each source is read independently, so one that fails leaves its own
 * fields at 0 and the others filled.
 */
#include "bench/process_usage.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// VmRSS and Threads from /proc/self/status; left at 0 when missing.
void ReadStatus(ProcessUsage* usage) {
  std::unique_ptr<std::FILE, FileCloser> file(
      std::fopen("/proc/self/status", "r"));
  if (!file) return;
  char line[256];
  while (std::fgets(line, sizeof(line), file.get()) != nullptr) {
    long long value = 0;
    // The blank in the format matches any run of white space, so the tab and padding before the
    // number are skipped; the kernel gives this figure in KiB.
    if (std::sscanf(line, "VmRSS: %lld", &value) == 1) {
      usage->rss_kib = value;
    } else if (std::sscanf(line, "Threads: %lld", &value) == 1) {
      usage->threads = value;
    }
  }
}

double Seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

}  // namespace

ProcessUsage ReadProcessUsage() {
  ProcessUsage usage;
  rusage self{};
  if (getrusage(RUSAGE_SELF, &self) == 0) {
    usage.cpu_seconds = Seconds(self.ru_utime) + Seconds(self.ru_stime);
    usage.context_switches = static_cast<int64_t>(self.ru_nvcsw) +
                             static_cast<int64_t>(self.ru_nivcsw);
  }
  rusage own{};
  // RUSAGE_THREAD covers the calling thread only, so the caller must be the thread whose switches
  // are to be left out.
  if (getrusage(RUSAGE_THREAD, &own) == 0) {
    usage.own_context_switches = static_cast<int64_t>(own.ru_nvcsw) +
                                 static_cast<int64_t>(own.ru_nivcsw);
  }
  ReadStatus(&usage);
  return usage;
}

bool RaiseOpenFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  // Raising the soft limit as far as the hard one needs no privilege.
  limit.rlim_cur = limit.rlim_max;
  return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}
