// The socket address the substitute server may listen on: only loopback
// (127.0.0.0/8 or ::1), so that test traffic never leaves the machine.
#ifndef SERVER_LOOPBACK_ADDRESS_H_
#define SERVER_LOOPBACK_ADDRESS_H_

#include <cstdint>
#include <string>

#include "server/socket_types.h"

struct LoopbackAddress {
  sockaddr_storage storage{};
  socklen_t length = 0;
  int family = AF_UNSPEC;

  const sockaddr* get() const {
    return reinterpret_cast<const sockaddr*>(&storage);
  }
};

// Accepts a numeric IPv4 address in 127.0.0.0/8, "::1" (brackets allowed) or
// "localhost" (127.0.0.1). Anything else is refused with a reason in *error.
bool ParseLoopbackAddress(const std::string& host, uint16_t port,
                          LoopbackAddress* out, std::string* error);

// "127.0.0.1:7000" or "[::1]:7000"; "?" for another family.
std::string FormatEndpoint(const sockaddr* address);

#endif  // SERVER_LOOPBACK_ADDRESS_H_
