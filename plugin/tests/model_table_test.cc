#include "gtest/gtest.h"
#include "plugin/metadata_model_base.h"
#include "plugin/tests/test_model.h"
#include "tests/vtable_slot.h"

namespace plugin_test {
namespace {

using vtable_slot::Operation;
using vtable_slot::SlotOf;

// Reaches the protected hooks; overrides keep the slots of the base.
struct SlotProbe : ConcreteTestModel {
  // Positions run from 48 to 63 without a gap. Each pointer is named through this struct because
  // C++ allows a protected member's address to be taken only through the derived class.
  static std::vector<Operation> Operations() {
    return {
        {"SetAutoRestart", SlotOf(&SlotProbe::SetAutoRestart), 48},
        {"ValidateModelSettings", SlotOf(&SlotProbe::ValidateModelSettings),
         49},
        {"ValidateChannelSettings", SlotOf(&SlotProbe::ValidateChannelSettings),
         50},
        {"DefineModelInfo", SlotOf(&SlotProbe::DefineModelInfo), 51},
        {"DefineModelType", SlotOf(&SlotProbe::DefineModelType), 52},
        {"DefineChannelTypeIds", SlotOf(&SlotProbe::DefineChannelTypeIds), 53},
        {"DefineChannelTypeInfos", SlotOf(&SlotProbe::DefineChannelTypeInfos),
         54},
        {"DefineProperties", SlotOf(&SlotProbe::DefineProperties), 55},
        {"DefineGenericChannelType",
         SlotOf(&SlotProbe::DefineGenericChannelType), 56},
        {"OnOpen", SlotOf(&SlotProbe::OnOpen), 57},
        {"OnClose", SlotOf(&SlotProbe::OnClose), 58},
        {"OnStart", SlotOf(&SlotProbe::OnStart), 59},
        {"OnStop", SlotOf(&SlotProbe::OnStop), 60},
        {"DefineMetadataSchemas", SlotOf(&SlotProbe::DefineMetadataSchemas),
         61},
        {"DefineNotifyCodes", SlotOf(&SlotProbe::DefineNotifyCodes), 62},
        {"OnMessage", SlotOf(&SlotProbe::OnMessage), 63},
    };
  }
};

TEST(ModelTableTest, TheBasesOwnOperationsFollowPosition47InOrder) {
  // Anchors the list: the operations below start right after this one.
  EXPECT_EQ(SlotOf(&CMetadataModelBase1::SetModelFlag),
            vtable_slot::SlotOfPosition(47));
  for (const Operation& op : SlotProbe::Operations()) {
    EXPECT_EQ(op.slot, vtable_slot::SlotOfPosition(op.position)) << op.name;
  }
}

TEST(ModelTableTest, OneObjectIsItsInterfaceAndItsBase) {
  HookLog log;
  TestModel model(&log);
  CMetadataModelBase1* base = &model;
  IPluginModel2* second = base;
  IPluginModel1* first = base;
  // Compared as untyped pointers, because comparing typed ones would first convert them and hide a
  // shifted address.
  EXPECT_EQ(static_cast<void*>(second), static_cast<void*>(base));
  EXPECT_EQ(static_cast<void*>(first), static_cast<void*>(base));
}

}  // namespace
}  // namespace plugin_test
