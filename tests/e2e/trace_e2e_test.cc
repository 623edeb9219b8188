// The integrator's trace as a host process gets it: switched on by the
// environment before the model is made, read from the file it names.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "host/trace_counts.h"
#include "tests/e2e/plugin_test.h"

namespace e2e {
namespace {

std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

class TraceE2eTest : public PluginTest {
 protected:
  void TearDown() override {
    SetProcessEnvironment(TraceCounts::kVariable, "");
    if (!path_.empty()) std::remove(path_.c_str());
  }

  // A model made while the variable names a file of the test's own.
  std::unique_ptr<HostedModel> NewTracedModel() {
    path_ = testing::TempDir() + "trace_e2e_test.log";
    std::remove(path_.c_str());
    EXPECT_TRUE(SetProcessEnvironment(TraceCounts::kVariable, path_));
    std::unique_ptr<HostedModel> model = NewModel(kModelId + 1);
    // Read once, when the model was made: clearing it changes nothing.
    SetProcessEnvironment(TraceCounts::kVariable, "");
    return model;
  }

  // Until the trace holds the text or kPromptMs have passed.
  bool WaitForTrace(const std::string& text) const {
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kPromptMs);
    while (FileText(path_).find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  std::string path_;
};

TEST_F(TraceE2eTest, AWrongChannelNumberIsNamedInTheTrace) {
  std::unique_ptr<HostedModel> model = NewTracedModel();
  ASSERT_NE(model, nullptr);
  ASSERT_NO_FATAL_FAILURE(StartOn(model.get(), server_.get(), {{101, "5"}}));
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
  model->Release();
  EXPECT_NE(FileText(path_).find("vedurimds trace: counts received=1 "
                                 "delivered=0 unrouted=1 last_unrouted=1 "),
            std::string::npos)
      << FileText(path_);
  EXPECT_TRUE(model->host()->Metadata().empty());
}

TEST_F(TraceE2eTest, OffByDefault) {
  SetProcessEnvironment(TraceCounts::kVariable, "");
  testing::internal::CaptureStderr();
  std::unique_ptr<HostedModel> model = NewModel(kModelId + 1);
  ASSERT_NE(model, nullptr);
  ASSERT_NO_FATAL_FAILURE(StartOn(model.get(), server_.get(), {{101, "5"}}));
  Send(PlateFrame("1", "P-1") + PlateFrame("5", "P-2"));
  EXPECT_TRUE(model->host()->WaitForMetadata(1, kPromptMs));
  model->Release();
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(errors.find("vedurimds trace"), std::string::npos) << errors;
}

}  // namespace
}  // namespace e2e
