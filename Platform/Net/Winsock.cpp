/*
 * Starts and stops the socket library in name only, and turns the mode, close and error calls into
 * POSIX ones. Failures travel through errno: a call returns SOCKET_ERROR and WSAGetLastError
 * translates errno on demand, so ask before another call overwrites it. WSAStartup differs,
 * returning its error code directly.
 */
#include "Platform/Net/Winsock.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace
{
std::atomic<bool> g_failNextStartup{false};
}

int WSAStartup(WORD versionRequested, LPWSADATA data)
{
    // Reads and clears the flag in one atomic step, so a request fails one startup only.
    if (g_failNextStartup.exchange(false))
        return WSASYSNOTREADY;
    if (LOBYTE(versionRequested) < 1)
        return WSAEINVAL;
    if (data)
    {
        std::memset(data, 0, sizeof *data);
        data->wVersion = versionRequested;
        data->wHighVersion = MAKEWORD(2, 2);
        std::strcpy(data->szDescription, "POSIX sockets");
        std::strcpy(data->szSystemStatus, "Running");
    }
    return 0;
}

int WSACleanup()
{
    return 0;
}

int WSAGetLastError()
{
    switch (errno)
    {
    case 0:
        return 0;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    // Where both names share one value, a second case label would not compile.
    case EWOULDBLOCK:
#endif
    case EINPROGRESS:
        return WSAEWOULDBLOCK;
    case EINTR:
        return WSAEINTR;
    case ECONNRESET:
    case EPIPE:
        return WSAECONNRESET;
    case EBADF:
    case ENOTSOCK:
        return WSAENOTSOCK;
    case EINVAL:
        return WSAEINVAL;
    default:
        return 10000 + errno;
    }
}

int ioctlsocket(SOCKET s, long cmd, u_long* argp)
{
    if (cmd != static_cast<long>(FIONBIO) || !argp)
    {
        errno = EINVAL;
        return SOCKET_ERROR;
    }
    int flags = ::fcntl(s, F_GETFL, 0);
    if (flags < 0)
        return SOCKET_ERROR;
    // Changes the one bit and keeps the descriptor's other status flags.
    flags = *argp ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return ::fcntl(s, F_SETFL, flags) < 0 ? SOCKET_ERROR : 0;
}

int closesocket(SOCKET s)
{
    return ::close(s) == 0 ? 0 : SOCKET_ERROR;
}

void WinFailNextWSAStartup()
{
    g_failNextStartup = true;
}
