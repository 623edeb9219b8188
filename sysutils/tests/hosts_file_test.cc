/*
 * Checks the hosts lookup in three layers: parsing one address, searching text held in memory, and
 * searching a file on disk. Each test walks a table in which a null address means the call must
 * return false. The output string starts as "unchanged", so a failed call that writes to it is
 * caught.
 */
#include "sysutils/hosts_file.h"

#include <cstdio>
#include <string>

#include "gtest/gtest.h"

namespace SysUtils {
namespace {

// Leading zeros are read as decimal, not octal: "010" gives 10. Four digits are too many, so
// "0001" fails although its value is 1.
TEST(HostsFileTest, ParsesOnlyDottedIPv4) {
  const struct {
    const char* text;
    const char* plain;  // null: not numeric
  } kCases[] = {
      {"10.0.0.1", "10.0.0.1"},  {"010.000.0.255", "10.0.0.255"},
      {"0.0.0.0", "0.0.0.0"},    {"256.0.0.1", nullptr},
      {"1.2.3", nullptr},        {"1.2.3.4.5", nullptr},
      {"1..2.3", nullptr},       {"1.2.3.4 ", nullptr},
      {"0001.2.3.4", nullptr},   {"plates.example", nullptr},
      {"::1", nullptr},          {"", nullptr},
  };
  for (const auto& c : kCases) {
    std::string plain = "unchanged";
    EXPECT_EQ(ParseIPv4(c.text, &plain), c.plain != nullptr) << c.text;
    EXPECT_EQ(plain, c.plain != nullptr ? c.plain : "unchanged") << c.text;
  }
}

TEST(HostsFileTest, FindsTheFirstIPv4LineNamingTheHost) {
  const std::string kHosts =
      "# plates 10.0.0.9\n"
      "::1 ip6-plates plates\n"
      "10.0.0.1\tcams.example   cams # plates\n"
      "10.0.0.2 Plates.Example plates\r\n"
      "10.0.0.3 plates\n";
  const struct {
    const char* host;
    const char* address;  // null: not in the file
  } kCases[] = {
      {"plates", "10.0.0.2"},        {"PLATES.example", "10.0.0.2"},
      {"cams", "10.0.0.1"},          {"ip6-plates", nullptr},
      {"10.0.0.9", nullptr},         {"plate", nullptr},
  };
  for (const auto& c : kCases) {
    std::string address = "unchanged";
    EXPECT_EQ(FindInHostsText(kHosts, c.host, &address), c.address != nullptr)
        << c.host;
    EXPECT_EQ(address, c.address != nullptr ? c.address : "unchanged")
        << c.host;
  }
}

// The file is read in pieces: a line longer than one, and a last line
// without its newline, are still whole lines.
TEST(HostsFileTest, ReadsLongLinesAndTheLastLineOfAFile) {
  // "far" comes after the 600-letter alias, so it is found only if the line's pieces are taken
  // together; "aaaa" must not match a part of that alias.
  const std::string kLongAliases(600, 'a');
  const char kPath[] = "hosts_file_test_hosts";
  FILE* hosts = std::fopen(kPath, "wb");
  ASSERT_NE(hosts, nullptr);
  std::fputs(("10.0.0.1 " + kLongAliases + " far\n10.0.0.2 last").c_str(),
             hosts);
  std::fclose(hosts);
  const struct {
    const char* host;
    const char* address;  // null: not in the file
  } kCases[] = {
      {"far", "10.0.0.1"},
      {"last", "10.0.0.2"},
      {"aaaa", nullptr},
  };
  for (const auto& c : kCases) {
    std::string address = "unchanged";
    EXPECT_EQ(FindInHostsFile(kPath, c.host, &address), c.address != nullptr)
        << c.host;
    EXPECT_EQ(address, c.address != nullptr ? c.address : "unchanged")
        << c.host;
  }
  std::remove(kPath);
}

}  // namespace
}  // namespace SysUtils
