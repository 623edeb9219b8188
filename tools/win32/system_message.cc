#include "tools/system_message.h"

#include <windows.h>

std::string SystemMessage(unsigned long code, const std::string& subject) {
  // The inserts are left in by the system and filled here, where the
  // subject they stand for is known.
  char text[512] = {0};
  DWORD length =
      FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, text, sizeof(text), nullptr);
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n' ||
                        text[length - 1] == ' ')) {
    --length;
  }
  return FillInserts(std::string(text, length), subject);
}
