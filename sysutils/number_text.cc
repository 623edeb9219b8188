/*
 * Reads decimal text into 32-bit numbers and writes 64-bit ones as text. Both readers share one
 * scan, which keeps sign and magnitude apart, and they part ways only when no 32-bit value
 * results: AtoiSaturated gives 0 or the nearest limit, ExtractInt32 returns false.
 */
#include "sysutils/number_text.h"

#include <cstdio>
#include <limits>

namespace {

constexpr uint64_t kInt32MaxMagnitude =
    static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
constexpr uint64_t kInt32MinMagnitude = kInt32MaxMagnitude + 1;

// Only for a scan with digits whose magnitude lies within the 32-bit range.
int32_t ToInt32(const DecimalScan& scan) {
  // Negated in 64 bits, since 2147483648, the magnitude of INT32_MIN, has no positive int32_t.
  const int64_t magnitude = static_cast<int64_t>(scan.magnitude);
  return static_cast<int32_t>(scan.negative ? -magnitude : magnitude);
}

bool FitsInt32(const DecimalScan& scan) {
  return scan.magnitude <=
         (scan.negative ? kInt32MinMagnitude : kInt32MaxMagnitude);
}

}  // namespace

bool IsCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
         c == '\r';
}

DecimalScan ScanDecimal(const std::string& text, size_t pos) {
  DecimalScan scan;
  size_t i = pos;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    scan.negative = text[i] == '-';
    ++i;
  }
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
    scan.has_digits = true;
    // Tested before multiplying, so nothing wraps: at 1844674407370955161 a digit 5 still gives
    // exactly UINT64_MAX, while a 6 saturates. Once there the magnitude stays there, and FitsInt32
    // turns it down.
    scan.magnitude = scan.magnitude > (kMax - digit) / 10
                         ? kMax
                         : scan.magnitude * 10 + digit;
    // Moved only by a digit, so blanks or a lone sign leave it at 0.
    scan.end = i + 1;
  }
  return scan;
}

int32_t AtoiSaturated(const std::string& text) {
  const DecimalScan scan = ScanDecimal(text, 0);
  if (!scan.has_digits) return 0;
  if (!FitsInt32(scan)) {
    return scan.negative ? std::numeric_limits<int32_t>::min()
                         : std::numeric_limits<int32_t>::max();
  }
  return ToInt32(scan);
}

bool ExtractInt32(const std::string& text, int32_t* number) {
  const DecimalScan scan = ScanDecimal(text, 0);
  if (!scan.has_digits || !FitsInt32(scan)) return false;
  *number = ToInt32(scan);
  return true;
}

std::string FormatInt64(int64_t number) {
  char buffer[24];  // 19 digits, a sign and the NUL
  std::snprintf(buffer, sizeof(buffer), "%lld", static_cast<long long>(number));
  return buffer;
}
