// The library's two exports: the host's only way in.
#include <memory>
#include <new>

#include "mds/plugin_model.h"
#include "plugin/model_instance.h"
#include "sysutils/module_keep.h"
#include "veduri/metadata_model_veduri.h"

using HostModel = ModelInstance<CMetadataModelVEDURI>;

extern "C" {

MDS_EXPORT IPluginModel2* MDS_CALL CreatePluginModel() {
  try {
    // Taken first: the library stays while any model the host holds lives.
    auto keep = std::make_unique<SysUtils::ModuleKeep>();
    auto* model = new HostModel();
    model->HoldModule(std::move(keep));
    return model;
  } catch (...) {
    // Nothing may be thrown across the boundary; null tells the host.
    return nullptr;
  }
}

MDS_EXPORT bool MDS_CALL ReleasePluginModel(IPluginModel2* model) {
  if (model == nullptr) return false;
  try {
    // Inside a callback a thread of the plug-in still runs in a model.
    auto* ours = dynamic_cast<CMetadataModelBase1*>(model);
    if (ours != nullptr && ours->OnOwnThread()) return false;
    auto* hosted = dynamic_cast<HostModel*>(model);
    // Let go after the model, as the last act of the release.
    std::unique_ptr<SysUtils::ModuleKeep> keep =
        hosted != nullptr ? hosted->TakeModuleKeep() : nullptr;
    delete model;
    return true;
  } catch (...) {
    return false;
  }
}

}  // extern "C"
