// The stream through real TCP: what the host receives does not depend on
// where the server's writes (and so the receiver's reads) are cut, and a
// broken frame costs only itself.
#include <string>
#include <vector>

#include "tests/e2e/plugin_test.h"

namespace e2e {
namespace {

using StreamTest = PluginTest;

constexpr int64_t kChannel = 10;
// Long enough that the receiver takes the first piece in a read of its own.
constexpr int32_t kPieceGapMs = 30;

// A short stream with two plate frames around a keep-alive and noise; the
// tag makes its PostIds unique.
std::string ShortStream(const std::string& tag) {
  return "\r\n" + PlateFrame("3", tag + "a") + "\r\n" + KeepAliveFrame() +
         "xx" + PlateFrame("3", tag + "b") + "\r\n";
}

std::vector<std::string> ExpectedFor(const std::string& tag) {
  return {Delivery(kChannel, PlateFrame("3", tag + "a")),
          Delivery(kChannel, PlateFrame("3", tag + "b"))};
}

TEST_F(StreamTest, EverySplitPositionDeliversWhatOneWriteDelivers) {
  ASSERT_NO_FATAL_FAILURE(StartModel({{kChannel, "3"}}));
  FakeHost* host = model_->host();

  std::vector<std::string> expected = ExpectedFor("W-");
  Send(ShortStream("W-"));
  ASSERT_TRUE(host->WaitForMetadata(expected.size(), kPromptMs));
  ASSERT_EQ(DeliveriesOf(host->Metadata()), expected);

  const size_t size = ShortStream("S0000-").size();
  for (size_t cut = 1; cut < size; ++cut) {
    std::string tag = "S" + std::to_string(10000 + cut).substr(1) + "-";
    const std::string stream = ShortStream(tag);
    ASSERT_EQ(stream.size(), size);
    ASSERT_EQ(server_->SendChunks({stream.substr(0, cut), stream.substr(cut)},
                                  kPieceGapMs),
              1)
        << "cut at " << cut;
    const std::vector<std::string> more = ExpectedFor(tag);
    expected.insert(expected.end(), more.begin(), more.end());
  }
  ASSERT_TRUE(host->WaitForMetadata(expected.size(), kPromptMs));
  // Nothing is delivered twice, lost, or cut apart, whatever the split.
  EXPECT_EQ(DeliveriesOf(host->Metadata()), expected);
}

TEST_F(StreamTest, BrokenFrameIsDroppedAndItsNeighboursDelivered) {
  const std::string big_body(300000, 'x');  // beyond the 262,144-byte buffer
  const struct {
    const char* name;
    std::string frame;
  } kBroken[] = {
      {"zero byte inside an element",
       std::string("<OMSG><channel>3</channel><PostId>Z1") + '\0' +
           "</PostId></OMSG>"},
      {"zero byte right after the opening tag",
       std::string("<OMSG>") + '\0' + "<channel>3</channel><PostId>Z2" +
           "</PostId></OMSG>"},
      {"zero byte right before the closing tag",
       std::string("<OMSG><channel>3</channel><PostId>Z3</PostId>") + '\0' +
           "</OMSG>"},
      {"frame larger than the receive buffer",
       "<OMSG><channel>3</channel><PostId>BIG</PostId>" + big_body + "</OMSG>"},
  };
  ASSERT_NO_FATAL_FAILURE(StartModel({{kChannel, "3"}}));
  FakeHost* host = model_->host();
  std::vector<std::string> expected;
  int serial = 0;
  for (const auto& broken : kBroken) {
    SCOPED_TRACE(broken.name);
    // Once in one write, once cut in the middle of the broken frame.
    for (bool split : {false, true}) {
      const std::string before = PlateFrame("3", "N" + std::to_string(serial));
      const std::string after =
          PlateFrame("3", "N" + std::to_string(serial + 1));
      serial += 2;
      const std::string stream = before + broken.frame + after;
      if (split) {
        const size_t cut = before.size() + broken.frame.size() / 2;
        ASSERT_EQ(server_->SendChunks(
                      {stream.substr(0, cut), stream.substr(cut)}, kPieceGapMs),
                  1);
      } else {
        Send(stream);
      }
      expected.push_back(Delivery(kChannel, before));
      expected.push_back(Delivery(kChannel, after));
      ASSERT_TRUE(host->WaitForText(kChannel, after, kPromptMs))
          << (split ? "split" : "one write");
      EXPECT_EQ(DeliveriesOf(host->Metadata()), expected)
          << (split ? "split" : "one write");
    }
  }
}

}  // namespace
}  // namespace e2e
