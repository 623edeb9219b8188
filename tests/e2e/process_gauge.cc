#include "tests/e2e/process_gauge.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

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

void AddProblem(const char* what, int64_t base, int64_t now, int64_t slack,
                const char* unit, std::string* problems) {
  if (base < 0 || now < 0 || now <= base + slack) return;
  char line[160];
  std::snprintf(line, sizeof(line),
                "%s grew from %lld to %lld%s (more than %lld allowed)\n", what,
                static_cast<long long>(base), static_cast<long long>(now), unit,
                static_cast<long long>(slack));
  *problems += line;
}

}  // namespace

ProcessSample SampleProcess() {
  ProcessSample sample;
  sample.rss_kib = ResidentKib();
  sample.fds = CountEntries("/proc/self/fd");
  sample.threads = CountEntries("/proc/self/task");
  return sample;
}

std::string DescribeSample(const ProcessSample& sample) {
  char text[128];
  std::snprintf(text, sizeof(text), "rss %lld KiB, %lld fds, %lld threads",
                static_cast<long long>(sample.rss_kib),
                static_cast<long long>(sample.fds),
                static_cast<long long>(sample.threads));
  return text;
}

std::string GrowthProblems(const ProcessSample& base, const ProcessSample& now,
                           const GrowthSlack& slack) {
  std::string problems;
  if (!kSanitizerRuntime) {
    AddProblem("resident memory", base.rss_kib, now.rss_kib, slack.rss_kib,
               " KiB", &problems);
  }
  AddProblem("open descriptors", base.fds, now.fds, slack.fds, "", &problems);
  AddProblem("threads", base.threads, now.threads, slack.threads, "",
             &problems);
  return problems;
}

}  // namespace e2e
