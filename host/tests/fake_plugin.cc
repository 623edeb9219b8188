// The fake model as a loadable plug-in library, for tests that dlopen it. A
// started model delivers five plate messages; with FAKE_PLUGIN_FAIL_START
// set in the environment its start fails.
#include <cstdlib>

#include "host/tests/fake_model.h"
#include "mds/plugin_model.h"

extern "C" {

MDS_EXPORT IPluginModel2* CreatePluginModel() {
  FakeModel* model = new FakeModel();
  model->messages_to_send = {
      "<OMSG><Event>Plate</Event><channel>3</channel><PostId>P-000001</PostId>"
      "<Plate>AB123CD</Plate></OMSG>",
      "<OMSG><channel>4</channel><PostId>P-000002</PostId></OMSG>",
      "<OMSG><channel>3</channel><PostId>P-000003</PostId>"
      "<Plate>\"q\\\"</Plate></OMSG>",
      // A UTF-8 plate, then one in Latin-1, which is no UTF-8.
      "<OMSG><channel>5</channel><PostId>P-000004</PostId>"
      "<Plate>\xD0\x90\xD0\x92"
      "123\xD0\xA1</Plate></OMSG>",
      "<OMSG><channel>5</channel><PostId>P-000005</PostId>"
      "<Plate>\xC4"
      "B1</Plate></OMSG>"};
  model->start_succeeds = std::getenv("FAKE_PLUGIN_FAIL_START") == nullptr;
  return model;
}

#ifndef FAKE_PLUGIN_WITHOUT_RELEASE
MDS_EXPORT bool ReleasePluginModel(IPluginModel2* model) {
  if (model == nullptr) return false;
  delete model;
  return true;
}
#endif

}  // extern "C"
