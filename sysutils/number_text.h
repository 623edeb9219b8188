// Decimal number texts of the settings, read and written with a defined result
// for every input. Pure functions; any thread.
#ifndef SYSUTILS_NUMBER_TEXT_H_
#define SYSUTILS_NUMBER_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>

// What one scan of an optionally signed decimal number found.
struct DecimalScan {
  bool has_digits = false;
  bool negative = false;
  uint64_t magnitude = 0;  // saturates at UINT64_MAX
  size_t end = 0;          // index just past the last digit taken
};

// True for the bytes C's isspace accepts in the "C" locale.
bool IsCSpace(char c);

// From `pos`: skips white space, takes one optional '+' or '-', then decimal
// digits up to the first other byte. `end` is only meaningful with digits.
DecimalScan ScanDecimal(const std::string& text, size_t pos);

// atoi's reading (white space, one sign, digits up to the first other byte, 0
// without digits). Beyond the 32-bit range, where atoi is undefined, the
// result saturates to INT32_MIN or INT32_MAX.
int32_t AtoiSaturated(const std::string& text);

// The reading of `std::istringstream(text) >> int`: true when the text starts,
// after white space, with an optionally signed number that fits in 32 bits;
// text after it is ignored. On false, *number is left as it was.
bool ExtractInt32(const std::string& text, int32_t* number);

// The digits of "%lld": a minus sign for negative numbers, no padding.
std::string FormatInt64(int64_t number);

#endif  // SYSUTILS_NUMBER_TEXT_H_
