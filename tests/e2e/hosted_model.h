// One plug-in model driven by the host stand-in (ModelSession) with a fake
// host registered for both callbacks. Owns both; the destructor stops,
// closes and releases the model before the fake host goes. Test thread only.
#ifndef TESTS_E2E_HOSTED_MODEL_H_
#define TESTS_E2E_HOSTED_MODEL_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/host_options.h"
#include "host/model_session.h"
#include "host/plugin_library.h"
#include "mds/plugin_model.h"
#include "server/substitute_server.h"
#include "tests/fake_host/fake_host.h"

namespace e2e {

// The shared recording host under the names the end-to-end tests use.
using test_host::Clock;
using test_host::FakeHost;
using test_host::MetadataCall;
using test_host::NotifyCall;

class HostedModel {
 public:
  static constexpr const char* kPlateChannelType =
      ModelSession::kPlateChannelType;
  // Longest a stop or close may take: a read time-out, a pause and a worker
  // cycle, many times over.
  static constexpr int64_t kCloseTimeoutMs = 30000;

  // A new model from the library's CreatePluginModel with its id set and the
  // fake host registered; null with *error when any step fails.
  // REQUIRES: library loaded and outliving the model.
  static std::unique_ptr<HostedModel> Create(const PluginLibrary& library,
                                             int64_t model_id,
                                             std::string* error);
  ~HostedModel();

  HostedModel(const HostedModel&) = delete;
  HostedModel& operator=(const HostedModel&) = delete;

  int64_t id() const { return id_; }
  IPluginModel2* model() const { return session_->model(); }
  ModelSession* session() { return session_.get(); }
  FakeHost* host() { return &host_; }

  // Points the model at 127.0.0.1:port through its model settings.
  bool UseServer(uint16_t port, std::string* error);
  // Top-level plate channels with their global ids, in order.
  bool AddChannels(const std::vector<ChannelOption>& channels,
                   std::string* error);
  // Replaces one top-level channel's global id while the model may run.
  bool SetGlobalId(int64_t channel_id, const std::string& global_id);
  // OpenModel and StartModel(true); *error holds the model's error text.
  bool Start(std::string* error);
  // GetModelState.
  int State() const;
  // GetLastErrorText.
  std::string LastErrorText() const;
  // Stops, closes and releases now; model() is unusable afterwards.
  void Release();

 private:
  HostedModel(int64_t model_id, IPluginModel2* model,
              ReleasePluginModelFn release);

  const int64_t id_;
  FakeHost host_;  // declared first: outlives the session and its callbacks
  std::unique_ptr<ModelSession> session_;
};

// One model's life on a library just loaded: it connects, delivers a plate,
// stops, closes and is released. Empty, or what went wrong.
// REQUIRES: server started.
std::string LiveOnce(const PluginLibrary& library, int64_t model_id,
                     SubstituteServer* server);

}  // namespace e2e

#endif  // TESTS_E2E_HOSTED_MODEL_H_
