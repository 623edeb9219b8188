// Reading and writing the fixed-width text fields of the host records: a
// field of N bytes holds at most N - 1 bytes of text and a NUL.
#ifndef HOST_RECORD_TEXT_H_
#define HOST_RECORD_TEXT_H_

#include <cstddef>
#include <cstring>
#include <string>

// The text up to the first NUL, never beyond the field.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// Copies text into the field and fills the rest with NUL; false (and the
// field left empty) when the text does not fit.
template <size_t N>
bool StoreFieldText(const std::string& text, char (&field)[N]) {
  std::memset(field, 0, N);
  if (text.size() >= N || text.find('\0') != std::string::npos) return false;
  std::memcpy(field, text.data(), text.size());
  return true;
}

#endif  // HOST_RECORD_TEXT_H_
