#include "properties/prop_server_ip.h"

#include "sysutils/hosts_file.h"
#include "sysutils/number_text.h"

namespace {

constexpr int kAddressParts = 4;
constexpr uint64_t kPartLimit = 256;

// Any letter case and the absolute form: the system answers them all.
bool IsLocalHostName(const std::string& text) {
  return SysUtils::SameHostName(text, "localhost");
}

// The reading of sscanf "%u.%u.%u.%u" followed by a check that all four
// parts are below 256, with a defined result for every text: each part may
// have white space and one sign before it, each dot must follow its part at
// once, and text after the last part is ignored. A minus sign makes any
// part other than 0 a huge unsigned value, so it fails the bound.
bool IsDottedAddress(const std::string& text) {
  size_t pos = 0;
  for (int part = 0; part < kAddressParts; ++part) {
    if (part > 0) {
      if (pos >= text.size() || text[pos] != '.') return false;
      ++pos;
    }
    const DecimalScan scan = ScanDecimal(text, pos);
    if (!scan.has_digits || scan.magnitude >= kPartLimit) return false;
    if (scan.negative && scan.magnitude != 0) return false;
    pos = scan.end;
  }
  return true;
}

}  // namespace

CPropServerIP::~CPropServerIP() = default;

bool CPropServerIP::IsValid(const NameValuePair& pair) const {
  if (!CPropertyLineEdit::IsValid(pair)) return false;
  // Besides the dotted form, every number the system reads as an address
  // ("127.1", "2130706433", "0x7f.1").
  std::string unused;
  return IsLocalHostName(pair.value) || IsDottedAddress(pair.value) ||
         SysUtils::ParseIPv4(pair.value, &unused);
}
