#include "sysutils/trace.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "sysutils/tests/lines_trace_sink.h"
#include "sysutils/tests/test_environment.h"
#include "sysutils/trace_limiter.h"

namespace SysUtils {
namespace {

constexpr uint64_t kInterval = TraceLimiter::kIntervalMs;
constexpr int64_t kFirst = TraceLimiter::kFirstPerInterval;

// Of the test's own: other trees' runs go on in parallel in the same folder.
std::string TempPath(const char* name) {
  return testing::TempDir() + std::to_string(std::random_device()()) + name;
}

std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(TraceLimiterTest, TheFirstFewOfEachKindThenTheirCountPerInterval) {
  TraceLimiter limiter(2);
  int64_t held_back = -1;
  for (int64_t i = 0; i < kFirst; ++i) {
    EXPECT_TRUE(limiter.Admit(0, 100 + i, &held_back)) << i;
    EXPECT_EQ(held_back, 0);
  }
  for (int i = 0; i < 7; ++i) EXPECT_FALSE(limiter.Admit(0, 200, &held_back));
  // The other kind has a window of its own.
  EXPECT_TRUE(limiter.Admit(1, 300, &held_back));
  // Still in the interval that began with the first line.
  EXPECT_FALSE(limiter.Admit(0, 100 + kInterval - 1, &held_back));
  EXPECT_EQ(held_back, 0);
  // The next interval: the count of the last one, and the line itself.
  EXPECT_TRUE(limiter.Admit(0, 100 + kInterval, &held_back));
  EXPECT_EQ(held_back, 8);
  EXPECT_TRUE(limiter.Admit(0, 100 + kInterval + 1, &held_back));
  EXPECT_EQ(held_back, 0);
}

TEST(TraceLimiterTest, ExpireGivesTheCountsOfIntervalsThatAreOver) {
  TraceLimiter limiter(2);
  int64_t held_back = 0;
  for (int64_t i = 0; i < kFirst + 3; ++i) limiter.Admit(1, 0, &held_back);
  std::vector<int64_t> counts;
  limiter.Expire(kInterval - 1, &counts);
  EXPECT_EQ(counts, (std::vector<int64_t>{0, 0}));
  limiter.Expire(kInterval, &counts);
  EXPECT_EQ(counts, (std::vector<int64_t>{0, 3}));
  limiter.Expire(5 * kInterval, &counts);  // given once only
  EXPECT_EQ(counts, (std::vector<int64_t>{0, 0}));
  // A kind the limiter was not made for is never written.
  EXPECT_FALSE(limiter.Admit(2, 0, &held_back));
}

TEST(TraceTest, LinesCarryThePrefixAndEndInANewLine) {
  std::vector<std::string> lines;
  uint64_t now = 0;
  Trace trace(std::make_unique<LinesTraceSink>(&lines), {"message"},
              [&now] { return now; });
  trace.Line("connect port=%u", 7000u);
  trace.Line("%s", std::string(5000, 'x').c_str());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "vedurimds trace: connect port=7000\n");
  EXPECT_LT(lines[1].size(), 2000u);
  EXPECT_EQ(lines[1].back(), '\n');
  EXPECT_EQ(lines[1].find('\n'), lines[1].size() - 1);
}

TEST(TraceTest, LimitedLinesAreFollowedByTheCountOfThoseLeftOut) {
  std::vector<std::string> lines;
  uint64_t now = 1000;
  Trace trace(std::make_unique<LinesTraceSink>(&lines),
              {"message", "keep-alive"}, [&now] { return now; });
  for (int i = 0; i < 100; ++i) trace.Limited(0, "message %d", i);
  trace.Limited(1, "keep-alive");
  ASSERT_EQ(lines.size(), static_cast<size_t>(kFirst) + 1);
  EXPECT_EQ(lines[kFirst - 1],
            "vedurimds trace: message " + std::to_string(kFirst - 1) + "\n");
  EXPECT_EQ(lines.back(), "vedurimds trace: keep-alive\n");
  now += kInterval;
  trace.Expire();
  ASSERT_EQ(lines.size(), static_cast<size_t>(kFirst) + 2);
  EXPECT_EQ(lines.back(), "vedurimds trace: " + std::to_string(100 - kFirst) +
                              " more message lines left out in " +
                              std::to_string(kInterval / 1000) + " s\n");
}

TEST(TraceTest, OffUnlessTheVariableSaysOtherwise) {
  for (const char* value : {static_cast<const char*>(nullptr), "", "0"}) {
    ScopedEnvironment variable(Trace::kVariable, value);
    EXPECT_EQ(Trace::FromEnvironment({}), nullptr)
        << (value == nullptr ? "unset" : value);
  }
  ScopedEnvironment variable(Trace::kVariable, "1");
  EXPECT_NE(Trace::FromEnvironment({}), nullptr);
}

TEST(TraceTest, AFileNamedByTheVariableGetsTheLinesAppended) {
  const std::string path = TempPath("trace_test_file.log");
  { std::ofstream(path, std::ios::binary) << "earlier\n"; }
  {
    ScopedEnvironment variable(Trace::kVariable, path.c_str());
    std::unique_ptr<Trace> trace = Trace::FromEnvironment({});
    ASSERT_NE(trace, nullptr);
    trace->Line("one");
    // Flushed at once: a host that dies leaves its last line behind.
    EXPECT_EQ(FileText(path), "earlier\nvedurimds trace: one\n");
    trace->Line("two");
  }
  EXPECT_EQ(FileText(path),
            "earlier\nvedurimds trace: one\nvedurimds trace: two\n");
  std::remove(path.c_str());
}

// The sink a host without a console still has; under wine its lines show
// with WINEDEBUG=+debugstr, which a ctest entry of the Windows tree reads.
TEST(TraceTest, TheDefaultSinkTakesALine) {
  std::unique_ptr<TraceSink> sink = NewDefaultTraceSink();
  ASSERT_NE(sink, nullptr);
  const std::string line = "vedurimds trace: default sink check\n";
  sink->Write(line.data(), line.size());
}

}  // namespace
}  // namespace SysUtils
