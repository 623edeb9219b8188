#include "tests/e2e/hosted_model.h"

#include "host/record_text.h"
#include "tests/e2e/hang_guard.h"
#include "tests/e2e/lpr_texts.h"
#include "tests/e2e/plugin_test.h"
#include "veduri/model_settings.h"

namespace e2e {

std::unique_ptr<HostedModel> HostedModel::Create(const PluginLibrary& library,
                                                 int64_t model_id,
                                                 std::string* error) {
  IPluginModel2* model = library.create()();
  if (model == nullptr) {
    *error = "CreatePluginModel returned null";
    return nullptr;
  }
  std::unique_ptr<HostedModel> hosted(
      new HostedModel(model_id, model, library.release()));
  // On failure the early return destroys hosted, whose destructor releases the model, so no
  // separate cleanup is needed here.
  if (!hosted->session_->Register(model_id, &FakeHost::OnMetadata,
                                  &FakeHost::OnNotify, &hosted->host_, error)) {
    return nullptr;
  }
  return hosted;
}

HostedModel::HostedModel(int64_t model_id, IPluginModel2* model,
                         ReleasePluginModelFn release)
    : id_(model_id), session_(new ModelSession(model, release)) {}

HostedModel::~HostedModel() { Release(); }

void HostedModel::Release() {
  // Makes a second call harmless: the destructor calls Release again after an explicit one.
  if (!session_) return;
  HangGuard guard(
      "stopping, closing and releasing model " + std::to_string(id_),
      kCloseTimeoutMs);
  session_.reset();
}

bool HostedModel::UseServer(uint16_t port, std::string* error) {
  return session_->ApplySettings({{kServerHostSetting, "127.0.0.1"},
                                  {kServerPortSetting, std::to_string(port)}},
                                 error);
}

bool HostedModel::AddChannels(const std::vector<ChannelOption>& channels,
                              std::string* error) {
  return session_->AddChannels(channels, error);
}

bool HostedModel::SetGlobalId(int64_t channel_id,
                              const std::string& global_id) {
  PropertyValueRecord record;
  // If either text cannot be stored, the model is not called and its settings stay as they were.
  if (!StoreFieldText(ModelSession::kGlobalIdSetting, record.name) ||
      !StoreFieldText(global_id, record.value)) {
    return false;
  }
  return model()->SetChannelSettings(channel_id, &record, 1);
}

bool HostedModel::Start(std::string* error) { return session_->Start(error); }

int HostedModel::State() const {
  // Stays -1 when GetModelState writes nothing, since its result is not checked.
  int state = -1;
  model()->GetModelState(&state);
  return state;
}

std::string HostedModel::LastErrorText() const {
  char text[257] = {0};
  model()->GetLastErrorText(text);
  return FieldText(text);
}

std::string LiveOnce(const PluginLibrary& library, int64_t model_id,
                     SubstituteServer* server) {
  std::string error;
  std::unique_ptr<HostedModel> hosted =
      HostedModel::Create(library, model_id, &error);
  if (!hosted) return error;
  // The last life's client may still be listed: wait for this one's.
  const int64_t before = server->ConnectionsAccepted();
  if (!hosted->UseServer(server->port(), &error) ||
      !hosted->AddChannels({{10, "3"}}, &error) || !hosted->Start(&error)) {
    return error;
  }
  if (!server->WaitForConnections(before + 1, kPromptMs)) {
    return "the model never connected";
  }
  server->SendToClients(PlateFrame("3", "1") + "\r\n");
  if (!hosted->host()->WaitForMetadata(1, kPromptMs)) {
    return "the plate never arrived";
  }
  hosted->Release();
  return "";
}

}  // namespace e2e
