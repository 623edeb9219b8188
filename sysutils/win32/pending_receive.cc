#include "sysutils/pending_receive.h"

#include <windows.h>

namespace SysUtils {

// A blocking receive is I/O on the socket's handle, issued by whichever
// thread reads; the cancelled one fails with ERROR_OPERATION_ABORTED.
void EndPendingReceive(apr_os_sock_t fd) {
  CancelIoEx(reinterpret_cast<HANDLE>(fd), nullptr);
}

}  // namespace SysUtils
