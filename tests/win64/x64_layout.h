// The records as a Microsoft x64 compiler lays out the host's packed records:
// 8-byte pointers, every field after a pointer 4 bytes later than for x86.
// The host's own numbers, written down apart from the shipped header, which
// x64_probe.cc proves against them.
#pragma once

namespace x64 {

constexpr int kModelInfoSize = 937;
constexpr int kModelVersionAt = 65;
constexpr int kChannelTypeInfoSize = 396;
constexpr int kChannelTypeLimitAt = 388;
constexpr int kChannelTypeOptionAt = 392;
constexpr int kPropDescSize = 144;
constexpr int kPropKindAt = 132;
constexpr int kPropDetailsAt = 136;
constexpr int kLineEditSize = 276;
constexpr int kLineEditTextAt = 8;
constexpr int kSpinBoxSize = 32;
constexpr int kChannelDescSize = 80;
constexpr int kChannelDescListAt = 68;
constexpr int kChannelDescCountAt = 76;
constexpr int kValueSize = 322;
constexpr int kValueAt = 65;
constexpr int kSchemaSize = 100;
constexpr int kSchemaNumber2At = 72;
constexpr int kSchemaEntryCountAt = 76;
constexpr int kSchemaEntriesAt = 80;
constexpr int kSchemaFieldCountAt = 88;
constexpr int kSchemaFieldsAt = 92;
constexpr int kChoiceSize = 272;
constexpr int kChoiceCountAt = 268;
constexpr int kTablePositions = 48;

}  // namespace x64
