#include "tests/fake_host/fake_host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace test_host {
namespace {

constexpr int kLost = kNotifyConnectionLost;
constexpr int kRestored = kNotifyConnectionRestored;

// Sends the codes from another thread, the first after delay_ms, as the
// plug-in's worker sends a stop's code after the call returned.
std::thread SendLater(FakeHost* host, std::vector<int> codes, int delay_ms) {
  return std::thread([host, codes, delay_ms] {
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    for (int code : codes) FakeHost::OnNotify(7, code, host);
  });
}

TEST(FakeHostTest, AwaitCodesWaitsForCodesThatComeLate) {
  FakeHost host;
  FakeHost::OnNotify(7, kRestored, &host);
  std::thread sender = SendLater(&host, {kLost}, 200);
  EXPECT_EQ(host.AwaitCodes({kRestored, kLost}), "");
  sender.join();
}

// The first case ends only because the wait is bounded.
TEST(FakeHostTest, AwaitCodesEndsWithTheCodesSeen) {
  const struct {
    std::vector<int> sent;
    std::vector<int> expected;
    std::string problem;
  } kCases[] = {
      {{kRestored},
       {kRestored, kLost},
       "expected codes {3601, 3600} within 300 ms, saw {3601}"},
      {{kRestored, kRestored},
       {kRestored},
       "expected codes {3601} within 300 ms, saw {3601, 3601}"},
      {{kLost, kRestored},
       {kRestored, kLost},
       "expected codes {3601, 3600} within 300 ms, saw {3600, 3601}"},
      {{kLost}, {}, "expected codes {} within 300 ms, saw {3600}"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.problem);
    FakeHost host;
    for (int code : c.sent) FakeHost::OnNotify(7, code, &host);
    EXPECT_EQ(host.AwaitCodes(c.expected, 300), c.problem);
  }
}

}  // namespace
}  // namespace test_host
