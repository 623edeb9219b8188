/*
 * Scans a message once from left to right, copying plain characters and putting the subject in
 * place of each numbered insert, so a subject that itself holds %1 is not expanded again.
 */
#include "tools/system_message.h"

#include <cctype>

std::string FillInserts(const std::string& text, const std::string& subject) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const bool insert = text[i] == '%' && i + 1 < text.size() &&
                        text[i + 1] >= '1' && text[i + 1] <= '9';
    if (!insert) {
      out += text[i++];
      continue;
    }
    size_t end = i + 2;
    if (end < text.size() &&
        std::isdigit(static_cast<unsigned char>(text[end]))) {
      ++end;
    }
    // A '!' with no closing partner is not a format and stays in the text.
    if (end < text.size() && text[end] == '!') {
      const size_t close = text.find('!', end + 1);
      if (close != std::string::npos) end = close + 1;
    }
    if (subject.empty()) {
      if (!out.empty() && out.back() == ' ') out.pop_back();
    } else {
      out += subject;
    }
    i = end;
  }
  return out;
}
