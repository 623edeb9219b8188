/*
 * Asks the system's resolver whether a text is a numeric IPv4 address and formats what it read.
 */
#include "sysutils/tests/numeric_host.h"

#include <netdb.h>
#include <netinet/in.h>

#include "sysutils/hosts_file.h"

namespace SysUtils {

bool SystemReadsNumericIPv4(const std::string& text, std::string* address) {
  addrinfo hints = {};
  hints.ai_family = AF_INET;
  // Rules out a name lookup: a host name fails here instead of causing a query.
  hints.ai_flags = AI_NUMERICHOST;
  addrinfo* found = nullptr;
  if (getaddrinfo(text.c_str(), nullptr, &hints, &found) != 0) return false;
  const auto* in = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  *address = FormatIPv4(reinterpret_cast<const unsigned char*>(&in->sin_addr));
  freeaddrinfo(found);
  return true;
}

}  // namespace SysUtils
