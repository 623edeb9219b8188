// The process's measures from /proc/self.
#include "tests/e2e/process_gauge.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

namespace e2e {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Entries of a /proc directory other than "." and ".."; the descriptor the
// listing itself uses is not counted.
int64_t CountEntries(const char* path) {
  std::unique_ptr<DIR, DirCloser> dir(opendir(path));
  // -1 tells a directory that could not be opened from an empty one, which gives 0.
  if (!dir) return -1;
  const int own = dirfd(dir.get());
  int64_t count = 0;
  while (dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (name == std::to_string(own)) continue;
    ++count;
  }
  return count;
}

// Reads the first two fields of statm, total size and resident size, both counted in pages, and
// converts the second to KiB: 300 resident pages of 4096 bytes give 300 * 4096 / 1024 = 1200.
// Returns -1 when the file cannot be opened or parsed.
int64_t ResidentKib() {
  std::unique_ptr<std::FILE, FileCloser> file(
      std::fopen("/proc/self/statm", "r"));
  if (!file) return -1;
  long long size = 0;
  long long resident = 0;
  if (std::fscanf(file.get(), "%lld %lld", &size, &resident) != 2) return -1;
  const long page = sysconf(_SC_PAGESIZE);
  return static_cast<int64_t>(resident) * (page > 0 ? page : 4096) / 1024;
}

}  // namespace

ProcessSample SampleProcess() {
  ProcessSample sample;
  sample.memory_kib = ResidentKib();
  sample.handles = CountEntries("/proc/self/fd");
  sample.threads = CountEntries("/proc/self/task");
  return sample;
}

GaugeNames SampleNames() { return {"resident", "fds"}; }

int64_t SystemHandleSlack() { return 0; }

// -1 lies outside the range of a real count: no TLS slots are counted here.
int64_t TlsSlotsInUse() { return -1; }

}  // namespace e2e
