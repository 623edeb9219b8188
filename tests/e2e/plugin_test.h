// The fixture of the end-to-end tests: loads the built plug-in with dlopen as
// a host does, and provides substitute servers on 127.0.0.1 (ephemeral
// ports) and hosted models. Every fixture starts with one server (server_)
// and one model (model_, id kModelId) that is neither opened nor started.
// Test thread only.
#ifndef TESTS_E2E_PLUGIN_TEST_H_
#define TESTS_E2E_PLUGIN_TEST_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/host_options.h"
#include "host/plugin_library.h"
#include "server/substitute_server.h"
#include "tests/e2e/hosted_model.h"
#include "tests/e2e/lpr_texts.h"

namespace e2e {

// How long a test waits for what should follow promptly (a delivery, a
// worker cycle, a connection on loopback): generous, never a speed check.
constexpr int64_t kPromptMs = 10000;

class PluginTest : public ::testing::Test {
 protected:
  static constexpr int64_t kModelId = 0x5EED0001;

  void SetUp() override;

  // A started server on 127.0.0.1 with an ephemeral port that sends only
  // what the test tells it; null (and a test failure) if it cannot start.
  std::unique_ptr<SubstituteServer> NewServer();
  // The same, sending plate frames for channel number 3 unasked, at that
  // many per second.
  std::unique_ptr<SubstituteServer> NewFeedingServer(
      double messages_per_second);
  // A new hosted model; null (and a test failure) if it cannot be made.
  std::unique_ptr<HostedModel> NewModel(int64_t model_id);

  // Points the model at the server, adds the channels, opens and starts it,
  // and waits until the server holds the connection. Use with
  // ASSERT_NO_FATAL_FAILURE.
  void StartOn(HostedModel* model, SubstituteServer* server,
               const std::vector<ChannelOption>& channels);
  // StartOn with the fixture's model and server.
  void StartModel(const std::vector<ChannelOption>& channels) {
    StartOn(model_.get(), server_.get(), channels);
  }
  // Sends the bytes to every client in one write; a failure when none took
  // them.
  void Send(SubstituteServer* server, const std::string& bytes);
  void Send(const std::string& bytes) { Send(server_.get(), bytes); }

  const PluginLibrary& library() const { return *library_; }

  // Declared first: unloaded after every model.
  std::unique_ptr<PluginLibrary> library_;
  std::unique_ptr<SubstituteServer> server_;
  std::unique_ptr<HostedModel> model_;
};

}  // namespace e2e

#endif  // TESTS_E2E_PLUGIN_TEST_H_
