// The library's two exports: the host's only way in.
#include <new>

#include "mds/plugin_model.h"
#include "plugin/model_instance.h"
#include "veduri/metadata_model_veduri.h"

extern "C" {

MDS_EXPORT IPluginModel2* MDS_CALL CreatePluginModel() {
  try {
    return new ModelInstance<CMetadataModelVEDURI>();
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
    delete model;
    return true;
  } catch (...) {
    return false;
  }
}

}  // extern "C"
