// The integrator's trace as a host process gets it: switched on by the
// environment before the model is made, read from the file it names.
#include <memory>
#include <string>

#include "tests/e2e/trace_fixture.h"

namespace e2e {
namespace {

TEST_F(TraceE2eTest, AWrongChannelNumberIsNamedInTheTrace) {
  std::unique_ptr<HostedModel> model = NewTracedModel();
  ASSERT_NE(model, nullptr);
  ASSERT_NO_FATAL_FAILURE(StartOn(model.get(), server_.get(), {{101, "5"}}));
  // The only channel, 101, answers to 5, so this one frame for 1 must give received=1,
  // delivered=0, unrouted=1 and last_unrouted=1 in the counts below.
  Send(PlateFrame("1", "P-1"));
  EXPECT_TRUE(
      WaitForTrace("vedurimds trace: message channel=1 taken by no "
                   "channel (the channels answer to 5)\n"))
      << FileText(path_);
  EXPECT_NE(FileText(path_).find("vedurimds trace: connect host=\"127.0.0.1\" "
                                 "address=127.0.0.1 port=" +
                                 std::to_string(server_->port()) +
                                 ": status 0 (connected)\n"),
            std::string::npos)
      << FileText(path_);
  // The counts are looked for straight after this call, with no wait, so they must be in the file
  // by the time it returns.
  model->Release();
  EXPECT_NE(FileText(path_).find("vedurimds trace: counts received=1 "
                                 "delivered=0 unrouted=1 last_unrouted=1 "),
            std::string::npos)
      << FileText(path_);
  EXPECT_TRUE(model->host()->Metadata().empty());
}

TEST_F(TraceE2eTest, OffByDefault) {
  SetProcessEnvironment(TraceCounts::kVariable, "");
  // Capturing starts before the model is made, so that a trace line from its creation or start
  // would be caught too.
  testing::internal::CaptureStderr();
  std::unique_ptr<HostedModel> model = NewModel(kModelId + 1);
  ASSERT_NE(model, nullptr);
  ASSERT_NO_FATAL_FAILURE(StartOn(model.get(), server_.get(), {{101, "5"}}));
  // P-1 matches no channel and P-2 matches 101. P-1 comes first in the stream, so P-2's delivery
  // shows that the unrouted case has been passed as well.
  Send(PlateFrame("1", "P-1") + PlateFrame("5", "P-2"));
  EXPECT_TRUE(model->host()->WaitForMetadata(1, kPromptMs));
  // Released before the capture is read, since a traced model writes its counts by then.
  model->Release();
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(errors.find("vedurimds trace"), std::string::npos) << errors;
}

}  // namespace
}  // namespace e2e
