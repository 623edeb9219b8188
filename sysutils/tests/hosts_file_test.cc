#include "sysutils/hosts_file.h"

#include <cstdio>
#include <string>

#include "gtest/gtest.h"
#include "sysutils/tests/numeric_host.h"

namespace SysUtils {
namespace {

// Every numeric form the system reads, read as it reads it, and nothing it
// leaves to the resolver: each row is set beside the system's own reading.
TEST(HostsFileTest, ReadsNumbersAsTheSystemDoes) {
  const struct {
    const char* text;
    const char* address;  // null: not a number, the resolver is asked
  } kCases[] = {
      {"10.0.0.1", "10.0.0.1"},
      {"0.0.0.0", "0.0.0.0"},
      {"255.255.255.255", "255.255.255.255"},
      {"127.1", "127.0.0.1"},  // the last part fills the bytes left
      {"1.2.65535", "1.2.255.255"},
      {"1.16777215", "1.255.255.255"},
      {"2130706433", "127.0.0.1"},
      {"4294967295", "255.255.255.255"},
      {"0", "0.0.0.0"},
      {"127.0.0.010", "127.0.0.8"},  // octal after a leading 0
      {"0177.0.0.1", "127.0.0.1"},
      {"010.000.0.255", "8.0.0.255"},
      {"0000000000000000000001.2.3.4", "1.2.3.4"},
      {"0x7f.1", "127.0.0.1"},
      {"0X7F.0.0.0x1", "127.0.0.1"},
      {"0x7F000001", "127.0.0.1"},
      {"256.0.0.1", nullptr},
      {"1.2.3.256", nullptr},
      {"1.2.65536", nullptr},
      {"1.16777216", nullptr},
      {"4294967296", nullptr},
      {"0x100000000", nullptr},
      {"99999999999999999999", nullptr},
      {"08.0.0.1", nullptr},  // no octal digit
      {"0x.1", nullptr},
      {"0x", nullptr},
      {"1.2.3.4.5", nullptr},
      {"1..2.3", nullptr},
      {"1.2.3.", nullptr},
      {"127.0.0.1.", nullptr},
      {".1.2.3", nullptr},
      {"1.2.3.4 ", nullptr},
      {" 1.2.3.4", nullptr},
      {"+1.2.3.4", nullptr},
      {"-1", nullptr},
      {"1.2.3.4:7000", nullptr},
      {"lpr.123", nullptr},
      {"plates.example", nullptr},
      {"::1", nullptr},
      {"", nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    std::string ours = "unchanged";
    EXPECT_EQ(ParseIPv4(c.text, &ours), c.address != nullptr);
    EXPECT_EQ(ours, c.address != nullptr ? c.address : "unchanged");
    std::string system = "unchanged";
    EXPECT_EQ(SystemReadsNumericIPv4(c.text, &system), c.address != nullptr);
    EXPECT_EQ(system, c.address != nullptr ? c.address : "unchanged");
  }
}

// A hosts file line's address counts only in the strict form; the system
// passes over a line such as "010.0.0.2 lpr".
TEST(HostsFileTest, TakesOnlyStrictAddressesOfLines) {
  const struct {
    const char* text;
    const char* address;  // null: the line is passed over
  } kCases[] = {
      {"10.0.0.1", "10.0.0.1"}, {"0.0.0.0", "0.0.0.0"}, {"010.0.0.2", nullptr},
      {"10.0.0.03", nullptr},   {"127.1", nullptr},     {"2130706433", nullptr},
      {"0x7f.0.0.1", nullptr},  {"256.0.0.1", nullptr}, {"1.2.3.4.5", nullptr},
      {"::1", nullptr},
  };
  for (const auto& c : kCases) {
    std::string address = "unchanged";
    EXPECT_EQ(ParseDottedIPv4(c.text, &address), c.address != nullptr)
        << c.text;
    EXPECT_EQ(address, c.address != nullptr ? c.address : "unchanged")
        << c.text;
  }
}

TEST(HostsFileTest, AFinalDotIsTheSameName) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } kCases[] = {
      {"localhost", "localhost.", true},
      {"LPR.Example.", "lpr.example", true},
      {"lpr.example.", "lpr.example.", true},
      {"lpr.example..", "lpr.example", false},
      {"lpr", "lpr.example", false},
      {".", "", false},
      {".", ".", true},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(SameHostName(c.a, c.b), c.same) << c.a << " " << c.b;
    EXPECT_EQ(SameHostName(c.b, c.a), c.same) << c.b << " " << c.a;
  }
}

TEST(HostsFileTest, FindsTheFirstIPv4LineNamingTheHost) {
  const std::string kHosts =
      "# plates 10.0.0.9\n"
      "::1 ip6-plates plates\n"
      "10.0.0.1\tcams.example   cams # plates\n"
      "010.0.0.8 lpr\n"
      "10.0.0.2 Plates.Example plates\r\n"
      "10.0.0.3 plates lpr\n"
      "10.0.0.4 absolute.example.\n";
  const struct {
    const char* host;
    const char* address;  // null: not in the file
  } kCases[] = {
      {"plates", "10.0.0.2"},
      {"PLATES.example", "10.0.0.2"},
      {"cams", "10.0.0.1"},
      {"ip6-plates", nullptr},
      {"10.0.0.9", nullptr},
      {"plate", nullptr},
      {"lpr", "10.0.0.3"},
      {"plates.example.", "10.0.0.2"},
      {"absolute.example", "10.0.0.4"},
  };
  for (const auto& c : kCases) {
    std::string address = "unchanged";
    EXPECT_EQ(FindInHostsText(kHosts, c.host, &address), c.address != nullptr)
        << c.host;
    EXPECT_EQ(address, c.address != nullptr ? c.address : "unchanged")
        << c.host;
  }
}

// The file is read in pieces and a line cut at its '\n' by the bytes read:
// a NUL byte ends the entry of its line alone, as the system's resolver reads
// it (bytes after it up to the line end are ignored), and a line longer than
// a piece, or a last line without its '\n', is still whole. The text reader
// must answer the same.
TEST(HostsFileTest, ReadsLinesByTheirBytes) {
  using namespace std::string_literals;
  const std::string kLongAliases(600, 'a');
  const std::string kPieceLong(300, 'a');
  const struct {
    std::string hosts;
    const char* host;
    const char* address;  // null: not in the file
  } kCases[] = {
      {"127.0.0.1 a\0x\n10.1.1.1 lpr\n"s, "lpr", "10.1.1.1"},
      {"127.0.0.1 a\0x\n10.1.1.1 lpr\n"s, "a", "127.0.0.1"},
      {"127.0.0.1 a\0x\n10.1.1.1 lpr\n"s, "x", nullptr},
      {"10.0.0.9 old\0lpr\n10.1.1.1 lpr\n"s, "lpr", "10.1.1.1"},
      {"# old\0 entry\n10.1.1.1 lpr\n"s, "lpr", "10.1.1.1"},
      {"\0 10.0.0.9 lpr\n10.1.1.1 lpr\n"s, "lpr", "10.1.1.1"},
      {"\0\n10.1.1.1 lpr"s, "lpr", "10.1.1.1"},
      {"10.0.0.1 " + kLongAliases + " far\n10.0.0.2 last", "far", "10.0.0.1"},
      {"10.0.0.1 " + kLongAliases + " far\n10.0.0.2 last", "last", "10.0.0.2"},
      {"10.0.0.1 " + kLongAliases + " far\n10.0.0.2 last", "aaaa", nullptr},
      {"10.0.0.1 " + kPieceLong + "\0 hidden\n10.0.0.2 hidden\n"s, "hidden",
       "10.0.0.2"},
      {"10.0.0.1 a\r\n10.0.0.2 lpr\r\n"s, "lpr", "10.0.0.2"},
      {"10.0.0.1 a\r\n10.0.0.2 lpr\r\n"s, "a", "10.0.0.1"},
      {"10.0.0.1 a\r\n10.0.0.2 lpr\r"s, "lpr", "10.0.0.2"},
      {"10.0.0.1 lpr\0"s, "lpr", "10.0.0.1"},
  };
  const char kPath[] = "hosts_file_test_hosts";
  for (const auto& c : kCases) {
    SCOPED_TRACE("case " + std::to_string(&c - kCases) + ", host " + c.host);
    FILE* hosts = std::fopen(kPath, "wb");
    ASSERT_NE(hosts, nullptr);
    ASSERT_EQ(std::fwrite(c.hosts.data(), 1, c.hosts.size(), hosts),
              c.hosts.size());
    std::fclose(hosts);
    std::string address = "unchanged";
    EXPECT_EQ(FindInHostsFile(kPath, c.host, &address), c.address != nullptr);
    EXPECT_EQ(address, c.address != nullptr ? c.address : "unchanged");
    address = "unchanged";
    EXPECT_EQ(FindInHostsText(c.hosts, c.host, &address), c.address != nullptr);
    EXPECT_EQ(address, c.address != nullptr ? c.address : "unchanged");
  }
  std::remove(kPath);
}

}  // namespace
}  // namespace SysUtils
