#include "sysutils/name_lookup.h"

#include <apr_errno.h>
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cerrno>

namespace SysUtils {

std::string HostsFilePath() { return "/etc/hosts"; }

Status SystemLookUpIPv4(const std::string& host, std::string* address) {
  addrinfo hints = {};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int error = getaddrinfo(host.c_str(), nullptr, &hints, &found);
  // As APR reports a failed lookup.
  if (error == EAI_SYSTEM) return APR_FROM_OS_ERROR(errno);
  if (error != 0) return error + APR_OS_START_EAIERR;
  Status status = APR_EGENERAL;
  for (const addrinfo* info = found; info != nullptr; info = info->ai_next) {
    if (info->ai_family != AF_INET || info->ai_addr == nullptr) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(info->ai_addr);
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof(text)) != nullptr) {
      *address = text;
      status = kSuccess;
      break;
    }
  }
  freeaddrinfo(found);
  return status;
}

// A module is unloaded under no lock that an ending thread needs, so the
// runtime's end joins the helpers and nothing is held.
ModuleHold::ModuleHold() : module_(nullptr) {}
ModuleHold::~ModuleHold() = default;
void ModuleHold::LetGoAndEnd() {}
bool ModuleHold::Used() { return false; }

}  // namespace SysUtils
