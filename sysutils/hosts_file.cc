#include "sysutils/hosts_file.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace SysUtils {
namespace {

// A hosts file far longer than this is not one; the rest is not read.
constexpr int kMostHostsLines = 100000;
// What ends a line's entry: a comment, and a NUL byte, since the system reads
// each line as a C string (the array's own terminator is the NUL).
constexpr char kLineStops[] = "#";

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// The root "." stays as it is.
std::string WithoutFinalDot(const std::string& name) {
  if (name.size() < 2 || name.back() != '.') return name;
  return name.substr(0, name.size() - 1);
}

void AppendDecimal(unsigned value, std::string* text) {
  // Not std::to_string: its digit table would keep the library loaded.
  if (value >= 100) *text += static_cast<char>('0' + value / 100);
  if (value >= 10) *text += static_cast<char>('0' + value / 10 % 10);
  *text += static_cast<char>('0' + value % 10);
}

// The blanks of the C locale, without the C++ runtime's locale: streams
// would bring all of it, and its imports, into the Windows module.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' ||
         c == '\f';
}

// The next blank-separated word of line from *at; false when none is left.
bool NextWord(const std::string& line, size_t* at, std::string* word) {
  while (*at < line.size() && IsBlank(line[*at])) ++*at;
  const size_t begin = *at;
  while (*at < line.size() && !IsBlank(line[*at])) ++*at;
  if (*at == begin) return false;
  word->assign(line, begin, *at - begin);
  return true;
}

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// The value of c as a digit of base (8, 10 or 16), or -1.
int DigitValue(char c, unsigned base) {
  int value = -1;
  if (IsDecimalDigit(c)) value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value >= 0 && static_cast<unsigned>(value) < base ? value : -1;
}

// One part of a numeric host text from *at, in the base its prefix gives;
// false without a digit or beyond 32 bits.
bool ReadPart(const std::string& text, size_t* at, uint32_t* value) {
  size_t next = *at;
  if (next >= text.size() || !IsDecimalDigit(text[next])) return false;
  unsigned base = 10;
  if (text[next] == '0') {
    base = 8;
    ++next;
    if (next < text.size() && (text[next] == 'x' || text[next] == 'X')) {
      base = 16;
      ++next;
    }
  }
  const size_t digits = next;
  uint64_t number = 0;
  for (; next < text.size(); ++next) {
    const int digit = DigitValue(text[next], base);
    if (digit < 0) break;
    number = number * base + static_cast<unsigned>(digit);
    if (number > 0xffffffffu) return false;
  }
  // "0x" without a digit is no number; "0" alone is zero.
  if (base == 16 && next == digits) return false;
  *at = next;
  *value = static_cast<uint32_t>(number);
  return true;
}

void FormatWord(uint32_t word, std::string* address) {
  const unsigned char bytes[4] = {static_cast<unsigned char>(word >> 24),
                                  static_cast<unsigned char>(word >> 16),
                                  static_cast<unsigned char>(word >> 8),
                                  static_cast<unsigned char>(word)};
  *address = FormatIPv4(bytes);
}

// next_line(&line) gives the lines one by one, false after the last.
template <typename NextLine>
bool FindInLines(NextLine next_line, const std::string& host,
                 std::string* address) {
  std::string line;
  for (int count = 0; count < kMostHostsLines && next_line(&line); ++count) {
    const size_t end = line.find_first_of(kLineStops, 0, sizeof(kLineStops));
    if (end != std::string::npos) line.resize(end);
    size_t at = 0;
    std::string first;
    std::string ipv4;
    if (!NextWord(line, &at, &first) || !ParseDottedIPv4(first, &ipv4)) {
      continue;
    }
    std::string name;
    while (NextWord(line, &at, &name)) {
      if (SameHostName(name, host)) {
        *address = ipv4;
        return true;
      }
    }
  }
  return false;
}

}  // namespace

bool ParseIPv4(const std::string& text, std::string* address) {
  // Each part but the last is one byte; the last fills what is left.
  static constexpr uint32_t kLastPartLimit[] = {0xffffffffu, 0xffffffu, 0xffffu,
                                                0xffu};
  uint32_t word = 0;
  size_t at = 0;
  int bytes = 0;
  uint32_t part = 0;
  for (;;) {
    if (!ReadPart(text, &at, &part)) return false;
    if (at == text.size() || text[at] != '.') break;
    if (bytes == 3 || part > 0xff) return false;
    word |= part << (8 * (3 - bytes));
    ++bytes;
    ++at;
  }
  if (at != text.size() || part > kLastPartLimit[bytes]) return false;
  FormatWord(word | part, address);
  return true;
}

bool ParseDottedIPv4(const std::string& text, std::string* address) {
  uint32_t word = 0;
  size_t at = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (at >= text.size() || text[at] != '.') return false;
      ++at;
    }
    const size_t begin = at;
    unsigned value = 0;
    while (at < text.size() && at - begin < 3 && IsDecimalDigit(text[at])) {
      value = value * 10 + static_cast<unsigned>(text[at] - '0');
      ++at;
    }
    const bool leading_zero = at - begin > 1 && text[begin] == '0';
    if (at == begin || value > 255 || leading_zero) return false;
    word = word << 8 | value;
  }
  if (at != text.size()) return false;
  FormatWord(word, address);
  return true;
}

bool SameHostName(const std::string& a, const std::string& b) {
  return SameName(WithoutFinalDot(a), WithoutFinalDot(b));
}

std::string FormatIPv4(const unsigned char bytes[4]) {
  std::string text;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) text += '.';
    AppendDecimal(bytes[part], &text);
  }
  return text;
}

bool FindInHostsText(const std::string& hosts_text, const std::string& host,
                     std::string* address) {
  size_t at = 0;
  const auto next_line = [&hosts_text, &at](std::string* line) {
    if (at >= hosts_text.size()) return false;
    size_t end = hosts_text.find('\n', at);
    if (end == std::string::npos) end = hosts_text.size();
    line->assign(hosts_text, at, end - at);
    at = end + 1;
    return true;
  };
  return FindInLines(next_line, host, address);
}

bool FindInHostsFile(const std::string& path, const std::string& host,
                     std::string* address) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
      std::fopen(path.c_str(), "rb"), &std::fclose);
  if (file == nullptr) return false;
  // Cut at the line ends by the counts read, not as C strings, so that a NUL
  // byte cannot hide the end of its line; a line longer than the piece comes
  // in several.
  char piece[256];
  size_t at = 0;
  size_t filled = 0;
  const auto next_line = [&file, &piece, &at, &filled](std::string* line) {
    line->clear();
    for (;;) {
      if (at == filled) {
        at = 0;
        filled = std::fread(piece, 1, sizeof(piece), file.get());
        if (filled == 0) return !line->empty();
      }
      const char* begin = piece + at;
      const void* end = std::memchr(begin, '\n', filled - at);
      if (end != nullptr) {
        const size_t length = static_cast<const char*>(end) - begin;
        line->append(begin, length);
        at += length + 1;
        return true;
      }
      line->append(begin, filled - at);
      at = filled;
    }
  };
  return FindInLines(next_line, host, address);
}

}  // namespace SysUtils
