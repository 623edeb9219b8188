// The trace of a loss and a reconnection, timed by the receiver's real loss
// window (more than 10 whole seconds of failing reads).
#include <memory>
#include <string>

#include "mds/plugin_model.h"
#include "tests/e2e/timer_bounds.h"
#include "tests/e2e/trace_fixture.h"

namespace e2e {
namespace {

TEST_F(TraceE2eTest, ALossAndTheReconnectionAreTraced) {
  std::unique_ptr<HostedModel> model = NewTracedModel();
  ASSERT_NE(model, nullptr);
  ASSERT_NO_FATAL_FAILURE(StartOn(model.get(), server_.get(), {{101, "3"}}));
  ASSERT_TRUE(
      model->host()->WaitForCode(kNotifyConnectionRestored, 2, kPromptMs));
  server_->CloseClients();
  ASSERT_TRUE(model->host()->WaitForCode(kNotifyConnectionRestored, 3,
                                         kLossWaitMs + kPromptMs));
  const std::string port = std::to_string(server_->port());
  EXPECT_TRUE(WaitForTrace(
      "vedurimds trace: connection lost: reads failed for more than 10 s, "
      "the last with status "))
      << FileText(path_);
  EXPECT_TRUE(
      WaitForTrace("vedurimds trace: reconnect host=\"127.0.0.1\" "
                   "address=127.0.0.1 port=" +
                   port + ": status 0 (connected)\n"))
      << FileText(path_);
  EXPECT_TRUE(WaitForTrace(" losses=1 reconnections=1\n")) << FileText(path_);
}

}  // namespace
}  // namespace e2e
