/*
 * Pins down which texts the server IP, host and port properties accept, and what they hold after a
 * refused or accepted SetNameValue. One table drives the IP cases, and its plainly numeric rows
 * are also compared with a real sscanf call, so the table and that reading cannot drift apart. The
 * port cases combine the bounds set on the property with the fixed range of 1 to 65535.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "properties/prop_server_host.h"
#include "properties/prop_server_ip.h"
#include "properties/prop_server_port.h"
#include "properties/tests/property_fixture.h"

namespace {

using props_test::MakeLineEdit;
using props_test::MakeNumber;

// The name differs from that of the property under test, which shows that IsValid and SetNameValue
// judge the value alone.
NameValuePair Pair(const std::string& value) { return {"ignored", value}; }

// The sscanf reading the address rule is described by, for texts whose every
// number is small and unsigned (where sscanf's result is defined).
bool SscanfAccepts(const std::string& text) {
  unsigned a = 0, b = 0, c = 0, d = 0;
  // All four conversions must succeed, but whatever follows the fourth number is ignored:
  // "1.2.3.4.5" passes, while "1.2.3" yields 3 and fails.
  return std::sscanf(text.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d) == 4 &&
         a < 256 && b < 256 && c < 256 && d < 256;
}

struct AddressCase {
  std::string text;
  bool valid;
  // Must be false where the property accepts more than the pattern does, as with "127.1", and
  // where a number does not fit an unsigned, as with 99999999999999999999.
  bool plain_for_sscanf;  // only small unsigned numbers in the text
};

// Some rows rest on arithmetic. 2130706433 is 127 * 16777216 + 1, the address 127.0.0.1. In
// "1.2.65536" the last number has to fill 16 bits, so 65535 would be its largest value.
// -4294967295 would wrap to 1 in 32 unsigned bits, yet it is refused. The last row passes its
// length of 8, because a plain literal would end at the embedded NUL.
const AddressCase kAddressCases[] = {
    {"127.0.0.1", true, true},
    {"0.0.0.0", true, true},
    {"255.255.255.255", true, true},
    {"localhost", true, false},
    {"LOCALHOST", true, false},
    {"Localhost", true, false},
    // Every form the system resolves: any letter case, a final dot, the
    // numbers of inet_aton.
    {"LocalHost", true, false},
    {"localHost", true, false},
    {"localhost.", true, false},
    {"LOCALHOST.", true, false},
    {"127.1", true, false},
    {"2130706433", true, false},
    {"0x7f.0.0.1", true, false},
    {"127.0.0.010", true, true},
    {" localhost", false, false},
    {"localhost..", false, false},
    {"localhost.example", false, false},
    {"1.2.65536", false, false},
    {"256.0.0.1", false, true},
    {"1.2.3.256", false, true},
    {"1.2.3.999", false, true},
    {"1.2.3", true, false},  // the system reads 1.2.0.3
    {"1.2.3.", false, true},
    {"1..2.3", false, true},
    {"1.2.-3.4", false, false},
    {"-1.2.3.4", false, false},
    {"-4294967295.0.0.1", false, false},
    {"-0.0.0.0", true, false},
    {"1.2.3.-0", true, false},
    {"10.0.0.1:7000", true, true},
    {"1.2.3.4.5", true, true},
    {"1.2.3.4 trailing", true, true},
    {" 10. 0.\t0.\n1", true, true},
    {"1 .2.3.4", false, true},
    {"+1.+2.+3.+4", true, true},
    {"1.2.3.+", false, true},
    {"010.001.000.001", true, true},
    {"0000000000000000000001.2.3.4", true, true},
    {"99999999999999999999.0.0.1", false, false},
    {"", false, true},
    {"a.b.c.d", false, true},
    {"host.example", false, true},
    {std::string("1.2\0.3.4", 8), false, true},
};

TEST(ServerIpTest, AcceptsDottedAddressesAndLocalHostNames) {
  for (const AddressCase& c : kAddressCases) {
    SCOPED_TRACE("text: \"" + c.text + "\"");
    // A new property for each row starts from "old", so a refused text is seen to leave the
    // earlier one in place.
    auto ip = MakeLineEdit<CPropServerIP>("Ip", "old", 253);
    EXPECT_EQ(c.valid, ip->IsValid(Pair(c.text)));
    EXPECT_EQ(c.valid, ip->SetNameValue(Pair(c.text)));
    EXPECT_EQ(c.valid ? c.text : "old", ip->GetText());
    if (c.plain_for_sscanf) {
      EXPECT_EQ(SscanfAccepts(c.text), c.valid);
    }
  }
}

TEST(ServerIpTest, LineEditRuleComesFirst) {
  auto ip = MakeLineEdit<CPropServerIP>("Ip", "", 8);
  EXPECT_FALSE(ip->IsValid(Pair("127.0.0.1")));  // 9 bytes
  EXPECT_FALSE(ip->IsValid(Pair("localhost")));
  EXPECT_TRUE(ip->IsValid(Pair("10.0.0.1")));
  ip->SetMaxLength(9);
  EXPECT_TRUE(ip->IsValid(Pair("127.0.0.1")));

  // Dots and letters now fail, leaving a single decimal number: 1234 is 4 * 256 + 210, hence the
  // last two parts 4 and 210.
  ip->SetDigitsOnly(1);
  EXPECT_FALSE(ip->IsValid(Pair("127.0.0.1")));
  EXPECT_FALSE(ip->IsValid(Pair("localhost")));
  EXPECT_TRUE(ip->IsValid(Pair("1234")));         // the system reads 0.0.4.210
  EXPECT_FALSE(ip->IsValid(Pair("4294967296")));  // beyond any address
}

// The call is made on the base class, so the address rule has to be reached by virtual dispatch.
TEST(ServerIpTest, SetThroughTheBaseUsesTheAddressRule) {
  auto ip = MakeLineEdit<CPropServerIP>("Ip", "10.0.0.1", 253);
  CMetadataProperty& base = *ip;
  EXPECT_FALSE(base.SetNameValue(Pair("some.host")));
  EXPECT_EQ("10.0.0.1", ip->GetText());
}

// SetText stores without asking IsValid, so the property can hold a host name that SetNameValue
// would refuse, and it is still reported.
TEST(ServerIpTest, ReportingChecksOnlyTheLength) {
  auto ip = MakeLineEdit<CPropServerIP>("Ip", "some.host", 253);
  NameValuePair pair;
  EXPECT_TRUE(ip->GetNameValue(&pair));
  EXPECT_EQ((NameValuePair{"Ip", "some.host"}), pair);
}

TEST(ServerHostTest, OnlyTheLineEditRule) {
  auto host = MakeLineEdit<CPropServerHost>("Host", "old", 253);
  const struct {
    std::string text;
    bool valid;
  } cases[] = {{std::string(253, 'h'), true},
               {std::string(254, 'h'), false},
               {"", true},
               {"any text at all: 1.2.3.999", true},
               {"localHost", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.size());
    EXPECT_EQ(c.valid, host->IsValid(Pair(c.text)));
  }
  host->SetDigitsOnly(1);
  EXPECT_FALSE(host->IsValid(Pair("127.0.0.1")));
  EXPECT_TRUE(host->IsValid(Pair("127")));
}

// A number must pass both ranges: 7000 is a port but exceeds a maximum of 1000, and 70000 lies
// within 1 to 100000 but is no port. 4294967297 would become 1 if cut to 32 bits, so its refusal
// shows that it does not wrap.
TEST(ServerPortTest, PortRangeOnTopOfTheBounds) {
  const struct {
    int64_t minimum;
    int64_t maximum;
    std::string text;
    bool valid;
  } cases[] = {
      {1, 65535, "1", true},        {1, 65535, "65535", true},
      {1, 65535, "0", false},       {1, 65535, "65536", false},
      {1, 65535, "-1", false},      {1, 65535, "", false},
      {1, 65535, "abc", false},     {1, 65535, " 443", true},
      {1, 65535, "80abc", true},    {1, 65535, "4294967297", false},
      {100, 1000, "7000", false},  // the spin box defaults
      {100, 1000, "500", true},     {1, 100000, "65536", false},
      {1, 100000, "70000", false},  {-100, 65535, "0", false},
      {2000, 65535, "1500", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("bounds " + std::to_string(c.minimum) + ".." +
                 std::to_string(c.maximum) + " text " + c.text);
    auto port = MakeNumber<CPropServerPort>("Port", 7000, c.minimum, c.maximum);
    EXPECT_EQ(c.valid, port->IsValid(Pair(c.text)));
  }
}

TEST(ServerPortTest, StoresTheNumberBeforeTrailingLetters) {
  auto port = MakeNumber<CPropServerPort>("Port", 7000, 1, 65535);
  EXPECT_TRUE(port->SetNameValue(Pair("80abc")));
  EXPECT_EQ(80, port->GetValue());
  EXPECT_FALSE(port->SetNameValue(Pair("0")));
  EXPECT_EQ(80, port->GetValue());

  // The report is made from the stored number, so the letters of "80abc" do not come back.
  NameValuePair pair;
  EXPECT_TRUE(port->GetNameValue(&pair));
  EXPECT_EQ((NameValuePair{"Port", "80"}), pair);
}

// A fresh port has the spin box bounds of 100 to 1000, so they must be widened before 7000 can be
// stored.
TEST(ServerPortTest, DefaultBoundsRejectTheUsualPort) {
  CPropServerPort port;
  EXPECT_FALSE(port.SetNameValue(Pair("7000")));
  EXPECT_EQ(0, port.GetValue());
}

}  // namespace
