#include "sysutils/name_lookup.h"

#include <apr_errno.h>
#include <winsock2.h>
// After winsock2.h, which it needs.
#include <ws2tcpip.h>

#include <cstdio>

namespace SysUtils {

std::string HostsFilePath() {
  char system[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryA(system, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return std::string();
  return std::string(system) + "\\drivers\\etc\\hosts";
}

Status SystemLookUpIPv4(const std::string& host, std::string* address) {
  addrinfo hints = {};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // Winsock returns its error number, as APR reports it for a failed lookup.
  const int error = getaddrinfo(host.c_str(), nullptr, &hints, &found);
  if (error != 0) return APR_FROM_OS_ERROR(error);
  Status status = APR_EGENERAL;
  for (const addrinfo* info = found; info != nullptr; info = info->ai_next) {
    if (info->ai_family != AF_INET || info->ai_addr == nullptr) continue;
    const auto* in = reinterpret_cast<const sockaddr_in*>(info->ai_addr);
    const unsigned char* bytes =
        reinterpret_cast<const unsigned char*>(&in->sin_addr);
    char text[16];
    std::snprintf(text, sizeof(text), "%u.%u.%u.%u", bytes[0], bytes[1],
                  bytes[2], bytes[3]);
    *address = text;
    status = kSuccess;
    break;
  }
  freeaddrinfo(found);
  return status;
}

ModuleHold::ModuleHold() : module_(nullptr) {
  HMODULE module = nullptr;
  // Counts as one more load of the module that holds this code.
  if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                         reinterpret_cast<LPCSTR>(&ModuleHold::Used),
                         &module)) {
    module_ = module;
  }
}

ModuleHold::~ModuleHold() {
  if (module_ != nullptr) FreeLibrary(static_cast<HMODULE>(module_));
}

void ModuleHold::LetGoAndEnd() {
  HMODULE module = static_cast<HMODULE>(module_);
  if (module == nullptr) return;
  module_ = nullptr;
  // Never returns into the module, which this may unload.
  FreeLibraryAndExitThread(module, 0);
}

bool ModuleHold::Used() { return true; }

}  // namespace SysUtils
