/*
 * Sets up and drives what an end-to-end test needs. SetUp loads the plug-in first, because the
 * model is created from the loaded library. The helpers that return an object record a test
 * failure and give null when they cannot make it, so callers check the pointer, while StartOn uses
 * fatal assertions.
 */
#include "tests/e2e/plugin_test.h"

namespace e2e {

void PluginTest::SetUp() {
  std::string error;
  library_ = std::make_unique<PluginLibrary>();
  ASSERT_TRUE(library_->Load(MDS_PLUGIN_PATH, &error)) << error;
  server_ = NewServer();
  ASSERT_NE(server_, nullptr);
  model_ = NewModel(kModelId);
  ASSERT_NE(model_, nullptr);
}

namespace {

std::unique_ptr<SubstituteServer> StartedServer(
    const SubstituteServerOptions& options) {
  auto server = std::make_unique<SubstituteServer>(options);
  std::string error;
  if (!server->Start(&error)) {
    // ASSERT macros return without a value and do not compile in a function that returns one, so
    // the failure is recorded here and null tells the caller.
    ADD_FAILURE() << "substitute server: " << error;
    return nullptr;
  }
  return server;
}

}  // namespace

std::unique_ptr<SubstituteServer> PluginTest::NewServer() {
  SubstituteServerOptions options;
  options.address = "127.0.0.1";
  options.port = 0;
  return StartedServer(options);
}

std::unique_ptr<SubstituteServer> PluginTest::NewFeedingServer(
    double messages_per_second) {
  SubstituteServerOptions options;
  options.feed.enabled = true;
  options.feed.channels = {3};
  options.feed.messages_per_second = messages_per_second;
  return StartedServer(options);
}

std::unique_ptr<HostedModel> PluginTest::NewModel(int64_t model_id) {
  std::string error;
  std::unique_ptr<HostedModel> model =
      HostedModel::Create(*library_, model_id, &error);
  if (!model) ADD_FAILURE() << "model " << model_id << ": " << error;
  return model;
}

void PluginTest::StartOn(HostedModel* model, SubstituteServer* server,
                         const std::vector<ChannelOption>& channels) {
  std::string error;
  ASSERT_TRUE(model->UseServer(server->port(), &error)) << error;
  ASSERT_TRUE(model->AddChannels(channels, &error)) << error;
  // Read before the start, so that connections from an earlier start do not satisfy the wait: with
  // 1 already accepted, it waits for 2.
  const int64_t before = server->ConnectionsAccepted();
  ASSERT_TRUE(model->Start(&error)) << error;
  ASSERT_TRUE(server->WaitForConnections(before + 1, kPromptMs));
  ASSERT_TRUE(server->WaitForClient(kPromptMs));
}

void PluginTest::Send(SubstituteServer* server, const std::string& bytes) {
  EXPECT_GE(server->SendToClients(bytes), 1) << "no client took the bytes";
}

}  // namespace e2e
