#include "sysutils/name_lookup.h"

#include <apr_errno.h>
#include <winsock2.h>
// After winsock2.h, which it needs.
#include <ws2tcpip.h>

#include "sysutils/hosts_file.h"

namespace SysUtils {

std::string HostsFilePath() {
  char system[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryA(system, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return std::string();
  return std::string(system) + "\\drivers\\etc\\hosts";
}

Status SystemLookUpIPv4(const std::string& host, std::string* address) {
  ADDRINFOA hints = {};
  hints.ai_family = AF_INET;  // so every answer is an IPv4 address
  ADDRINFOA* found = nullptr;
  // Winsock's error number, as APR reports it for a failed lookup.
  const int error = getaddrinfo(host.c_str(), nullptr, &hints, &found);
  if (error != 0) return APR_FROM_OS_ERROR(error);
  const SOCKADDR_IN* in = reinterpret_cast<SOCKADDR_IN*>(found->ai_addr);
  const Status status = in == nullptr ? APR_EGENERAL : kSuccess;
  if (in != nullptr) {
    *address =
        FormatIPv4(reinterpret_cast<const unsigned char*>(&in->sin_addr));
  }
  freeaddrinfo(found);
  return status;
}

Status NameNotFoundStatus() { return APR_FROM_OS_ERROR(WSAHOST_NOT_FOUND); }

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
