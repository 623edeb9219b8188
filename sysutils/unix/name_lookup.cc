#include "sysutils/name_lookup.h"

#include <apr_errno.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cerrno>

#include "sysutils/hosts_file.h"

namespace SysUtils {
namespace {

// As APR reports a failed lookup.
Status FromLookupError(int error) { return error + APR_OS_START_EAIERR; }

}  // namespace

std::string HostsFilePath() { return "/etc/hosts"; }

Status SystemLookUpIPv4(const std::string& host, std::string* address) {
  addrinfo hints = {};
  hints.ai_family = AF_INET;  // so every answer is an IPv4 address
  addrinfo* found = nullptr;
  const int error = getaddrinfo(host.c_str(), nullptr, &hints, &found);
  if (error == EAI_SYSTEM) return APR_FROM_OS_ERROR(errno);
  if (error != 0) return FromLookupError(error);
  const Status status = found->ai_addr == nullptr ? APR_EGENERAL : kSuccess;
  if (status == kSuccess) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    *address =
        FormatIPv4(reinterpret_cast<const unsigned char*>(&in->sin_addr));
  }
  freeaddrinfo(found);
  return status;
}

Status NameNotFoundStatus() { return FromLookupError(EAI_NONAME); }

// A module is unloaded under no lock that an ending thread needs, so the
// runtime's end joins the helpers and nothing is held.
ModuleHold::ModuleHold() : module_(nullptr) {}
ModuleHold::~ModuleHold() = default;
void ModuleHold::LetGoAndEnd() {}
bool ModuleHold::Used() { return false; }

}  // namespace SysUtils
