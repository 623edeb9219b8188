/*
 * Compares the order of the plug-in's virtual operations with the positions a host calls them by.
 * One table pairs the slot read from each member pointer with the host's position, and the tests
 * walk it to check the slots and the numbering itself. Moving or inserting a virtual operation
 * among these shifts the slots behind it and fails here.
 */
#include "gtest/gtest.h"
#include "mds/plugin_model.h"
#include "tests/vtable_slot.h"

namespace {

using vtable_slot::Operation;
using vtable_slot::SlotOf;

// The stringized name labels a failed check. A function that is not virtual gets slot -1, which
// matches no position.
#define OP1(name, position) \
  { #name, SlotOf(&IPluginModel1::name), position }
#define OP2(name, position) \
  { #name, SlotOf(&IPluginModel2::name), position }

// The host calls by position.
const Operation kOperations[] = {
    OP1(OpenModel, 1),
    OP1(CloseModel, 2),
    OP1(GetModelInfo, 3),
    OP1(GetModelType, 4),
    OP1(GetChannelTypeIdCount, 5),
    OP1(GetChannelTypeIds, 6),
    OP1(GetChannelTypeInfoCount, 7),
    OP1(GetChannelTypeInfos, 8),
    OP1(GetChannelTypeTagCount, 9),
    OP1(GetChannelTypeTags, 10),
    OP1(GetModelId, 11),
    OP1(SetModelId, 12),
    OP1(GetModelFlag, 13),
    OP1(StartModel, 14),
    OP1(StopModel, 15),
    OP1(GetModelState, 16),
    OP1(GetChildChannelCount, 17),
    OP1(FindChildChannel, 18),
    OP1(GetChildChannelId, 19),
    OP1(SetChildChannelId, 20),
    OP1(GetChannelType, 21),
    OP1(SetChannelType, 22),
    OP1(GetChannelEnabled, 23),
    OP1(SetChannelEnabled, 24),
    OP1(CheckChannelTypeLimit, 25),
    OP1(AddChannel, 26),
    OP1(RemoveChannel, 27),
    OP1(GetModelPropertyInfos, 28),
    OP1(FreeModelPropertyInfos, 29),
    OP1(GetChannelPropertyInfos, 30),
    OP1(FreeChannelPropertyInfos, 31),
    OP1(GetModelSettingCount, 32),
    OP1(GetModelSettings, 33),
    OP1(SetModelSettings, 34),
    OP1(GetChannelSettingCount, 35),
    OP1(GetChannelSettings, 36),
    OP1(SetChannelSettings, 37),
    OP1(GetMetadataSchemas, 38),
    OP1(FreeMetadataSchemas, 39),
    OP1(SetMetadataCallback, 40),
    OP1(SetNotifyCallback, 41),
    OP1(GetLastErrorText, 42),
    OP1(GetGenericChannelTypeId, 43),
    OP2(GetGenericChannelTypeName, 44),
    OP2(GetNotifyCodeCount, 45),
    OP2(GetNotifyCodes, 46),
    OP2(SetModelFlag, 47),
};

TEST(HostInterfaceTest, EveryOperationSitsAtItsPosition) {
  for (const Operation& op : kOperations) {
    // For OpenModel, position 1, the expected slot is 2 on Linux and 1 on Windows.
    EXPECT_EQ(vtable_slot::SlotOfPosition(op.position), op.slot) << op.name;
  }
}

#if MDS_ONE_DESTRUCTOR_SLOT
// A Microsoft-compiled host calls slot 0 with flags to destroy the model.
TEST(HostInterfaceTest, SlotZeroIsTheScalarDeletingDestructor) {
  EXPECT_EQ(SlotOf(&IPluginModel1::ScalarDeletingDestructor), 0);
}
#endif

TEST(HostInterfaceTest, TableCoversPositionsOneToFortySevenOnce) {
  // One entry per position up to 47; index 0 stays unused.
  bool seen[48] = {};
  for (const Operation& op : kOperations) {
    // The range checks are ASSERTs because they leave the test at once, before a bad position
    // could index outside seen.
    ASSERT_GE(op.position, 1);
    ASSERT_LE(op.position, 47);
    EXPECT_FALSE(seen[op.position]) << op.name;
    seen[op.position] = true;
  }
  for (int p = 1; p <= 47; ++p) EXPECT_TRUE(seen[p]) << "position " << p;
}

// The interface classes hold no data: the object starts with the table.
TEST(HostInterfaceTest, InterfacesHoldOnlyTheTablePointer) {
  // A data member or a second table pointer would make the object larger than one pointer.
  EXPECT_EQ(sizeof(void*), sizeof(IPluginModel1));
  EXPECT_EQ(sizeof(void*), sizeof(IPluginModel2));
}

}  // namespace
