/*
 * Exercises the reading of counts lines from a trace file, from parsing one line to following a
 * file that grows. The file tests write with their own stream, call Poll to take in what was
 * added, and render the figures through AddTo into a record. The last test covers how Open chooses
 * between the environment variable's file, a private file and none; it changes the process
 * environment and unsets the variable at the end.
 */
#include "host/trace_counts.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "gtest/gtest.h"

namespace {

using Counts = std::map<std::string, int64_t>;

// Of the test's own: other trees' runs go on in parallel in the same folder.
std::string TempPath(const char* name) {
  return testing::TempDir() + std::to_string(std::random_device()()) + name;
}

TEST(TraceCountsTest, ReadsTheFiguresOfACountsLineOnly) {
  struct Case {
    const char* line;
    bool is_counts;
    Counts counts;
  };
  // A value of -1 is a number and is kept, while a lone dash drops its key. In 3x the parsed
  // number ends before the x, so the whole line is refused.
  const Case kCases[] = {
      {"vedurimds trace: counts received=3 unrouted=2 last_unrouted=-1",
       true,
       {{"received", 3}, {"unrouted", 2}, {"last_unrouted", -1}}},
      {"vedurimds trace: counts received=0 last_unrouted=-",
       true,
       {{"received", 0}}},
      {"vedurimds trace: message channel=1 taken by no channel", false, {}},
      {"vedurimds trace: counts received=3x", false, {}},
      {"vedurimds trace: counts received", false, {}},
  };
  for (const Case& c : kCases) {
    // The entry put in beforehand shows both outcomes: a counts line replaces the map, and a
    // refused line leaves it untouched.
    Counts counts = {{"before", 1}};
    EXPECT_EQ(TraceCounts::ParseCountsLine(c.line, &counts), c.is_counts)
        << c.line;
    if (c.is_counts) {
      EXPECT_EQ(counts, c.counts) << c.line;
    } else {
      EXPECT_EQ(counts, (Counts{{"before", 1}})) << c.line;
    }
  }
}

TEST(TraceCountsTest, ShowsTheLastWholeCountsLineWrittenSinceItOpened) {
  const std::string path = TempPath("trace_counts_test.log");
  // The temporary stream closes at the end of this statement, so the line is in the file before
  // the constructor below measures its size.
  std::ofstream(path) << "vedurimds trace: counts received=9\n";
  TraceCounts counts(path, false);
  std::ofstream writer(path, std::ios::app);
  auto shown = [&counts] {
    OutputRecord record("stats");
    counts.AddTo(&record);
    return record.Plain();
  };
  counts.Poll();
  EXPECT_EQ(shown(), "stats");  // the earlier run's line is not this one's
  // The text stops in the middle of a key, so the line starting with received=5 must not show
  // until its line feed arrives.
  writer << "vedurimds trace: connect host=\"a\"\n"
            "vedurimds trace: counts received=2 unrouted=1 last_unrouted=1 "
            "unaddressed=0 keepalives=4 losses=0 reconnections=0\n"
            "vedurimds trace: counts received=5 unrouted=2 last_un"
         << std::flush;
  counts.Poll();
  EXPECT_EQ(shown(),
            "stats received=2 unrouted=1 last_unrouted=1 unaddressed=0 "
            "keepalives=4 losses=0 reconnections=0");
  // Joined to the held part, this completes last_unrouted=7, which needs the unfinished text to
  // survive between two polls.
  writer << "routed=7 unaddressed=0 keepalives=4 losses=1 reconnections=1\n"
         << std::flush;
  counts.Poll();
  EXPECT_EQ(shown(),
            "stats received=5 unrouted=2 last_unrouted=7 unaddressed=0 "
            "keepalives=4 losses=1 reconnections=1");
  std::remove(path.c_str());
}

TEST(TraceCountsTest, AFileTheTraceMakesLaterIsReadFromItsStart) {
  const std::string path = TempPath("trace_counts_later.log");
  std::remove(path.c_str());
  TraceCounts counts(path, false);
  // With no file yet, this poll must leave the read position at 0, or the line written next would
  // be missed.
  counts.Poll();
  std::ofstream(path) << "vedurimds trace: counts received=4\n";
  counts.Poll();
  OutputRecord record("stats");
  counts.AddTo(&record);
  EXPECT_EQ(record.Plain(), "stats received=4");
  std::remove(path.c_str());
}

TEST(TraceCountsTest, APrivateFileOnlyWhenTheVariableLeavesItOpen) {
  const char* const name = TraceCounts::kVariable;
  unsetenv(name);
  EXPECT_EQ(TraceCounts::Open(false), nullptr);
  std::string path;
  {
    // The scope ends the object's life before the check that its file is gone.
    std::unique_ptr<TraceCounts> counts = TraceCounts::Open(true);
    ASSERT_NE(counts, nullptr);
    ASSERT_TRUE(ReadProcessEnvironment(name, &path));
    EXPECT_TRUE(std::ifstream(path).good()) << path;
  }
  EXPECT_FALSE(std::ifstream(path).good()) << path << " was left behind";
  // The integrator's own choice stands.
  for (const char* value : {"0", "1"}) {
    setenv(name, value, 1);
    EXPECT_EQ(TraceCounts::Open(true), nullptr) << value;
  }
  const std::string own = TempPath("trace_counts_own.log");
  setenv(name, own.c_str(), 1);
  // A named file is followed even without private_file, and it need not exist yet.
  EXPECT_NE(TraceCounts::Open(false), nullptr);
  unsetenv(name);
}

}  // namespace
