// A host as a Microsoft toolchain builds it against the shipped files: our
// headers compiled for the MSVC ABI with stdcall as its default convention
// (/Gz), the two factories bound at link time through vedurimds.lib, no C
// runtime. It makes a model, calls a few operations by the MSVC table and
// releases it. The exit status names the first step that failed; 0: all held.
#include "mds/plugin_model.h"

extern "C" __declspec(dllimport) void __stdcall ExitProcess(unsigned code);

namespace {

bool SameText(const char* a, const char* b) {
  for (; *a != '\0' || *b != '\0'; ++a, ++b) {
    if (*a != *b) return false;
  }
  return true;
}

unsigned Run() {
  constexpr int64_t kModelId = 7;
  IPluginModel2* model = CreatePluginModel();
  if (model == nullptr) return 1;
  ModelInfo info;
  if (!model->GetModelInfo(&info) || !SameText(info.version, "2.3.1.0")) {
    return 2;
  }
  if (!model->SetModelId(kModelId)) return 3;
  // The second add of one id is refused quietly, with its diagnostic line.
  for (int i = 0; i < 2; ++i) {
    if (!model->AddChannel(kModelId, 101, "ID_VED_URI_CH_PLATE")) return 4;
  }
  int count = 0;
  if (!model->GetChildChannelCount(kModelId, &count) || count != 1) return 5;
  if (!ReleasePluginModel(model)) return 6;
  return 0;
}

}  // namespace

extern "C" void __cdecl HostEntry() { ExitProcess(Run()); }
