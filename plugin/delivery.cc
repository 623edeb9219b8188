#include "plugin/delivery.h"

#include <cstring>

#include "mds/plugin_model.h"
#include "plugin/metadata_model_base.h"
#include "plugin/no_throw.h"
#include "sysutils/own_thread_mark.h"

void DeliverMessage(const char* text, int length, CMetadataModelBase1* model) {
  if (model == nullptr || text == nullptr) return;
  // A message lost to a failure on the way is dropped; the receiver goes on.
  NoThrow([&] {
    const SysUtils::OwnThreadMark mark;
    model->OnMessage(text, length);
    return true;
  });
}

void DeliverConnectionMarker(const char* text, int /*length*/,
                             CMetadataModelBase1* model) {
  if (model == nullptr || text == nullptr) return;
  NoThrow([&] {
    const SysUtils::OwnThreadMark mark;
    if (std::strcmp(text, kConnectionLostMarker) == 0) {
      model->Notify(kNotifyConnectionLost);
    } else if (std::strcmp(text, kConnectionRestoreMarker) == 0) {
      model->Notify(kNotifyConnectionRestored);
    }
    return true;
  });
}
