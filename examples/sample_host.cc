// The smallest host of the VED URI plug-in: loads it, configures one channel,
// starts it, prints plates and notification codes, then stops, closes and
// releases the model.
//   mds_sample_host [HOST [PORT [PLATES [LIBRARY]]]]
// (defaults: 127.0.0.1, 7000, 5 plates, the plug-in beside the program);
//   mds_sample_host --version [LIBRARY]   the plug-in's version.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "mds/plugin_model.h"
#include "plugin_library.h"

namespace {

constexpr int64_t kModelId = 1;      // any id the host chooses
constexpr int64_t kChannelId = 101;  // the host's id for its one channel
constexpr const char* kServerChannel = "1";  // the server's channel number

// What the callbacks share with the host; the plug-in hands it back as the
// callbacks' context. Without a context it delivers no metadata at all.
struct Plates {
  std::atomic<int> count{0};
};

// Both callbacks run on the plug-in's own threads: keep them short.
void OnMetadata(int64_t, int64_t channel_id, const char* text, int length,
                void* context) {
  const std::string message(text, static_cast<size_t>(length));
  const size_t begin = message.find("<Plate>");
  const size_t end = message.find("</Plate>");
  const std::string plate = begin != std::string::npos && end > begin
                                ? message.substr(begin + 7, end - begin - 7)
                                : "?";
  std::printf("plate %s on channel %lld\n", plate.c_str(),
              static_cast<long long>(channel_id));
  ++static_cast<Plates*>(context)->count;
}

void OnNotify(int64_t, int code, void*) {
  std::printf("code %d (%s)\n", code,
              code == kNotifyConnectionRestored ? "connected or running"
                                                : "lost or stopped");
}

void Fill(PropertyValueRecord* record, const char* name,
          const std::string& value) {
  std::snprintf(record->name, sizeof(record->name), "%s", name);
  std::snprintf(record->value, sizeof(record->value), "%s", value.c_str());
}

// The version is the model's own: the package and the plug-in carry one.
int PrintVersion(const char* path) {
  PluginLibrary library;
  if (!library.Load(path)) {
    std::fprintf(stderr, "cannot load %s: %s\n", path, library.error().c_str());
    return 1;
  }
  IPluginModel2* model = library.create();
  ModelInfo info = {};
  const bool known = model != nullptr && model->GetModelInfo(&info);
  if (model != nullptr) library.release(model);
  if (!known) return 1;
  std::printf("mds_sample_host %s (plug-in %s)\n", info.version, info.id);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--version") {
    return PrintVersion(argc > 2 ? argv[2] : PluginLibrary::kDefaultPath);
  }
  const std::string host = argc > 1 ? argv[1] : "127.0.0.1";
  const std::string port = argc > 2 ? argv[2] : "7000";
  const int wanted = argc > 3 ? std::atoi(argv[3]) : 5;
  const char* path = argc > 4 ? argv[4] : PluginLibrary::kDefaultPath;
  std::setvbuf(stdout, nullptr, _IONBF, 0);

  PluginLibrary library;
  if (!library.Load(path)) {
    std::fprintf(stderr, "cannot load %s: %s\n", path, library.error().c_str());
    return 1;
  }
  IPluginModel2* model = library.create();
  if (model == nullptr) return 1;

  Plates plates;  // outlives the model
  PropertyValueRecord server[2] = {};
  Fill(&server[0], "ModelLPRServerIP", host);
  Fill(&server[1], "ModelLPRServerPort", port);
  PropertyValueRecord channel = {};
  Fill(&channel, "VedUriEditGlobalID", kServerChannel);
  const bool ready =
      model->SetModelId(kModelId) &&
      model->SetMetadataCallback(&OnMetadata, &plates) &&
      model->SetNotifyCallback(&OnNotify, &plates) &&
      model->SetModelSettings(server, 2) &&
      model->AddChannel(kModelId, kChannelId, "ID_VED_URI_CH_PLATE") &&
      model->SetChannelSettings(kChannelId, &channel, 1) && model->OpenModel();
  if (!ready) {
    std::fprintf(stderr, "the model refused its set-up\n");
  } else if (!model->StartModel(true)) {
    char error[257] = {0};
    model->GetLastErrorText(error);
    std::printf("start failed: %s (it retries every 10 s)\n", error);
  }

  // A real host goes on with its work; the sample waits for a few plates.
  for (int waited_ms = 0; ready && plates.count < wanted && waited_ms < 30000;
       waited_ms += 50) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  model->StopModel(true);
  model->CloseModel();
  library.release(model);
  std::printf("released after %d plates\n", plates.count.load());
  return ready && plates.count >= wanted ? 0 : 1;
}
