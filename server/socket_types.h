// The system's socket address types for the substitute server: the one place
// that knows which headers hold them.
#ifndef SERVER_SOCKET_TYPES_H_
#define SERVER_SOCKET_TYPES_H_

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#endif  // SERVER_SOCKET_TYPES_H_
