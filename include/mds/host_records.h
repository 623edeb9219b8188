// The fixed-layout records that cross the host boundary. They are the host's
// wire format: packed, with the offsets of a host whose pointers are 4 bytes
// wide. On a 64-bit build each pointer takes 8 bytes at the same offset and
// every field after it moves by 4.
#ifndef MDS_HOST_RECORDS_H_
#define MDS_HOST_RECORDS_H_

#include <cstddef>
#include <cstdint>

// The kind of a described property: selects the record behind its details.
enum PropertyKind : int32_t {
  kCheckBox = 0,
  kLineEdit = 1,
  kComboBox = 2,
  kSlider = 3,
  kRadio = 4,
  kSpinBox = 5,
  kTextEdit = 6,
};

#pragma pack(push, 1)

// Holds char arrays only, so the size is their plain sum, 6 * 65 + 33 + 2 * 257 = 937, and the
// layout is the same for both pointer widths.
struct ModelInfo {
  char id[65];
  char version[33];
  char name[65];
  char description[257];
  char text1[65];
  char text2[65];
  char text3[65];
  char text4[65];
  char longText[257];
};

struct ChannelTypeInfo {
  char id[65];
  char name[65];
  char description[257];
  // The arrays end at 65 + 65 + 257 = 387; this byte puts limit at 388. Under pack(1) the compiler
  // adds no padding, so it has to be spelled out.
  char pad;
  int32_t limit;
  int32_t option;
};

struct SchemaEntryRecord {
  int32_t code1;
  int32_t code2;
  char text1[65];
  char text2[65];
  // Rounds 8 + 65 + 65 = 138 up to 140, so that in an array the integers of each element stay at
  // multiples of 4 from its start.
  char pad[2];
};

struct SchemaFieldRecord {
  char text1[65];
  char text2[65];
  char text3[65];
  // Three arrays of 65 end at 195; this byte puts number at 196 and makes the record 200 bytes.
  char pad;
  int32_t number;
};

// Each count stands directly before the pointer to its array. The model allocates these records in
// GetMetadataSchemas and takes them back in FreeMetadataSchemas.
struct MetadataSchema {
  char typeId[65];
  char pad[3];
  int32_t number1;
  int32_t number2;
  int32_t entryCount;
  SchemaEntryRecord* entries;  // null when entryCount is 0
  int32_t fieldCount;
  // At offset 88 with 4-byte pointers and 92 with 8-byte ones. The latter is no multiple of 8, so
  // the field may be unaligned in memory and should be accessed through the packed record.
  SchemaFieldRecord* fields;  // null when fieldCount is 0
};

struct PropertyDescriptionRecord {
  char name[65];
  char label[65];
  uint8_t flag;
  // Fills offset 131 after flag at 130, which puts kind at 132 and details at 136.
  char pad;
  int32_t kind;   // PropertyKind code, selects the type behind details
  // The pointer carries no type of its own, so kind and the record behind it must be set together;
  // a mismatch makes the reader apply the wrong layout.
  void* details;  // one of the *Details records below
};

struct CheckBoxDetails {
  uint8_t checked;
};

struct LineEditDetails {
  int32_t maxLength;
  int32_t extraA;
  char text[257];
  // Brings 4 + 4 + 257 = 265 up to 268, the offset of digitsOnly.
  char pad[3];
  int32_t digitsOnly;
  int32_t extraB;
};

// Has no tail padding, so elements follow each other every 322 bytes: in the array behind
// ChoiceDetails::items, element 2 starts at byte 644.
struct ChoiceItemRecord {
  char text[257];  // what the host shows
  char value[65];  // what the property stores
};

// Here the pointer comes before its count, unlike in MetadataSchema: items stays at 260, while
// itemCount moves from 264 to 268 when pointers are 8 bytes wide.
struct ChoiceDetails {
  char currentValue[257];
  char pad[3];
  ChoiceItemRecord* items;
  int32_t itemCount;
};

// The maximum comes before the minimum. All fields have the same type, so swapping two of the
// first four would change neither the size nor the offset of extra, and the assertions below would
// still pass.
struct SliderDetails {
  int64_t value;
  int64_t maximum;
  int64_t minimum;
  int64_t step;
  int64_t extra;
};

struct SpinBoxDetails {
  int64_t value;
  int64_t maximum;
  int64_t minimum;
  int64_t step;
};

struct TextEditDetails {
  int32_t maxLength;
  char text[257];
  // Rounds 4 + 257 = 261 up to 264.
  char pad[3];
};

struct ChannelTypeDescriptionRecord {
  char id[65];
  // Puts the pointer at 68; the count after it is at 72, or at 76 with 8-byte pointers.
  char pad[3];
  PropertyDescriptionRecord* descriptions;
  int32_t descriptionCount;
};

// As large as ChoiceItemRecord, 322 bytes, but with the short array first, so one cannot stand in
// for the other.
struct PropertyValueRecord {
  char name[65];
  char value[257];
};

#pragma pack(pop)

// Layout proofs for both pointer widths: a host reads these bytes blindly.
namespace mds_layout {
// 0 with 4-byte pointers and 4 with 8-byte ones. An expected offset adds it once for each pointer
// that lies before the field, and an expected size once for each pointer in the record.
constexpr std::size_t kPtrGrowth = sizeof(void*) - 4;
}  // namespace mds_layout

static_assert(sizeof(ModelInfo) == 937, "ModelInfo layout");
static_assert(offsetof(ModelInfo, version) == 65, "ModelInfo layout");
static_assert(offsetof(ModelInfo, description) == 163, "ModelInfo layout");
static_assert(offsetof(ModelInfo, text1) == 420, "ModelInfo layout");
static_assert(offsetof(ModelInfo, longText) == 680, "ModelInfo layout");

static_assert(sizeof(ChannelTypeInfo) == 396, "ChannelTypeInfo layout");
static_assert(offsetof(ChannelTypeInfo, description) == 130, "ChannelTypeInfo");
static_assert(offsetof(ChannelTypeInfo, limit) == 388, "ChannelTypeInfo");
static_assert(offsetof(ChannelTypeInfo, option) == 392, "ChannelTypeInfo");

static_assert(sizeof(SchemaEntryRecord) == 140, "SchemaEntryRecord layout");
static_assert(offsetof(SchemaEntryRecord, text1) == 8, "SchemaEntryRecord");
static_assert(offsetof(SchemaEntryRecord, text2) == 73, "SchemaEntryRecord");
static_assert(sizeof(SchemaFieldRecord) == 200, "SchemaFieldRecord layout");
static_assert(offsetof(SchemaFieldRecord, text3) == 130, "SchemaFieldRecord");
static_assert(offsetof(SchemaFieldRecord, number) == 196, "SchemaFieldRecord");

// 68 bytes of text and padding, four integers and two pointers: 92 bytes with 4-byte pointers, 100
// with 8-byte ones.
static_assert(sizeof(MetadataSchema) == 92 + 2 * mds_layout::kPtrGrowth,
              "MetadataSchema layout");
static_assert(offsetof(MetadataSchema, number1) == 68, "MetadataSchema");
static_assert(offsetof(MetadataSchema, entryCount) == 76, "MetadataSchema");
static_assert(offsetof(MetadataSchema, entries) == 80, "MetadataSchema");
static_assert(offsetof(MetadataSchema, fieldCount) ==
                  84 + mds_layout::kPtrGrowth,
              "MetadataSchema");
static_assert(offsetof(MetadataSchema, fields) == 88 + mds_layout::kPtrGrowth,
              "MetadataSchema");

static_assert(sizeof(PropertyDescriptionRecord) == 140 + mds_layout::kPtrGrowth,
              "PropertyDescriptionRecord layout");
static_assert(offsetof(PropertyDescriptionRecord, label) == 65, "PropDesc");
static_assert(offsetof(PropertyDescriptionRecord, flag) == 130, "PropDesc");
static_assert(offsetof(PropertyDescriptionRecord, kind) == 132, "PropDesc");
static_assert(offsetof(PropertyDescriptionRecord, details) == 136, "PropDesc");

static_assert(sizeof(CheckBoxDetails) == 1, "CheckBoxDetails layout");
static_assert(sizeof(LineEditDetails) == 276, "LineEditDetails layout");
static_assert(offsetof(LineEditDetails, text) == 8, "LineEditDetails");
static_assert(offsetof(LineEditDetails, digitsOnly) == 268, "LineEditDetails");
static_assert(offsetof(LineEditDetails, extraB) == 272, "LineEditDetails");
static_assert(sizeof(ChoiceItemRecord) == 322, "ChoiceItemRecord layout");
static_assert(offsetof(ChoiceItemRecord, value) == 257, "ChoiceItemRecord");
static_assert(sizeof(ChoiceDetails) == 268 + mds_layout::kPtrGrowth,
              "ChoiceDetails layout");
static_assert(offsetof(ChoiceDetails, items) == 260, "ChoiceDetails");
static_assert(offsetof(ChoiceDetails, itemCount) ==
                  264 + mds_layout::kPtrGrowth,
              "ChoiceDetails");
static_assert(sizeof(SliderDetails) == 40, "SliderDetails layout");
static_assert(offsetof(SliderDetails, extra) == 32, "SliderDetails");
static_assert(sizeof(SpinBoxDetails) == 32, "SpinBoxDetails layout");
static_assert(offsetof(SpinBoxDetails, step) == 24, "SpinBoxDetails");
static_assert(sizeof(TextEditDetails) == 264, "TextEditDetails layout");
static_assert(offsetof(TextEditDetails, text) == 4, "TextEditDetails");

static_assert(sizeof(ChannelTypeDescriptionRecord) ==
                  76 + mds_layout::kPtrGrowth,
              "ChannelTypeDescriptionRecord layout");
static_assert(offsetof(ChannelTypeDescriptionRecord, descriptions) == 68,
              "ChannelTypeDescriptionRecord");
static_assert(offsetof(ChannelTypeDescriptionRecord, descriptionCount) ==
                  72 + mds_layout::kPtrGrowth,
              "ChannelTypeDescriptionRecord");

static_assert(sizeof(PropertyValueRecord) == 322, "PropertyValueRecord layout");
static_assert(offsetof(PropertyValueRecord, value) == 65,
              "PropertyValueRecord");

#endif  // MDS_HOST_RECORDS_H_
