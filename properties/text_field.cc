/*
 * Moves text into and out of NUL-padded byte fields, with every access bounded by the size passed
 * in.
 */
#include "properties/text_field.h"

#include <cstring>

void WriteTextField(const std::string& text, char* field, size_t size) {
  // Must come first: for 0 the unsigned size - 1 below would wrap.
  if (size == 0) return;
  const size_t length = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(field, text.data(), length);
  std::memset(field + length, 0, size - length);
}

std::string ReadTextField(const char* field, size_t size) {
  const void* nul = std::memchr(field, '\0', size);
  const size_t length =
      nul == nullptr
          ? size
          : static_cast<size_t>(static_cast<const char*>(nul) - field);
  return std::string(field, length);
}
