#include "sysutils/hosts_file.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace SysUtils {
namespace {

// A hosts file far longer than this is not one; the rest is not read.
constexpr int kMostHostsLines = 100000;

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

bool FindInLines(std::istream* lines, const std::string& host,
                 std::string* address) {
  std::string line;
  for (int count = 0; count < kMostHostsLines && std::getline(*lines, line);
       ++count) {
    const size_t comment = line.find('#');
    if (comment != std::string::npos) line.resize(comment);
    std::istringstream words(line);
    std::string first;
    std::string ipv4;
    if (!(words >> first) || !ParseIPv4(first, &ipv4)) continue;
    std::string name;
    while (words >> name) {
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
  std::istringstream lines(hosts_text);
  return FindInLines(&lines, host, address);
}

bool FindInHostsFile(const std::string& path, const std::string& host,
                     std::string* address) {
  std::ifstream file(path);
  return file && FindInLines(&file, host, address);
}

}  // namespace SysUtils
