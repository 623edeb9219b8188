/*
 * Tells well-formed UTF-8 from other bytes and turns bytes into printable text or base64.
 * SequenceAt decodes one sequence at a time; IsValidUtf8 stops at its first failure, whereas
 * PrintableText escapes the failing byte and goes on. Base64 works on raw bytes and needs no valid
 * text.
 */
#include "host/utf8_text.h"

#include <cstdint>
#include <cstdio>

namespace {

// Length of the well-formed sequence that starts at `at`, 0 when there is
// none; *code_point gets its value.
size_t SequenceAt(std::string_view bytes, size_t at, uint32_t* code_point) {
  const auto byte = [&bytes](size_t i) {
    return static_cast<unsigned char>(bytes[i]);
  };
  const unsigned char lead = byte(at);
  size_t length = 0;
  uint32_t value = 0;
  // The smallest value that needs this length. It rejects overlong forms: C1 81 decodes to 0x41,
  // below 0x80, so it is refused.
  uint32_t minimum = 0;
  if (lead < 0x80) {
    *code_point = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the input is invalid, and the loop below must not read past
  // it.
  if (at + length > bytes.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  // Values above U+10FFFF and the surrogates D800 to DFFF are not valid in UTF-8.
  if (value < minimum || value > 0x10FFFF ||
      (value >= 0xD800 && value <= 0xDFFF)) {
    return 0;
  }
  *code_point = value;
  return length;
}

void AppendHex(unsigned char byte, std::string* out) {
  char text[8];
  std::snprintf(text, sizeof(text), "\\x%02x", byte);
  *out += text;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  uint32_t code_point = 0;
  for (size_t at = 0; at < bytes.size();) {
    const size_t length = SequenceAt(bytes, at, &code_point);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string PrintableText(std::string_view bytes, Backslash backslash) {
  std::string out;
  uint32_t code_point = 0;
  for (size_t at = 0; at < bytes.size();) {
    const size_t length = SequenceAt(bytes, at, &code_point);
    // Covers the control characters on both sides of ASCII: C2 85 is U+0085, a valid sequence, and
    // comes out as \xc2\x85.
    if (length == 0 || code_point < 0x20 ||
        (code_point >= 0x7F && code_point < 0xA0)) {
      // A whole control character is escaped byte by byte, as is a byte
      // that starts no valid sequence.
      const size_t escaped = length == 0 ? 1 : length;
      for (size_t i = 0; i < escaped; ++i) {
        AppendHex(static_cast<unsigned char>(bytes[at + i]), &out);
      }
      // After an invalid byte only that byte is passed, so a valid sequence right behind it is
      // still recognized.
      at += escaped;
    } else if (bytes[at] == '\\' && backslash == Backslash::kDoubled) {
      out += "\\\\";
      at += 1;
    } else {
      out.append(bytes.substr(at, length));
      at += length;
    }
  }
  return out;
}

std::string Base64(std::string_view bytes) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Each started group of three bytes takes four characters, so 4 bytes reserve 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t at = 0; at < bytes.size(); at += 3) {
    // Three bytes form 24 bits, read out six at a time: 41 C4 FF gives 16, 28, 19 and 63, which is
    // "QcT/".
    uint32_t group = static_cast<unsigned char>(bytes[at]) << 16;
    const size_t left = bytes.size() - at;
    if (left > 1) group |= static_cast<unsigned char>(bytes[at + 1]) << 8;
    if (left > 2) group |= static_cast<unsigned char>(bytes[at + 2]);
    out += kAlphabet[(group >> 18) & 0x3F];
    out += kAlphabet[(group >> 12) & 0x3F];
    // Padding stands in for absent bytes: a single 41 gives "QQ==".
    out += left > 1 ? kAlphabet[(group >> 6) & 0x3F] : '=';
    out += left > 2 ? kAlphabet[group & 0x3F] : '=';
  }
  return out;
}
