// The shipped header compiled as a Microsoft x64 host compiles it: a model of
// its own whose every operation notes its position, so that x64_host.cc can
// prove, through its own table, that the header's table is the same; and the
// header's records against the host's own numbers.
#include <stddef.h>

#include "mds/plugin_model.h"
#include "x64_layout.h"

static_assert(sizeof(void*) == 8 && sizeof(long) == 4, "an x64 MSVC target");
static_assert(sizeof(IPluginModel2) == 8, "only the table pointer");

static_assert(sizeof(ModelInfo) == x64::kModelInfoSize, "ModelInfo");
static_assert(offsetof(ModelInfo, version) == x64::kModelVersionAt, "");
static_assert(sizeof(ChannelTypeInfo) == x64::kChannelTypeInfoSize, "");
static_assert(offsetof(ChannelTypeInfo, limit) == x64::kChannelTypeLimitAt, "");
static_assert(offsetof(ChannelTypeInfo, option) == x64::kChannelTypeOptionAt,
              "");
static_assert(sizeof(PropertyDescriptionRecord) == x64::kPropDescSize, "");
static_assert(offsetof(PropertyDescriptionRecord, kind) == x64::kPropKindAt,
              "");
static_assert(offsetof(PropertyDescriptionRecord, details) ==
                  x64::kPropDetailsAt,
              "");
static_assert(sizeof(LineEditDetails) == x64::kLineEditSize, "");
static_assert(offsetof(LineEditDetails, text) == x64::kLineEditTextAt, "");
static_assert(sizeof(SpinBoxDetails) == x64::kSpinBoxSize, "");
static_assert(sizeof(ChannelTypeDescriptionRecord) == x64::kChannelDescSize,
              "");
static_assert(offsetof(ChannelTypeDescriptionRecord, descriptions) ==
                  x64::kChannelDescListAt,
              "");
static_assert(offsetof(ChannelTypeDescriptionRecord, descriptionCount) ==
                  x64::kChannelDescCountAt,
              "");
static_assert(sizeof(PropertyValueRecord) == x64::kValueSize, "");
static_assert(offsetof(PropertyValueRecord, value) == x64::kValueAt, "");
static_assert(sizeof(MetadataSchema) == x64::kSchemaSize, "");
static_assert(offsetof(MetadataSchema, number2) == x64::kSchemaNumber2At, "");
static_assert(offsetof(MetadataSchema, entryCount) == x64::kSchemaEntryCountAt,
              "");
static_assert(offsetof(MetadataSchema, entries) == x64::kSchemaEntriesAt, "");
static_assert(offsetof(MetadataSchema, fieldCount) == x64::kSchemaFieldCountAt,
              "");
static_assert(offsetof(MetadataSchema, fields) == x64::kSchemaFieldsAt, "");
static_assert(sizeof(ChoiceDetails) == x64::kChoiceSize, "");
static_assert(offsetof(ChoiceDetails, itemCount) == x64::kChoiceCountAt, "");

// No C++ library: the two forms of operator new and delete the probe needs.
void* operator new(size_t, void* where) noexcept { return where; }
void operator delete(void*) noexcept {}
void operator delete(void*, size_t) noexcept {}
extern "C" int _purecall() { return 0; }

namespace {

constexpr int64_t kProbeId = 0x0123456789ABCDEF;

int destroyed = 0;

// Each operation notes its position; those with an int64_t or a bool check
// that it arrived whole.
class Probe final : public IPluginModel2 {
 public:
  ~Probe() override { destroyed = 1; }

  bool OpenModel() override { return At(1); }
  bool CloseModel() override { return At(2); }
  bool GetModelInfo(ModelInfo*) override { return At(3); }
  bool GetModelType(int*) override { return At(4); }
  bool GetChannelTypeIdCount(int*) override { return At(5); }
  bool GetChannelTypeIds(char (*)[65], int) override { return At(6); }
  bool GetChannelTypeInfoCount(int*) override { return At(7); }
  bool GetChannelTypeInfos(ChannelTypeInfo*, int) override { return At(8); }
  bool GetChannelTypeTagCount(const char*, int*) override { return At(9); }
  bool GetChannelTypeTags(const char*, char (*)[65], int) override {
    return At(10);
  }
  bool GetModelId(int64_t*) override { return At(11); }
  bool SetModelId(int64_t id) override { return At(12) && id == kProbeId; }
  bool GetModelFlag(bool*) override { return At(13); }
  bool StartModel(bool wait) override { return At(14) && wait; }
  bool StopModel(bool wait) override { return At(15) && wait; }
  bool GetModelState(int*) override { return At(16); }
  bool GetChildChannelCount(int64_t, int*) override { return At(17); }
  bool FindChildChannel(int64_t parent, int64_t, unsigned*) override {
    return At(18) && parent == kProbeId;
  }
  bool GetChildChannelId(int64_t, unsigned, int64_t*) override {
    return At(19);
  }
  bool SetChildChannelId(int64_t, unsigned index, int64_t id) override {
    return At(20) && index == 7 && id == kProbeId;
  }
  bool GetChannelType(int64_t, char*) override { return At(21); }
  bool SetChannelType(int64_t, const char*) override { return At(22); }
  bool GetChannelEnabled(int64_t, bool*) override { return At(23); }
  bool SetChannelEnabled(int64_t id, bool enabled) override {
    return At(24) && id == kProbeId && enabled;
  }
  bool CheckChannelTypeLimit(unsigned, const char*) override { return At(25); }
  bool AddChannel(int64_t parent, int64_t id, const char*) override {
    return At(26) && parent == kProbeId && id == -kProbeId;
  }
  bool RemoveChannel(int64_t, int64_t) override { return At(27); }
  bool GetModelPropertyInfos(PropertyDescriptionRecord**, int*) override {
    return At(28);
  }
  bool FreeModelPropertyInfos(PropertyDescriptionRecord**, int) override {
    return At(29);
  }
  bool GetChannelPropertyInfos(ChannelTypeDescriptionRecord**, int*) override {
    return At(30);
  }
  bool FreeChannelPropertyInfos(ChannelTypeDescriptionRecord**, int) override {
    return At(31);
  }
  bool GetModelSettingCount(int*) override { return At(32); }
  bool GetModelSettings(PropertyValueRecord*, int) override { return At(33); }
  bool SetModelSettings(const PropertyValueRecord*, int) override {
    return At(34);
  }
  bool GetChannelSettingCount(int64_t, int*) override { return At(35); }
  bool GetChannelSettings(int64_t, PropertyValueRecord*, int) override {
    return At(36);
  }
  bool SetChannelSettings(int64_t, const PropertyValueRecord*, int) override {
    return At(37);
  }
  bool GetMetadataSchemas(MetadataSchema**, int*) override { return At(38); }
  bool FreeMetadataSchemas(MetadataSchema**, int) override { return At(39); }
  bool SetMetadataCallback(MetadataCallback, void*) override { return At(40); }
  bool SetNotifyCallback(NotifyCallback, void*) override { return At(41); }
  bool GetLastErrorText(char*) override { return At(42); }
  bool GetGenericChannelTypeId(char*) override { return At(43); }
  bool GetGenericChannelTypeName(char*) override { return At(44); }
  bool GetNotifyCodeCount(const char*, int*) override { return At(45); }
  bool GetNotifyCodes(const char*, int*, int) override { return At(46); }
  bool SetModelFlag(bool value) override { return At(47) && value; }

  int last() const { return last_; }

 private:
  bool At(int position) {
    last_ = position;
    return true;
  }

  int last_ = -1;
};

alignas(Probe) char probe_storage[sizeof(Probe)];

}  // namespace

// A probe model in static storage: no heap, no C runtime.
extern "C" void* MakeProbe() { return new (probe_storage) Probe(); }

// The position of the operation last called.
extern "C" int ProbeLast(void* probe) {
  return static_cast<Probe*>(static_cast<IPluginModel2*>(probe))->last();
}

extern "C" bool ProbeDestroyed() { return destroyed != 0; }
