// Fixed-width text fields char[N] of the host records. Written cut to N-1
// bytes and NUL-padded; read up to the first NUL and never beyond the field,
// so a host field of N bytes without a NUL reads as all N. Pure functions.
#ifndef PROPERTIES_TEXT_FIELD_H_
#define PROPERTIES_TEXT_FIELD_H_

#include <cstddef>
#include <string>

// Copies at most size-1 bytes of `text`, fills the rest with NUL; the last
// byte is always NUL. A field of size 0 is left alone.
void WriteTextField(const std::string& text, char* field, size_t size);

// The bytes of the field up to its first NUL, at most size of them: a host
// that fills the field without a NUL loses none of its bytes.
std::string ReadTextField(const char* field, size_t size);

template <size_t N>
void WriteTextField(const std::string& text, char (&field)[N]) {
  WriteTextField(text, field, N);
}

template <size_t N>
std::string ReadTextField(const char (&field)[N]) {
  return ReadTextField(field, N);
}

#endif  // PROPERTIES_TEXT_FIELD_H_
