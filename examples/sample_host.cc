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

bool Refused(const std::string& what) {
  std::fprintf(stderr, "the model refused %s\n", what.c_str());
  return false;
}

// Each setting written alone, so that a refusal names the setting and value.
bool SetUp(IPluginModel2* model, Plates* plates, const std::string& host,
           const std::string& port) {
  if (!model->SetModelId(kModelId)) return Refused("its model id");
  if (!model->SetMetadataCallback(&OnMetadata, plates) ||
      !model->SetNotifyCallback(&OnNotify, plates)) {
    return Refused("its callbacks");
  }
  const char* const names[] = {"ModelLPRServerIP", "ModelLPRServerPort"};
  const std::string values[] = {host, port};
  for (int i = 0; i < 2; ++i) {
    PropertyValueRecord setting = {};
    Fill(&setting, names[i], values[i]);
    if (!model->SetModelSettings(&setting, 1)) {
      return Refused(std::string(names[i]) + "=\"" + values[i] + "\"");
    }
  }
  if (!model->AddChannel(kModelId, kChannelId, "ID_VED_URI_CH_PLATE")) {
    return Refused("channel " + std::to_string(kChannelId));
  }
  PropertyValueRecord channel = {};
  Fill(&channel, "VedUriEditGlobalID", kServerChannel);
  if (!model->SetChannelSettings(kChannelId, &channel, 1)) {
    return Refused(std::string("VedUriEditGlobalID=\"") + kServerChannel +
                   "\" on channel " + std::to_string(kChannelId));
  }
  return model->OpenModel() || Refused("to open");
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
  bool running = SetUp(model, &plates, host, port);
  if (running && !model->StartModel(true)) {
    char error[257] = {0};
    model->GetLastErrorText(error);
    // A real host leaves the model to retry every 10 s; the sample stops.
    std::printf(
        "start failed: %s\nthe model would retry every 10 s; the "
        "sample stops here\n",
        error);
    running = false;
  }

  // A real host goes on with its work; the sample waits for a few plates.
  constexpr int kWaitMs = 30000;
  if (running) {
    std::printf("waiting up to %d s for %d plates of server channel %s\n",
                kWaitMs / 1000, wanted, kServerChannel);
  }
  for (int waited_ms = 0;
       running && plates.count < wanted && waited_ms < kWaitMs;
       waited_ms += 50) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  model->StopModel(true);
  model->CloseModel();
  library.release(model);
  std::printf("released after %d plates\n", plates.count.load());
  return running && plates.count >= wanted ? 0 : 1;
}
