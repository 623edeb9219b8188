/*
 * Turns process samples into text and compares two of them, where an empty result means no
 * measured growth beyond the slack.
 */
#include "tests/e2e/process_gauge.h"

#include <cstdio>

namespace e2e {
namespace {

void AddProblem(const std::string& what, int64_t base, int64_t now,
                int64_t slack, const char* unit, std::string* problems) {
  // A measure that could not be read is -1 and is skipped, whichever side it is on. The limit
  // itself still passes: from 10000 KiB with a slack of 4096, 14096 is flat and 14097 is reported.
  if (base < 0 || now < 0 || now <= base + slack) return;
  char line[160];
  std::snprintf(line, sizeof(line),
                "%s grew from %lld to %lld%s (more than %lld allowed)\n",
                what.c_str(), static_cast<long long>(base),
                static_cast<long long>(now), unit,
                static_cast<long long>(slack));
  *problems += line;
}

}  // namespace

std::string DescribeSample(const ProcessSample& sample) {
  const GaugeNames names = SampleNames();
  char text[128];
  std::snprintf(text, sizeof(text), "%s %lld KiB, %lld %s, %lld threads",
                names.memory, static_cast<long long>(sample.memory_kib),
                static_cast<long long>(sample.handles), names.handles,
                static_cast<long long>(sample.threads));
  return text;
}

std::string GrowthProblems(const ProcessSample& base, const ProcessSample& now,
                           const GrowthSlack& slack) {
  const GaugeNames names = SampleNames();
  // The measures are judged separately and their lines appended, so one result can name up to
  // three problems.
  std::string problems;
  if (!kSanitizerRuntime) {
    AddProblem(std::string(names.memory) + " memory", base.memory_kib,
               now.memory_kib, slack.memory_kib, " KiB", &problems);
  }
  AddProblem(std::string("open ") + names.handles, base.handles, now.handles,
             slack.handles, "", &problems);
  AddProblem("threads", base.threads, now.threads, slack.threads, "",
             &problems);
  return problems;
}

}  // namespace e2e
