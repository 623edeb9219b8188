/*
 * Asks Winsock's resolver whether a text is a numeric IPv4 address and formats what it read,
 * leaving *address alone if not.
 */
#include "sysutils/tests/numeric_host.h"

#include <winsock2.h>
// After winsock2.h, which it needs.
#include <ws2tcpip.h>

#include "sysutils/hosts_file.h"

namespace SysUtils {

bool SystemReadsNumericIPv4(const std::string& text, std::string* address) {
  WSADATA data;
  // getaddrinfo needs Winsock started; each successful start is paired with the WSACleanup below,
  // so don't return in between.
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return false;
  ADDRINFOA hints = {};
  hints.ai_family = AF_INET;
  hints.ai_flags = AI_NUMERICHOST;
  ADDRINFOA* found = nullptr;
  const bool numeric = getaddrinfo(text.c_str(), nullptr, &hints, &found) == 0;
  if (numeric) {
    const auto* in = reinterpret_cast<const SOCKADDR_IN*>(found->ai_addr);
    *address =
        FormatIPv4(reinterpret_cast<const unsigned char*>(&in->sin_addr));
    freeaddrinfo(found);
  }
  WSACleanup();
  return numeric;
}

}  // namespace SysUtils
