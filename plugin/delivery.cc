#include "plugin/delivery.h"

#include <cstring>

#include "mds/plugin_model.h"
#include "plugin/metadata_model_base.h"

void DeliverMessage(const char* text, int length, CMetadataModelBase1* model) {
  if (model == nullptr || text == nullptr) return;
  StartStopMachine::DeliveryScope scope(&model->machine_);
  if (std::strcmp(text, kConnectionLostMarker) == 0) {
    model->StopModel(false);
    model->SetAutoRestart(true);
    return;
  }
  model->OnMessage(text, length);
}

void DeliverConnectionMarker(const char* text, int /*length*/,
                             CMetadataModelBase1* model) {
  if (model == nullptr || text == nullptr) return;
  StartStopMachine::DeliveryScope scope(&model->machine_);
  if (std::strcmp(text, kConnectionLostMarker) == 0) {
    model->Notify(kNotifyConnectionLost);
  } else if (std::strcmp(text, kConnectionRestoreMarker) == 0) {
    model->Notify(kNotifyConnectionRestored);
  }
}
