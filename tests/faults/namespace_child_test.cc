/*
 * Checks the child runner and its namespace guard from the outside, through the results they give.
 * The parameterised test sends each outcome through a real child and confirms that the child has
 * its own namespace with lo up; two further tests end a child early and let one overrun. The tests
 * that fork skip themselves when the system refuses a new namespace.
 */
#include "tests/faults/namespace_child.h"

#include <gtest/gtest.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "tools/scoped_fd.h"

namespace faults {
namespace {

constexpr int64_t kTimeoutMs = 20000;

// True when the system did not let the child have a namespace of its own.
bool Unsupported(const Verdict& verdict) {
  // Looking for "unshare" tells a refused namespace from the kSkipped case of VerdictTest, whose
  // text starts with "pid" and must be compared, not skipped.
  return verdict.outcome == Verdict::kSkipped &&
         verdict.text.find("unshare") != std::string::npos;
}

TEST(NamespaceChildTest, TheTestProcessItselfIsNotInAPrivateNetwork) {
  std::string why;
  // Relies on the test process and its parent sharing one network namespace.
  EXPECT_FALSE(InPrivateNetwork(&why));
  EXPECT_NE(std::string::npos, why.find("refusing")) << why;
}

class VerdictTest : public testing::TestWithParam<Verdict::Outcome> {};

TEST_P(VerdictTest, TheBodysVerdictComesBackFromAPrivateNetwork) {
  const Verdict::Outcome outcome = GetParam();
  const Verdict verdict = RunInPrivateNetwork(
      [outcome] {
        std::string why;
        if (!InPrivateNetwork(&why)) return Verdict::Failed(why);
        ScopedFd control(socket(AF_INET, SOCK_DGRAM, 0));
        ifreq request = {};
        std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
        if (ioctl(control.get(), SIOCGIFFLAGS, &request) != 0 ||
            (request.ifr_flags & IFF_UP) == 0) {
          return Verdict::Failed("lo is not up");
        }
        Verdict body;
        body.outcome = outcome;
        body.text = "pid " + std::to_string(getpid());
        return body;
      },
      kTimeoutMs);
  if (Unsupported(verdict)) GTEST_SKIP() << verdict.text;
  EXPECT_EQ(outcome, verdict.outcome) << verdict.text;
  // The text comes from the child, which is another process.
  EXPECT_EQ(0u, verdict.text.find("pid ")) << verdict.text;
  EXPECT_NE("pid " + std::to_string(getpid()), verdict.text);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, VerdictTest,
                         testing::Values(Verdict::kPassed, Verdict::kFailed,
                                         Verdict::kSkipped));

TEST(NamespaceChildTest, AChildThatEndsWithoutAVerdictFails) {
  const Verdict verdict = RunInPrivateNetwork(
      [] {
        // Ends the child before anything is written to the pipe, so the parent reads an empty
        // report and names the exit status.
        _exit(3);
        return Verdict::Passed("unreached");
      },
      kTimeoutMs);
  if (Unsupported(verdict)) GTEST_SKIP() << verdict.text;
  EXPECT_EQ(Verdict::kFailed, verdict.outcome);
  EXPECT_NE(std::string::npos, verdict.text.find("exit status 3"))
      << verdict.text;
}

TEST(NamespaceChildTest, AChildThatOverrunsIsKilledAndFails) {
  const Verdict verdict = RunInPrivateNetwork(
      [] {
        // Sleeps far past the 500 ms limit, so the parent's deadline comes first and the child is
        // killed in its sleep.
        sleep(30);
        return Verdict::Passed("unreached");
      },
      500);
  if (Unsupported(verdict)) GTEST_SKIP() << verdict.text;
  EXPECT_EQ(Verdict::kFailed, verdict.outcome);
  EXPECT_NE(std::string::npos, verdict.text.find("killed")) << verdict.text;
}

}  // namespace
}  // namespace faults
