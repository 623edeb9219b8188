// An APR socket that dies with its object: shut down, closed, pool freed.
// Used by one thread at a time.
#ifndef SYSUTILS_APR_SOCKET_H_
#define SYSUTILS_APR_SOCKET_H_

#include "sysutils/apr_object.h"

struct apr_socket_t;

namespace SysUtils {

class AprSocket : public AprObject {
 public:
  AprSocket() : socket_(nullptr) {}
  ~AprSocket() override;

 protected:
  apr_socket_t* socket_;  // null until created and after closing
};

}  // namespace SysUtils

#endif  // SYSUTILS_APR_SOCKET_H_
