#include "sysutils/hosts_file.h"

#include <cstdio>
#include <string>

#include "gtest/gtest.h"

namespace SysUtils {
namespace {

TEST(HostsFileTest, ParsesOnlyDottedIPv4) {
  const struct {
    const char* text;
    const char* plain;  // null: not numeric
  } kCases[] = {
      {"10.0.0.1", "10.0.0.1"}, {"010.000.0.255", "10.0.0.255"},
      {"0.0.0.0", "0.0.0.0"},   {"256.0.0.1", nullptr},
      {"1.2.3", nullptr},       {"1.2.3.4.5", nullptr},
      {"1..2.3", nullptr},      {"1.2.3.4 ", nullptr},
      {"0001.2.3.4", nullptr},  {"plates.example", nullptr},
      {"::1", nullptr},         {"", nullptr},
  };
  for (const auto& c : kCases) {
    std::string plain = "unchanged";
    EXPECT_EQ(ParseIPv4(c.text, &plain), c.plain != nullptr) << c.text;
    EXPECT_EQ(plain, c.plain != nullptr ? c.plain : "unchanged") << c.text;
  }
}

TEST(HostsFileTest, TellsHostNamesByTheirSyntax) {
  const std::string kLabel63(63, 'a');
  const std::string kLong253 =
      kLabel63 + "." + kLabel63 + "." + kLabel63 + "." + std::string(61, 'b');
  const struct {
    std::string text;
    bool host_name;
  } kCases[] = {
      {"plates", true},
      {"plates.example", true},
      {"PLATES-1.Example", true},
      {"3com.example", true},
      {"example.3com", true},
      {"a", true},
      {"plates.example.", true},  // absolute
      {kLabel63 + ".example", true},
      {kLong253, true},
      {kLong253 + ".", true},
      {"127.0.0.1:7000", false},
      {"plates:7000", false},
      {"plates example", false},
      {" plates", false},
      {"plates\t", false},
      {"plates..example", false},
      {".plates", false},
      {"plates.example..", false},
      {".", false},
      {"", false},
      {kLabel63 + "a.example", false},
      {kLong253 + "b", false},
      {"-plates", false},
      {"plates-", false},
      {"plates.-example", false},
      {"plates-.example", false},
      {"plates_1", false},
      {"plates/1", false},
      {"pl\xc3\xa4tes", false},
      {std::string("plates\0x", 8), false},
      {"1.2.3", false},  // numbers in a shorter form, never names
      {"1.2.3.4.5", false},
      {"12345", false},
      {"10.0.0.1.", false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(IsHostName(c.text), c.host_name) << "\"" << c.text << "\"";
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
      {"plates", "10.0.0.2"}, {"PLATES.example", "10.0.0.2"},
      {"cams", "10.0.0.1"},   {"ip6-plates", nullptr},
      {"10.0.0.9", nullptr},  {"plate", nullptr},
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
