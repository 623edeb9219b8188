// Ends a receive that another thread has in progress on a socket just shut
// down. Linux's shutdown wakes such a receive by itself; Winsock's does not
// (under wine it waits for data or its time-out), so there it is cancelled.
// One implementation in unix/, one in win32/. Used by AprTcpSocket only.
#ifndef SYSUTILS_PENDING_RECEIVE_H_
#define SYSUTILS_PENDING_RECEIVE_H_

#include <apr_portable.h>

namespace SysUtils {

// REQUIRES: the socket is shut down, so that a receive begun after this call
// fails at once.
void EndPendingReceive(apr_os_sock_t fd);

}  // namespace SysUtils

#endif  // SYSUTILS_PENDING_RECEIVE_H_
