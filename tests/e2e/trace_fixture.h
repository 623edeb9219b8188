// The fixture of the trace's end-to-end tests: a model made while
// VEDURIMDS_TRACE names a file of the test's own, and a wait for a text in
// that file. Test thread only.
#ifndef TESTS_E2E_TRACE_FIXTURE_H_
#define TESTS_E2E_TRACE_FIXTURE_H_

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "host/trace_counts.h"
#include "tests/e2e/plugin_test.h"

namespace e2e {

inline std::string FileText(const std::string& path) {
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

  // A model made while the variable names a file of the test's own: the
  // cases, and other trees' runs, go on in parallel in the same folder.
  std::unique_ptr<HostedModel> NewTracedModel() {
    path_ = testing::TempDir() + "trace_" +
            testing::UnitTest::GetInstance()->current_test_info()->name() +
            "_" + std::to_string(std::random_device()()) + ".log";
    std::remove(path_.c_str());
    EXPECT_TRUE(SetProcessEnvironment(TraceCounts::kVariable, path_));
    std::unique_ptr<HostedModel> model = NewModel(kModelId + 1);
    // Read once, when the model was made: clearing it changes nothing.
    SetProcessEnvironment(TraceCounts::kVariable, "");
    return model;
  }

  // Until the trace holds the text or timeout_ms have passed.
  bool WaitForTrace(const std::string& text,
                    int64_t timeout_ms = kPromptMs) const {
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(timeout_ms);
    while (FileText(path_).find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  std::string path_;
};

}  // namespace e2e

#endif  // TESTS_E2E_TRACE_FIXTURE_H_
