/*
 * Tries to move the process into a private network and probes the machine's own port only when
 * that is refused. ClaimLoopbackPort ties both steps together and carries the reason for the
 * refusal into its message.
 */
#include "Tests/Support/OwnNetwork.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool EnterOwnNetwork(std::string* why)
{
    // unshare moves the calling thread; threads and child processes it creates afterwards inherit
    // the namespace, so this must come before the game is started.
    if (unshare(CLONE_NEWNET) != 0)
    {
        if (why)
            *why = std::string("no network namespace of its own: ") + std::strerror(errno);
        return false;
    }
    // A new namespace has only loopback, and it is down.
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = s >= 0 && ::ioctl(s, SIOCGIFFLAGS, &request) == 0;
    if (up)
    {
        // The current flags were read first, so setting the two bits leaves the others as they
        // were.
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP | IFF_RUNNING);
        up = ::ioctl(s, SIOCSIFFLAGS, &request) == 0;
    }
    if (!up && why)
        *why = std::string("loopback of the new network namespace stays down: ") + std::strerror(errno);
    if (s >= 0)
        ::close(s);
    return up;
}

bool LoopbackPortFree(uint16_t port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    // Connections of an earlier run still in TIME_WAIT do not block the bind; a listening program
    // still does.
    int yes = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool free = ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return free;
}

std::string ClaimLoopbackPort(uint16_t port)
{
    // Success is remembered for the process, since a second namespace would cut it off from
    // programs started in the first. A refusal is tried again on the next call.
    static bool own = false;
    std::string why;
    if (!own)
        own = EnterOwnNetwork(&why);
    if (own || LoopbackPortFree(port))
        return std::string();
    return "TCP port " + std::to_string(port) + " on 127.0.0.1 is held by another program, and the test has " + why;
}
