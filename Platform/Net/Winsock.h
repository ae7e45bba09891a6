// The Winsock 2 subset the engine's TCP server calls, over POSIX sockets. The BSD calls (socket,
// bind, listen, accept, recv, send, getaddrinfo) already carry Winsock's names and meanings; this
// adds the Windows-only ones and the error codes.
#pragma once

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "Platform/Win32/Types.h"

typedef int SOCKET;
#define INVALID_SOCKET (-1)
#define SOCKET_ERROR (-1)
typedef unsigned long u_long;

#define WSAEINTR 10004
#define WSAEWOULDBLOCK 10035
#define WSAECONNRESET 10054
#define WSAENOTSOCK 10038
#define WSAEINVAL 10022
#define WSASYSNOTREADY 10091

#ifndef FIONBIO
#define FIONBIO 0x8004667E
#endif

struct WSADATA
{
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[257];
    char szSystemStatus[129];
};
typedef WSADATA* LPWSADATA;

/// Starts the library (always succeeds here unless the version asked for is below 1.0).
int WSAStartup(WORD versionRequested, LPWSADATA data);
int WSACleanup();
/// The last socket error of this thread as a Winsock code (WSAEWOULDBLOCK for EAGAIN, ...).
int WSAGetLastError();
/// FIONBIO with *argp nonzero makes the socket non-blocking.
int ioctlsocket(SOCKET s, long cmd, u_long* argp);
int closesocket(SOCKET s);

/// Test seam: makes the next WSAStartup fail.
void WinFailNextWSAStartup();
