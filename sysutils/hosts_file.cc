#include "sysutils/hosts_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

namespace SysUtils {
namespace {

// A hosts file far longer than this is not one; the rest is not read.
constexpr int kMostHostsLines = 100000;
// A name's longest text, the 255 bytes of its wire form less the length
// byte and the root, and its longest label (RFC 1035).
constexpr size_t kMostHostNameBytes = 253;
constexpr size_t kMostLabelBytes = 63;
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

// True when text[begin, end) is one label of a host name; *all_digits tells
// whether it has only digits.
bool IsLabel(const std::string& text, size_t begin, size_t end,
             bool* all_digits) {
  if (end == begin || end - begin > kMostLabelBytes) return false;
  if (text[begin] == '-' || text[end - 1] == '-') return false;
  *all_digits = true;
  for (size_t at = begin; at < end; ++at) {
    const char c = text[at];
    // Not isalnum: the C locale's letters alone, whatever the locale.
    const bool digit = c >= '0' && c <= '9';
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!digit && !letter && c != '-') return false;
    *all_digits = *all_digits && digit;
  }
  return true;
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
    if (!NextWord(line, &at, &first) || !ParseIPv4(first, &ipv4)) continue;
    std::string name;
    while (NextWord(line, &at, &name)) {
      if (SameName(name, host)) {
        *address = ipv4;
        return true;
      }
    }
  }
  return false;
}

}  // namespace

bool ParseIPv4(const std::string& text, std::string* address) {
  std::string plain;
  size_t at = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (at >= text.size() || text[at] != '.') return false;
      ++at;
    }
    const size_t begin = at;
    unsigned value = 0;
    while (at < text.size() && at - begin < 3 &&
           std::isdigit(static_cast<unsigned char>(text[at]))) {
      value = value * 10 + static_cast<unsigned>(text[at] - '0');
      ++at;
    }
    if (at == begin || value > 255) return false;
    if (part > 0) plain += '.';
    AppendDecimal(value, &plain);
  }
  if (at != text.size()) return false;
  *address = plain;
  return true;
}

bool IsHostName(const std::string& text) {
  // A final dot names the root: the absolute form of the same name.
  const size_t length =
      !text.empty() && text.back() == '.' ? text.size() - 1 : text.size();
  if (length == 0 || length > kMostHostNameBytes) return false;
  bool all_digits = false;
  for (size_t begin = 0; begin <= length;) {
    const size_t end = std::min(text.find('.', begin), length);
    if (!IsLabel(text, begin, end, &all_digits)) return false;
    begin = end + 1;
  }
  return !all_digits;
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
