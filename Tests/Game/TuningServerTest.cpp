// The running program answers the post-processing tuning tool on 127.0.0.1:19888.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "Tests/Support/OwnNetwork.h"

namespace
{

// Forks the game headless, connects to it over loopback TCP, sends one brightness message and
// checks the bytes that come back. ConnectWithin bridges the start-up time by retrying, and
// ReceiveWithin gathers the reply stream into a string. The child's output goes to a temporary
// log, which explains failures and tells a taken port from a server that does not answer. The
// child is ended and reaped before the results are checked, so a failed check leaves no process
// behind.
int ConnectWithin(std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end)
    {
        // Each try gets its own socket, because a socket whose connect failed is not portably
        // reusable.
        int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(19888);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            return s;
        ::close(s);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
}

std::string ReceiveWithin(int s, size_t wanted, std::chrono::milliseconds limit)
{
    std::string got;
    const auto end = std::chrono::steady_clock::now() + limit;
    // TCP may split or join replies: the result can be short after a timeout or close, or up to 63
    // bytes longer than wanted.
    while (got.size() < wanted && std::chrono::steady_clock::now() < end)
    {
        pollfd p{s, POLLIN, 0};
        // The short poll lets the deadline be tested again about every 50 ms.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        char buffer[64];
        ssize_t n = ::recv(s, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        got.append(buffer, static_cast<size_t>(n));
    }
    return got;
}

TEST(TuningServerTest, TheRunningProgramAnswersOnLoopback)
{
    // In a network of its own the port is the game's; otherwise a free port is needed.
    const std::string skip = ClaimLoopbackPort(19888);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    const std::string binary = std::string(TE_BINARY_DIR) + "/bin/vivovuruzo";
    char logName[] = "/tmp/vivovuruzo-tuning-XXXXXX";
    int log = mkstemp(logName);
    ASSERT_GE(log, 0);
    pid_t pid = fork();
    if (pid == 0)
    {
        // Both streams share one file offset, so neither overwrites the other's text.
        dup2(log, 1);
        dup2(log, 2);
        if (chdir(TE_SOURCE_DIR) != 0)
            _exit(120);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("TE_HEADLESS", "1", 1);
        execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        // _exit skips the exit handlers and stdio buffers copied from the test process.
        _exit(121);
    }

    int client = ConnectWithin(std::chrono::seconds(20));
    std::string reply;
    if (client >= 0)
    {
        const std::string message = "tupaprocessor__brightness_0.5_0.5_0.5_";
        ::send(client, message.data(), message.size(), MSG_NOSIGNAL);
        // Two replies of 8 bytes each.
        reply = ReceiveWithin(client, 16, std::chrono::seconds(10));
        ::close(client);
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    close(log);
    std::ifstream in(logName);
    std::stringstream text;
    text << in.rdbuf();
    unlink(logName);
    const std::string output = text.str();

    if (output.find("Error while starting up the server") != std::string::npos)
        GTEST_SKIP() << "port 19888 is taken on this machine";
    ASSERT_GE(client, 0) << output;
    // One reply per frame: at least two in a row, each exactly "Tupa OK" and its terminator.
    ASSERT_GE(reply.size(), 16u) << output;
    // The explicit length keeps the embedded null bytes; without it the string would end after 7
    // characters.
    EXPECT_EQ(reply.substr(0, 16), std::string("Tupa OK\0Tupa OK\0", 16));
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
}

} // namespace
