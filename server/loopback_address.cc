#include "server/loopback_address.h"

#include <cstring>

namespace {

std::string NotLoopbackError(const std::string& host) {
  return "refusing to listen on " + host +
         ": only loopback addresses (127.0.0.0/8, ::1) are allowed";
}

}  // namespace

bool ParseLoopbackAddress(const std::string& host, uint16_t port,
                          LoopbackAddress* out, std::string* error) {
  std::string text = host == "localhost" ? "127.0.0.1" : host;
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
    text = text.substr(1, text.size() - 2);
  }
  LoopbackAddress result;
  in_addr v4{};
  in6_addr v6{};
  if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
    if ((ntohl(v4.s_addr) >> 24) != 127) {
      *error = NotLoopbackError(host);
      return false;
    }
    sockaddr_in* sin = reinterpret_cast<sockaddr_in*>(&result.storage);
    sin->sin_family = AF_INET;
    sin->sin_port = htons(port);
    sin->sin_addr = v4;
    result.length = sizeof(sockaddr_in);
    result.family = AF_INET;
  } else if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
    if (!IN6_IS_ADDR_LOOPBACK(&v6)) {
      *error = NotLoopbackError(host);
      return false;
    }
    sockaddr_in6* sin6 = reinterpret_cast<sockaddr_in6*>(&result.storage);
    sin6->sin6_family = AF_INET6;
    sin6->sin6_port = htons(port);
    sin6->sin6_addr = v6;
    result.length = sizeof(sockaddr_in6);
    result.family = AF_INET6;
  } else {
    *error = "refusing to listen on \"" + host +
             "\": not a numeric loopback address (127.0.0.0/8, ::1) or "
             "localhost";
    return false;
  }
  *out = result;
  return true;
}

std::string FormatEndpoint(const sockaddr* address) {
  char text[INET6_ADDRSTRLEN] = {0};
  if (address->sa_family == AF_INET) {
    const sockaddr_in* sin = reinterpret_cast<const sockaddr_in*>(address);
    inet_ntop(AF_INET, &sin->sin_addr, text, sizeof(text));
    return std::string(text) + ":" + std::to_string(ntohs(sin->sin_port));
  }
  if (address->sa_family == AF_INET6) {
    const sockaddr_in6* sin6 = reinterpret_cast<const sockaddr_in6*>(address);
    inet_ntop(AF_INET6, &sin6->sin6_addr, text, sizeof(text));
    return "[" + std::string(text) +
           "]:" + std::to_string(ntohs(sin6->sin6_port));
  }
  return "?";
}
