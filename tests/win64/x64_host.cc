// A host as a Microsoft x64 toolchain builds it, knowing no class of ours: it
// declares the model's table itself, binds the two factories through the
// shipped vedurimds.lib, calls every position by slot and reads the records
// at the byte offsets of x64_layout.h. Then it calls the same slots of a
// model compiled from the shipped header (x64_probe.cc), which must answer
// at the same positions. No C runtime; exit status 0: all held, otherwise 1
// with the first check that failed on standard error.
#include <stddef.h>
#include <stdint.h>

#include "x64_layout.h"

extern "C" {
// Declared by hand instead of including windows.h. The types must match its own: on Windows x64 an
// unsigned long is 32 bits, like DWORD, BOOL is an int and a handle is a pointer.
__declspec(dllimport) void ExitProcess(unsigned code);
__declspec(dllimport) void* GetStdHandle(unsigned long which);
__declspec(dllimport) int WriteFile(void* file, const void* data,
                                    unsigned long size, unsigned long* written,
                                    void* overlapped);
}

namespace {

// The one calling convention of x64: the model in rcx, then the arguments.
using Self = void*;
using MetadataFn = void (*)(int64_t model_id, int64_t channel_id,
                            const char* text, int length, void* context);
using NotifyFn = void (*)(int64_t model_id, int code, void* context);

// Position p at slot p; one destructor slot.
struct Table {
  void* (*Destroy)(Self, unsigned flags);
  // The order of the members is the contract: one inserted or moved here shifts the members after
  // it to foreign slots. The size assertion below notices a changed count but not a swap;
  // ShippedTable finds that at run time.
  bool (*OpenModel)(Self);
  bool (*CloseModel)(Self);
  bool (*GetModelInfo)(Self, char* info);
  bool (*GetModelType)(Self, int* type);
  bool (*GetChannelTypeIdCount)(Self, int* count);
  bool (*GetChannelTypeIds)(Self, char* ids, int count);
  bool (*GetChannelTypeInfoCount)(Self, int* count);
  bool (*GetChannelTypeInfos)(Self, char* infos, int count);
  bool (*GetChannelTypeTagCount)(Self, const char* type, int* count);
  bool (*GetChannelTypeTags)(Self, const char* type, char* tags, int count);
  bool (*GetModelId)(Self, int64_t* id);
  bool (*SetModelId)(Self, int64_t id);
  bool (*GetModelFlag)(Self, bool* flag);
  bool (*StartModel)(Self, bool wait);
  bool (*StopModel)(Self, bool wait);
  bool (*GetModelState)(Self, int* state);
  bool (*GetChildChannelCount)(Self, int64_t parent, int* count);
  bool (*FindChildChannel)(Self, int64_t parent, int64_t id, unsigned* index);
  bool (*GetChildChannelId)(Self, int64_t parent, unsigned index, int64_t* id);
  bool (*SetChildChannelId)(Self, int64_t parent, unsigned index, int64_t id);
  bool (*GetChannelType)(Self, int64_t id, char* type);
  bool (*SetChannelType)(Self, int64_t id, const char* type);
  bool (*GetChannelEnabled)(Self, int64_t id, bool* enabled);
  bool (*SetChannelEnabled)(Self, int64_t id, bool enabled);
  bool (*CheckChannelTypeLimit)(Self, unsigned requested, const char* type);
  bool (*AddChannel)(Self, int64_t parent, int64_t id, const char* type);
  bool (*RemoveChannel)(Self, int64_t parent, int64_t id);
  // The model hands out its own block through records. The matching Free call takes the address of
  // the pointer, so that it can also set the pointer to null.
  bool (*GetModelPropertyInfos)(Self, char** records, int* count);
  bool (*FreeModelPropertyInfos)(Self, char** records, int count);
  bool (*GetChannelPropertyInfos)(Self, char** records, int* count);
  bool (*FreeChannelPropertyInfos)(Self, char** records, int count);
  bool (*GetModelSettingCount)(Self, int* count);
  bool (*GetModelSettings)(Self, char* values, int count);
  bool (*SetModelSettings)(Self, const char* values, int count);
  bool (*GetChannelSettingCount)(Self, int64_t id, int* count);
  bool (*GetChannelSettings)(Self, int64_t id, char* values, int count);
  bool (*SetChannelSettings)(Self, int64_t id, const char* values, int count);
  bool (*GetMetadataSchemas)(Self, char** schemas, int* count);
  bool (*FreeMetadataSchemas)(Self, char** schemas, int count);
  bool (*SetMetadataCallback)(Self, MetadataFn fn, void* context);
  bool (*SetNotifyCallback)(Self, NotifyFn fn, void* context);
  bool (*GetLastErrorText)(Self, char* text);
  bool (*GetGenericChannelTypeId)(Self, char* text);
  bool (*GetGenericChannelTypeName)(Self, char* text);
  bool (*GetNotifyCodeCount)(Self, const char* id, int* count);
  bool (*GetNotifyCodes)(Self, const char* id, int* codes, int count);
  // Sits at position 47, far from its getter at 13; grouping the two here would move the slots
  // between them.
  bool (*SetModelFlag)(Self, bool flag);
};
// One destructor and 47 operations, each an 8-byte pointer: 384 bytes.
static_assert(sizeof(Table) == x64::kTablePositions * 8, "48 slots");

// The first word of a model is the address of its table, hence the two dereferences. The model
// must not be null; Run checks both of its models before it comes here.
const Table& TableOf(Self model) { return **static_cast<Table**>(model); }

}  // namespace

extern "C" {
__declspec(dllimport) Self CreatePluginModel();
__declspec(dllimport) bool ReleasePluginModel(Self model);
// No dllimport on these three: the probe is linked into this program. ProbeLast tells the position
// of the operation that last ran, ProbeDestroyed whether the destructor did.
Self MakeProbe();
int ProbeLast(Self probe);
bool ProbeDestroyed();
}

namespace {

// Writes "x64_host.cc:LINE: failed: CHECK" on standard error; returns 1.
unsigned Fail(unsigned line, const char* check) {
  // The prefix takes at most 12 + 10 + 10 characters, and the check's text stops at 510, so the
  // newline still fits. A longer check is cut off.
  char text[512];
  int n = 0;
  for (const char* p = "x64_host.cc:"; *p != '\0'; ++p) text[n++] = *p;
  // Ten digits hold the largest 32-bit number, 4294967295.
  char digits[10];
  int d = 0;
  // Digits come lowest first and are copied out backwards: 917 is stored as 7, 1, 9. The do loop
  // gives 0 its one digit as well.
  do {
    digits[d++] = static_cast<char>('0' + line % 10);
    line /= 10;
  } while (line != 0);
  while (d > 0) text[n++] = digits[--d];
  for (const char* p = ": failed: "; *p != '\0'; ++p) text[n++] = *p;
  for (const char* p = check; *p != '\0' && n < 510; ++p) text[n++] = *p;
  text[n++] = '\n';
  unsigned long written = 0;
  // Win32 names the standard error handle by -12 converted to an unsigned 32-bit number.
  constexpr unsigned long kStdError = static_cast<unsigned long>(-12);
  WriteFile(GetStdHandle(kStdError), text, static_cast<unsigned long>(n),
            &written, nullptr);
  return 1;
}

// Leaves the calling function at the first failure, so it fits functions that return unsigned with
// 0 for success. Later checks may therefore rely on earlier ones, such as a pointer found not to
// be null.
#define CHECK(cond) \
  if (!(cond)) return Fail(__LINE__, #cond)

// Both 32-bit halves are in use and differ, so an id cut to 32 bits on its way would not compare
// equal.
constexpr int64_t kModelId = 0x0123456789ABCDEF;
constexpr int64_t kChannel = 101;  // 0x65, the id of the diagnostic line
// Cut to 32 bits this would be -102, and kMovedChannel below would be 102, so a lost upper half
// shows.
constexpr int64_t kWideChannel = -0x10000000000LL - 102;  // high bits set
constexpr int64_t kMovedChannel = 0x20000000066LL;
constexpr char kPlate[] = "ID_VED_URI_CH_PLATE";

// Byte loops: no C library, and nothing the compiler turns into one.
void Fill(char* p, int n, char c) {
  // The volatile pointer keeps the compiler from replacing the loop with a call to memset, which
  // no C runtime is there to supply.
  for (volatile char* q = p; n > 0; --n) *q++ = c;
}

// Runs until both texts have ended. For "1" and "10" the second round compares the terminator with
// '0' and returns false, before anything past the shorter text is read.
bool SameText(const char* a, const char* b) {
  for (; *a != '\0' || *b != '\0'; ++a, ++b) {
    if (*a != *b) return false;
  }
  return true;
}

// Copies the terminator too and checks no bound: the field at the target must have room for both.
void CopyText(char* to, const char* from) {
  while ((*to++ = *from++) != '\0') {
  }
}

// Little-endian fields at a byte offset, as the records hold them.
int64_t Int(const char* record, int at, int size) {
  // Built byte by byte from the highest down, so the field may lie at an unaligned offset. The
  // bytes 58 1B followed by zeros give 0x1B, then 0x1B58, which is 7000.
  uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    // Without the cast a signed char of 0x80 or more would be sign-extended and set all the bits
    // above it.
    value = value << 8 | static_cast<unsigned char>(record[at + i]);
  }
  // A 4-byte field is signed: FF FF FF FF must come out as -1, not as 4294967295.
  return size == 4 ? static_cast<int32_t>(value) : static_cast<int64_t>(value);
}

const char* Pointer(const char* record, int at) {
  return reinterpret_cast<const char*>(Int(record, at, 8));
}

// Clears the whole record first, so no stale bytes follow the two texts. The name must end before
// kValueAt, or the value would overwrite its terminator.
void Setting(char* record, const char* name, const char* value) {
  Fill(record, x64::kValueSize, 0);
  CopyText(record, name);
  CopyText(record + x64::kValueAt, value);
}

void OnMetadata(int64_t, int64_t, const char*, int, void*) {}
void OnNotify(int64_t, int, void*) {}
// Its address serves as the context pointer; the value is not read.
int callback_context;

// Run calls this on the first model and, once that one is destroyed, on the second, which shows
// that the two do not depend on each other. So nothing here may rely on what another step has set.
unsigned Identity(Self model, const Table& t) {
  char info[x64::kModelInfoSize + 8];
  // The 8 bytes beyond the record keep their 'x' unless the model writes too far; the first of
  // them is checked below.
  Fill(info, sizeof(info), 'x');
  CHECK(t.GetModelInfo(model, info));
  CHECK(SameText(info, "ID_VED_URI"));
  CHECK(SameText(info + x64::kModelVersionAt, "2.3.1.0"));
  CHECK(info[x64::kModelInfoSize] == 'x');
  int n = 0;
  CHECK(t.GetModelType(model, &n) && n == 4);
  CHECK(t.GetChannelTypeIdCount(model, &n) && n == 1);
  char ids[65];
  CHECK(t.GetChannelTypeIds(model, ids, 1) && SameText(ids, kPlate));
  CHECK(t.GetChannelTypeInfoCount(model, &n) && n == 1);
  char type[x64::kChannelTypeInfoSize + 8];
  Fill(type, sizeof(type), 'x');
  CHECK(t.GetChannelTypeInfos(model, type, 1) && SameText(type, kPlate));
  // Channels tries the same limit: 16 is accepted there and 17 refused.
  CHECK(Int(type, x64::kChannelTypeLimitAt, 4) == 16);
  CHECK(Int(type, x64::kChannelTypeOptionAt, 4) == 1);
  CHECK(type[x64::kChannelTypeInfoSize] == 'x');
  CHECK(t.GetChannelTypeTagCount(model, kPlate, &n) && n == 0);
  // A request for zero tags must succeed as well.
  CHECK(t.GetChannelTypeTags(model, kPlate, ids, 0));
  char text[257];
  CHECK(t.GetGenericChannelTypeId(model, text));
  CHECK(SameText(text, "VEXO_LPR_Generic"));
  CHECK(t.GetGenericChannelTypeName(model, text));
  CHECK(SameText(text, "Generic LPR channel"));
  int codes[2] = {0, 0};
  CHECK(t.GetNotifyCodeCount(model, "ID_VED_URI", &n) && n == 2);
  CHECK(t.GetNotifyCodes(model, "ID_VED_URI", codes, 2));
  CHECK(codes[0] == 3600 && codes[1] == 3601);
  return 0;
}

// Must run before Channels, which names kModelId as the parent of its channels.
unsigned IdAndFlag(Self model, const Table& t) {
  int64_t id = 0;
  CHECK(t.SetModelId(model, kModelId));
  CHECK(t.GetModelId(model, &id) && id == kModelId);
  // Starts as the opposite of the expected answer, so a call that returns true without writing the
  // flag fails. The second read works the same way, from false to true.
  bool flag = true;
  CHECK(t.GetModelFlag(model, &flag) && !flag);
  CHECK(t.SetModelFlag(model, true));
  CHECK(t.GetModelFlag(model, &flag) && flag);
  return 0;
}

unsigned Channels(Self model, const Table& t) {
  // The second add of one id is refused quietly, with its diagnostic line.
  CHECK(t.AddChannel(model, kModelId, kChannel, kPlate));
  // Returns true although nothing is added: three adds leave the count at 2.
  CHECK(t.AddChannel(model, kModelId, kChannel, kPlate));
  CHECK(t.AddChannel(model, kModelId, kWideChannel, kPlate));
  int n = 0;
  CHECK(t.GetChildChannelCount(model, kModelId, &n) && n == 2);
  // 9 is no index in use, so the 1 must come from the call. Indexes follow the order of adding,
  // from 0.
  unsigned index = 9;
  CHECK(t.FindChildChannel(model, kModelId, kWideChannel, &index));
  CHECK(index == 1);
  int64_t id = 0;
  CHECK(t.GetChildChannelId(model, kModelId, 1, &id) && id == kWideChannel);
  // Renames the channel at index 1 in place. From here on it is reached by kMovedChannel, which
  // the calls below use.
  CHECK(t.SetChildChannelId(model, kModelId, 1, kMovedChannel));
  CHECK(t.GetChildChannelId(model, kModelId, 1, &id) && id == kMovedChannel);
  char type[65];
  CHECK(t.GetChannelType(model, kMovedChannel, type) && SameText(type, kPlate));
  CHECK(t.SetChannelType(model, kMovedChannel, kPlate));
  bool enabled = false;
  CHECK(t.SetChannelEnabled(model, kMovedChannel, true));
  CHECK(t.GetChannelEnabled(model, kMovedChannel, &enabled) && enabled);
  // Two channels of this type exist and 16 still passes, so the request is taken as a total, not
  // as an addition to those present.
  CHECK(t.CheckChannelTypeLimit(model, 16, kPlate));
  CHECK(!t.CheckChannelTypeLimit(model, 17, kPlate));
  CHECK(t.RemoveChannel(model, kModelId, kMovedChannel));
  CHECK(t.GetChildChannelCount(model, kModelId, &n) && n == 1);
  char value[x64::kValueSize];
  char back[x64::kValueSize];
  Setting(value, "VedUriEditGlobalID", "1");
  // Cleared so that the texts compared below can come only from the model.
  Fill(back, sizeof(back), 0);
  CHECK(t.GetChannelSettingCount(model, kChannel, &n) && n == 1);
  CHECK(t.SetChannelSettings(model, kChannel, value, 1));
  CHECK(t.GetChannelSettings(model, kChannel, back, 1));
  CHECK(SameText(back, "VedUriEditGlobalID"));
  CHECK(SameText(back + x64::kValueAt, "1"));
  return 0;
}

// Each block the model hands out goes back through its own Free call with the count it came with.
// That call must null the pointer, and records is then used for the next block.
unsigned Descriptions(Self model, const Table& t) {
  char* records = nullptr;
  int n = 0;
  CHECK(t.GetModelPropertyInfos(model, &records, &n));
  CHECK(n == 2 && records != nullptr);
  const char* ip = records;
  const char* port = records + x64::kPropDescSize;
  CHECK(SameText(ip, "ModelLPRServerIP"));
  CHECK(SameText(port, "ModelLPRServerPort"));
  // The details behind the two kinds differ in layout: the address has its text at an offset, the
  // port an 8-byte number at the start.
  CHECK(Int(ip, x64::kPropKindAt, 4) != Int(port, x64::kPropKindAt, 4));
  const char* details = Pointer(ip, x64::kPropDetailsAt);
  CHECK(details != nullptr);
  CHECK(SameText(details + x64::kLineEditTextAt, "127.0.0.1"));
  details = Pointer(port, x64::kPropDetailsAt);
  CHECK(details != nullptr && Int(details, 0, 8) == 7000);
  CHECK(t.FreeModelPropertyInfos(model, &records, n) && records == nullptr);

  CHECK(t.GetChannelPropertyInfos(model, &records, &n));
  CHECK(n == 1 && records != nullptr);
  CHECK(SameText(records, kPlate));
  CHECK(Int(records, x64::kChannelDescCountAt, 4) == 1);
  const char* list = Pointer(records, x64::kChannelDescListAt);
  CHECK(list != nullptr && SameText(list, "VedUriEditGlobalID"));
  CHECK(t.FreeChannelPropertyInfos(model, &records, n) && records == nullptr);

  CHECK(t.GetMetadataSchemas(model, &records, &n) && n == 1);
  CHECK(records != nullptr && SameText(records, kPlate));
  CHECK(Int(records, x64::kSchemaNumber2At, 4) == 10);
  CHECK(Int(records, x64::kSchemaEntryCountAt, 4) == 0);
  // An empty list is a zero count together with a null pointer.
  CHECK(Pointer(records, x64::kSchemaEntriesAt) == nullptr);
  CHECK(Int(records, x64::kSchemaFieldCountAt, 4) == 0);
  CHECK(Pointer(records, x64::kSchemaFieldsAt) == nullptr);
  CHECK(t.FreeMetadataSchemas(model, &records, n) && records == nullptr);
  return 0;
}

// Port 1 of loopback, where nobody listens: the start is refused.
unsigned Lifecycle(Self model, const Table& t) {
  char values[2 * x64::kValueSize];
  int n = 0;
  // The defaults have to be read before SetModelSettings below replaces them.
  CHECK(t.GetModelSettingCount(model, &n) && n == 2);
  CHECK(t.GetModelSettings(model, values, 2));
  CHECK(SameText(values + x64::kValueAt, "127.0.0.1"));
  CHECK(SameText(values + x64::kValueSize + x64::kValueAt, "7000"));
  Setting(values, "ModelLPRServerIP", "127.0.0.1");
  Setting(values + x64::kValueSize, "ModelLPRServerPort", "1");
  CHECK(t.SetModelSettings(model, values, 2));
  CHECK(t.SetMetadataCallback(model, OnMetadata, &callback_context));
  CHECK(t.SetNotifyCallback(model, OnNotify, &callback_context));
  CHECK(t.OpenModel(model));
  CHECK(!t.StartModel(model, true));
  char text[257];
  // Read directly after the refused start, whose reason it must give.
  CHECK(t.GetLastErrorText(model, text));
  CHECK(SameText(text, "Failed to connect to target VED URI."));
  // Stopping must succeed even after a start that failed, and leave the state at 0.
  CHECK(t.StopModel(model, true));
  int state = -1;
  CHECK(t.GetModelState(model, &state) && state == 0);
  CHECK(t.CloseModel(model));
  return 0;
}

// The shipped header's model answers each slot with its own position, in
// order, each once; slot 0 with bit 0 clear destroys it and frees nothing.
unsigned ShippedTable() {
  Self probe = MakeProbe();
  const Table& t = TableOf(probe);
  char buffer[x64::kModelInfoSize];
  char* records = nullptr;
  int n = 0;
  bool flag = false;
  int64_t id = 0;
  unsigned index = 0;
  int answered = 0;
// The && order matters: the call runs first, then ProbeLast tells which operation it reached, then
// the counter moves. With answered at 7, AT(8, ...) raises it to 8; a line left out or doubled
// makes the next comparison fail.
#define AT(position, call) \
  CHECK((call) && ProbeLast(probe) == position && ++answered == position)
  AT(1, t.OpenModel(probe));
  AT(2, t.CloseModel(probe));
  AT(3, t.GetModelInfo(probe, buffer));
  AT(4, t.GetModelType(probe, &n));
  AT(5, t.GetChannelTypeIdCount(probe, &n));
  AT(6, t.GetChannelTypeIds(probe, buffer, 1));
  AT(7, t.GetChannelTypeInfoCount(probe, &n));
  AT(8, t.GetChannelTypeInfos(probe, buffer, 1));
  AT(9, t.GetChannelTypeTagCount(probe, kPlate, &n));
  AT(10, t.GetChannelTypeTags(probe, kPlate, buffer, 1));
  AT(11, t.GetModelId(probe, &id));
  AT(12, t.SetModelId(probe, kModelId));
  AT(13, t.GetModelFlag(probe, &flag));
  AT(14, t.StartModel(probe, true));
  AT(15, t.StopModel(probe, true));
  AT(16, t.GetModelState(probe, &n));
  AT(17, t.GetChildChannelCount(probe, kModelId, &n));
  AT(18, t.FindChildChannel(probe, kModelId, kChannel, &index));
  AT(19, t.GetChildChannelId(probe, kModelId, 0, &id));
  AT(20, t.SetChildChannelId(probe, kModelId, 7, kModelId));
  AT(21, t.GetChannelType(probe, kChannel, buffer));
  AT(22, t.SetChannelType(probe, kChannel, kPlate));
  AT(23, t.GetChannelEnabled(probe, kChannel, &flag));
  AT(24, t.SetChannelEnabled(probe, kModelId, true));
  AT(25, t.CheckChannelTypeLimit(probe, 1, kPlate));
  AT(26, t.AddChannel(probe, kModelId, -kModelId, kPlate));
  AT(27, t.RemoveChannel(probe, kModelId, kChannel));
  AT(28, t.GetModelPropertyInfos(probe, &records, &n));
  AT(29, t.FreeModelPropertyInfos(probe, &records, n));
  AT(30, t.GetChannelPropertyInfos(probe, &records, &n));
  AT(31, t.FreeChannelPropertyInfos(probe, &records, n));
  AT(32, t.GetModelSettingCount(probe, &n));
  AT(33, t.GetModelSettings(probe, buffer, 1));
  AT(34, t.SetModelSettings(probe, buffer, 1));
  AT(35, t.GetChannelSettingCount(probe, kChannel, &n));
  AT(36, t.GetChannelSettings(probe, kChannel, buffer, 1));
  AT(37, t.SetChannelSettings(probe, kChannel, buffer, 1));
  AT(38, t.GetMetadataSchemas(probe, &records, &n));
  AT(39, t.FreeMetadataSchemas(probe, &records, n));
  AT(40, t.SetMetadataCallback(probe, OnMetadata, &callback_context));
  AT(41, t.SetNotifyCallback(probe, OnNotify, &callback_context));
  AT(42, t.GetLastErrorText(probe, buffer));
  AT(43, t.GetGenericChannelTypeId(probe, buffer));
  AT(44, t.GetGenericChannelTypeName(probe, buffer));
  AT(45, t.GetNotifyCodeCount(probe, "ID_VED_URI", &n));
  AT(46, t.GetNotifyCodes(probe, "ID_VED_URI", &n, 1));
  AT(47, t.SetModelFlag(probe, true));
#undef AT
  // 47 operations answered; the destructor, the remaining slot, is called next.
  CHECK(answered == x64::kTablePositions - 1);
  CHECK(t.Destroy(probe, 0u) == probe && ProbeDestroyed());
  return 0;
}

unsigned Run() {
  Self model = CreatePluginModel();
  Self other = CreatePluginModel();
  CHECK(model != nullptr && other != nullptr && model != other);
  const Table& t = TableOf(model);
  // The order counts: IdAndFlag sets the id that Channels uses, and Lifecycle comes last because
  // it closes the model.
  unsigned (*const steps[])(Self, const Table&) = {
      Identity, IdAndFlag, Channels, Descriptions, Lifecycle};
  for (unsigned (*step)(Self, const Table&) : steps) {
    const unsigned failed = step(model, t);
    if (failed != 0) return failed;
  }
  // Slot 0 with bit 0 set destroys and frees; the other goes back by export.
  CHECK(t.Destroy(model, 1u) == model);
  const unsigned other_failed = Identity(other, TableOf(other));
  if (other_failed != 0) return other_failed;
  CHECK(ReleasePluginModel(other));
  // Releasing null must be answered with false.
  CHECK(!ReleasePluginModel(nullptr));
  return ShippedTable();
}

}  // namespace

// The program's entry point in place of main. No startup code runs before it, so globals here must
// need no constructor, and the process ends through ExitProcess, not by a return.
extern "C" void HostEntry() { ExitProcess(Run()); }
