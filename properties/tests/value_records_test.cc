/*
 * Tests the conversion between name/value pairs and the host's fixed-size records, first for
 * single records, then for arrays, then for whole property lists. Arrays are often filled with a
 * marker byte beforehand, so the tests can prove that records beyond the count or beyond the
 * available data stay as they were. The settings tests share a small list of a host and a port
 * property, write it out or apply records to it, and read the result back.
 */
#include "properties/value_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "properties/tests/property_fixture.h"
#include "properties/text_field.h"

namespace {

using props_test::MakeLineEdit;
using props_test::MakeNumber;
using props_test::MakeTextEdit;

using Pairs = std::vector<NameValuePair>;

// Records filled with a marker byte, to see what was written and what not.
std::vector<PropertyValueRecord> Marked(size_t n) {
  std::vector<PropertyValueRecord> records(n);
  // Filling raw bytes also covers any padding inside the record, which Untouched compares as well.
  std::memset(records.data(), '#', n * sizeof(PropertyValueRecord));
  return records;
}

// Looks at the record byte by byte, so even a single stray NUL from a write counts as a change.
bool Untouched(const PropertyValueRecord& record) {
  const char* bytes = reinterpret_cast<const char*>(&record);
  for (size_t i = 0; i < sizeof(record); ++i) {
    if (bytes[i] != '#') return false;
  }
  return true;
}

// Covers the half-open range from `from` up to `size`; with from equal to size it is true without
// reading anything.
bool NulFrom(const char* field, size_t from, size_t size) {
  for (size_t i = from; i < size; ++i) {
    if (field[i] != '\0') return false;
  }
  return true;
}

// The model's server settings, as a model declares them.
PropertyList ServerSettings() {
  // The order matters: tests expect the host in record or list position 0 and the port in position
  // 1.
  PropertyList list;
  list.push_back(
      MakeLineEdit<CPropServerHost>("ModelLPRServerIP", "127.0.0.1", 253));
  list.push_back(
      MakeNumber<CPropServerPort>("ModelLPRServerPort", 7000, 1, 65535));
  return list;
}

// Gives the current value as text, so a port of 7000 compares equal to "7000" and host and port
// can be checked alike.
std::string ValueOf(const CMetadataProperty& property) {
  NameValuePair pair;
  property.WriteCurrentValue(&pair);
  return pair.value;
}

TEST(ValueRecordTest, WritesCutAndNulPadded) {
  std::vector<PropertyValueRecord> records = Marked(2);
  WriteValueRecord({"Name", "Value"}, &records[0]);
  EXPECT_EQ(0, std::memcmp(records[0].name, "Name", 4));
  EXPECT_TRUE(NulFrom(records[0].name, 4, sizeof(records[0].name)));
  EXPECT_TRUE(NulFrom(records[0].value, 5, sizeof(records[0].value)));

  // Both texts are too long for their fields: 70 letters are cut to 64 and 300 to 256, with the
  // closing NUL at index 64 and 256.
  WriteValueRecord({std::string(70, 'n'), std::string(300, 'v')}, &records[1]);
  // Taking exactly 64 bytes makes a NUL that comes too early show up as a difference.
  EXPECT_EQ(std::string(64, 'n'), std::string(records[1].name, 64));
  EXPECT_EQ('\0', records[1].name[64]);
  EXPECT_EQ(std::string(256, 'v'), std::string(records[1].value, 256));
  EXPECT_EQ('\0', records[1].value[256]);
}

TEST(ValueRecordTest, ReadsUpToTheFirstNul) {
  PropertyValueRecord record;
  std::memset(&record, 'x', sizeof(record));
  // Copies 6 bytes, the letters behind the inner NUL and the literal's own NUL included; the
  // reader must stop at the first one and return "ab".
  std::memcpy(record.name, "ab\0cd", 6);
  std::memcpy(record.value, "v\0w", 4);
  EXPECT_EQ((NameValuePair{"ab", "v"}), ReadValueRecord(record));
}

TEST(ValueRecordTest, FieldsWithoutNulAreReadWithinTheField) {
  // Name and value hold different letters and the record after the name
  // field would show if the read ran over.
  std::vector<PropertyValueRecord> records(2);
  std::memset(records[0].name, 'n', sizeof(records[0].name));
  std::memset(records[0].value, 'v', sizeof(records[0].value));
  std::memset(&records[1], 'z', sizeof(records[1]));
  const NameValuePair pair = ReadValueRecord(records[0]);
  EXPECT_EQ(std::string(sizeof(records[0].name), 'n'), pair.name);
  EXPECT_EQ(std::string(sizeof(records[0].value), 'v'), pair.value);
}

TEST(ValueRecordTest, RoundTrip) {
  PropertyValueRecord record;
  // The blank also ends the hex escape, which would otherwise take in the 3 as another hex digit.
  const NameValuePair pair{"VedUriEditGlobalID", "\xE9 3"};
  WriteValueRecord(pair, &record);
  EXPECT_EQ(pair, ReadValueRecord(record));
}

// The third record is filled but lies beyond the count of 2, so its pair must not appear. A null
// array gives no pairs even with a positive count.
TEST(ValueRecordsTest, ReadsCountRecords) {
  std::vector<PropertyValueRecord> records(3);
  WriteValueRecord({"a", "1"}, &records[0]);
  WriteValueRecord({"b", "2"}, &records[1]);
  WriteValueRecord({"c", "3"}, &records[2]);
  EXPECT_EQ((Pairs{{"a", "1"}, {"b", "2"}}),
            ReadValueRecords(records.data(), 2));
  EXPECT_TRUE(ReadValueRecords(records.data(), 0).empty());
  EXPECT_TRUE(ReadValueRecords(records.data(), -1).empty());
  EXPECT_TRUE(ReadValueRecords(nullptr, 3).empty());
}

TEST(ValueRecordsTest, WritesAtMostCountAndAtMostThePairs) {
  const Pairs pairs = {{"a", "1"}, {"b", "2"}, {"c", "3"}};
  // The smaller of count and the three pairs wins, and a negative count writes nothing. The array
  // has 6 records, so even a run of 5 would stay inside it and be noticed.
  const struct {
    int32_t count;
    size_t written;
  } cases[] = {{0, 0}, {-4, 0}, {2, 2}, {3, 3}, {5, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    std::vector<PropertyValueRecord> records = Marked(6);
    WriteValueRecords(pairs, records.data(), c.count);
    for (size_t i = 0; i < records.size(); ++i) {
      if (i < c.written) {
        EXPECT_EQ(pairs[i], ReadValueRecord(records[i]));
      } else {
        EXPECT_TRUE(Untouched(records[i])) << i;
      }
    }
  }
}

// Room for three records but only two properties: the third record must keep its marker bytes.
TEST(WriteModelSettingsTest, NamesAndReportedValuesInOrder) {
  const PropertyList list = ServerSettings();
  std::vector<PropertyValueRecord> records = Marked(3);
  WriteModelSettings(list, records.data(), 3);
  EXPECT_EQ((NameValuePair{"ModelLPRServerIP", "127.0.0.1"}),
            ReadValueRecord(records[0]));
  EXPECT_EQ((NameValuePair{"ModelLPRServerPort", "7000"}),
            ReadValueRecord(records[1]));
  EXPECT_TRUE(Untouched(records[2]));
}

TEST(WriteModelSettingsTest, NeverPastTheGivenCount) {
  const PropertyList list = ServerSettings();
  std::vector<PropertyValueRecord> records = Marked(2);
  WriteModelSettings(list, records.data(), 1);
  EXPECT_EQ("ModelLPRServerIP", ReadValueRecord(records[0]).name);
  EXPECT_TRUE(Untouched(records[1]));

  // A count of 0 and a null array must each be a quiet no-op.
  WriteModelSettings(list, records.data(), 0);
  WriteModelSettings(list, nullptr, 2);
  EXPECT_TRUE(Untouched(records[1]));
}

// The first property may hold 1000 bytes, so its 300 are reported and only the record cuts them.
// The second holds 4 bytes with a limit of 3, so it refuses to report; its name is still written,
// and the marker bytes in its value field give way to an empty text.
TEST(WriteModelSettingsTest, LongTextsCutAndUnreportableValuesEmpty) {
  PropertyList list;
  list.push_back(
      MakeTextEdit(std::string(70, 'n'), std::string(300, 'v'), 1000));
  list.push_back(MakeLineEdit("TooLong", "abcd", 3));
  std::vector<PropertyValueRecord> records = Marked(2);
  WriteModelSettings(list, records.data(), 2);
  EXPECT_EQ((NameValuePair{std::string(64, 'n'), std::string(256, 'v')}),
            ReadValueRecord(records[0]));
  EXPECT_EQ((NameValuePair{"TooLong", ""}), ReadValueRecord(records[1]));
}

TEST(ApplyModelSettingsTest, StoresValidValuesAndReportsInvalidOnes) {
  // Rows three and four offer one good and one bad value in either order: the good host is stored
  // both times and the result is false both times, so a refusal must not end the loop. Names are
  // matched with case, and a record that matches no property does not spoil the result.
  const struct {
    Pairs pairs;
    bool result;
    const char* host;
    const char* port;
  } cases[] = {
      {{{"ModelLPRServerPort", "8080"}}, true, "127.0.0.1", "8080"},
      {{{"ModelLPRServerPort", "0"}}, false, "127.0.0.1", "7000"},
      {{{"ModelLPRServerIP", "server"}, {"ModelLPRServerPort", "x"}},
       false,
       "server",
       "7000"},
      {{{"ModelLPRServerPort", "70000"}, {"ModelLPRServerIP", "other"}},
       false,
       "other",
       "7000"},
      {{{"Unknown", "1"}}, true, "127.0.0.1", "7000"},
      {{{"modellprserverport", "80"}}, true, "127.0.0.1", "7000"},
      {{}, true, "127.0.0.1", "7000"},
  };
  for (const auto& c : cases) {
    const PropertyList list = ServerSettings();
    // One record more than needed, so that data() points to a real array even in the row without
    // pairs.
    std::vector<PropertyValueRecord> records(c.pairs.size() + 1);
    WriteValueRecords(c.pairs, records.data(),
                      static_cast<int32_t>(c.pairs.size()));
    EXPECT_EQ(c.result,
              ApplyModelSettings(list, records.data(),
                                 static_cast<int32_t>(c.pairs.size())));
    EXPECT_EQ(c.host, ValueOf(*list[0]));
    EXPECT_EQ(c.port, ValueOf(*list[1]));
  }
}

TEST(ApplyModelSettingsTest, NothingAppliedForCountZeroOrLess) {
  const PropertyList list = ServerSettings();
  std::vector<PropertyValueRecord> records(1);
  // Port 0 would be refused and give false, so a true result shows that the record was not offered
  // at all.
  WriteValueRecord({"ModelLPRServerPort", "0"}, &records[0]);
  EXPECT_TRUE(ApplyModelSettings(list, records.data(), 0));
  EXPECT_TRUE(ApplyModelSettings(list, records.data(), -1));
  EXPECT_TRUE(ApplyModelSettings(list, nullptr, 3));
  EXPECT_EQ("7000", ValueOf(*list[1]));
}

}  // namespace
