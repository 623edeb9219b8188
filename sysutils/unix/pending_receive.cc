#include "sysutils/pending_receive.h"

namespace SysUtils {

// The shutdown has already ended it with an end of file.
void EndPendingReceive(apr_os_sock_t) {}

}  // namespace SysUtils
