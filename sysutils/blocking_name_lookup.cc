#include <apr_network_io.h>

#include "sysutils/apr_pool.h"
#include "sysutils/name_lookup.h"

// APR's blocking lookup, for builds without a lookup that takes a deadline:
// Windows, and the thread sanitizer, which cannot follow the threads glibc
// starts for an asynchronous lookup.
namespace SysUtils {

class LingeringLookups::Lookup {};

Status LookUpIPv4(const std::string& host, int64_t /*timeout_ms*/,
                  std::string* address) {
  AprPool pool(0);
  apr_sockaddr_t* found = nullptr;
  const apr_status_t status = apr_sockaddr_info_get(
      &found, host.c_str(), APR_INET, 0, 0, pool.GetPool());
  if (status != APR_SUCCESS) return status;
  if (found == nullptr) return APR_EGENERAL;
  char* text = nullptr;
  if (apr_sockaddr_ip_get(&text, found) != APR_SUCCESS || text == nullptr) {
    return APR_EGENERAL;
  }
  *address = text;
  return kSuccess;
}

LingeringLookups::LingeringLookups() = default;
LingeringLookups::~LingeringLookups() = default;
void LingeringLookups::Keep(std::unique_ptr<Lookup>) {}
void LingeringLookups::Reap() {}

bool LookupHasDeadline() { return false; }

}  // namespace SysUtils
