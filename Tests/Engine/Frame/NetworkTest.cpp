#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Frame/Network.h"
#include "Engine/Render/Postprocessing.h"
#include "Platform/Win32/MessageBox.h"

namespace
{

// A blocking TCP client on loopback.
class Client
{
public:
    explicit Client(uint16_t port)
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Client() { Close(); }
    bool Connected() const { return m_connected; }
    void Send(const std::string& text) { ::send(m_socket, text.data(), text.size(), MSG_NOSIGNAL); }
    /// Everything that arrives within a short wait.
    std::string Receive()
    {
        std::string got;
        pollfd p{m_socket, POLLIN, 0};
        while (::poll(&p, 1, 50) > 0)
        {
            char buffer[256];
            ssize_t n = ::recv(m_socket, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            got.append(buffer, static_cast<size_t>(n));
        }
        return got;
    }
    /// True when the server has closed the connection (after whatever it sent before).
    bool ClosedByServer()
    {
        pollfd p{m_socket, POLLIN, 0};
        char buffer[256];
        while (::poll(&p, 1, 100) > 0)
            if (::recv(m_socket, buffer, sizeof buffer, 0) <= 0)
                return true;
        return false;
    }
    void Close()
    {
        if (m_socket >= 0)
            ::close(m_socket);
        m_socket = -1;
    }
    void Abort()
    {
        linger hard{1, 0};
        ::setsockopt(m_socket, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        Close();
    }

private:
    int m_socket = -1;
    bool m_connected = false;
};

const std::string kReply("Tupa OK\0", 8);

class PPServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.SetListenOnAllAddresses(false);
        server.SetPostprocessing(&post);
        // Find a free port: bind port 0 once, read it back, then start the server there.
        int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        ::close(probe);
        server.SetPort(port);
        server.Start();
        ASSERT_TRUE(server.IsRunning());
    }
    /// Polls until the server holds count clients (one accept per poll).
    void AcceptClients(size_t count)
    {
        for (int i = 0; i < 100 && server.GetClientCount() < count; ++i)
        {
            server.Poll();
            ::usleep(1000);
        }
        ASSERT_EQ(server.GetClientCount(), count);
    }
    void PollAfterSend()
    {
        ::usleep(20000);
        server.Poll();
    }

    tePostprocessing post;
    tePPServer server;
    uint16_t port = 0;
};

TEST_F(PPServerTest, SilentClientsAreAnsweredEveryPoll)
{
    Client a(port);
    ASSERT_TRUE(a.Connected());
    AcceptClients(1);
    a.Receive();
    server.Poll();
    server.Poll();
    EXPECT_EQ(a.Receive(), kReply + kReply);
}

TEST_F(PPServerTest, TuningMessageReachesPostprocessingAndStaysInEffect)
{
    Client a(port);
    AcceptClients(1);
    a.Send("tupaprocessor__brightness_0.5_0.25_2_contrast_1.5_1_1_saturation_0_0.5_1_hue_0.75_grain_0.2_");
    PollAfterSend();
    EXPECT_FLOAT_EQ(server.GetBrightness(0), 0.5f);
    EXPECT_FLOAT_EQ(server.GetBrightness(1), 0.25f);
    EXPECT_FLOAT_EQ(server.GetBrightness(2), 2.f);
    EXPECT_FLOAT_EQ(server.GetContrast(0), 1.5f);
    EXPECT_FLOAT_EQ(server.GetSaturation(1), 0.5f);
    EXPECT_FLOAT_EQ(post.GetBrightness(), 0.5f);
    EXPECT_FLOAT_EQ(post.GetHue(), 0.75f);
    EXPECT_FLOAT_EQ(post.GetNoiseLevel(), 0.2f);

    // The text stays in effect: a game state changing the values is overridden at the next poll.
    post.SetBrightness(0.9f);
    server.Poll();
    EXPECT_FLOAT_EQ(post.GetBrightness(), 0.5f);
}

TEST_F(PPServerTest, MissingKeysTakeTheirDefaults)
{
    EXPECT_TRUE(server.HandleMessage("tupaprocessor__hue_0.5_"));
    EXPECT_FLOAT_EQ(server.GetHue(), 0.5f);
    EXPECT_FLOAT_EQ(server.GetGrain(), 0.f);
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_FLOAT_EQ(server.GetBrightness(c), 1.f);
        EXPECT_FLOAT_EQ(server.GetContrast(c), 1.f);
        EXPECT_FLOAT_EQ(server.GetSaturation(c), 1.f);
    }
}

TEST_F(PPServerTest, MalformedMessagesChangeNothing)
{
    ASSERT_TRUE(server.HandleMessage("tupaprocessor__grain_0.3_"));
    const char* rejected[] = {
        "xtupaprocessor__hue_1_",                       // first byte is not the marker's
        "tupa hue_1_",                                  // no marker
        "tupaprocessor__hue_123456789012_",             // value over 11 characters
        "tupaprocessor__hue_1",                         // value not ended by '_'
        "tupaprocessor__brightness_1_2",                // too few values
        "tupaprocessor__hue_nan_",                      // not a finite number
        "tupaprocessor__grain_inf_",
        "tupaprocessor__hue_1e999_",
    };
    for (const char* text : rejected)
    {
        EXPECT_FALSE(server.HandleMessage(text)) << text;
        EXPECT_FLOAT_EQ(server.GetGrain(), 0.3f) << text;
        EXPECT_FLOAT_EQ(server.GetHue(), 0.f) << text;
    }
    EXPECT_TRUE(server.HandleMessage("tupaprocessor__hue_abc_")); // no number reads as 0, as atof does
    EXPECT_FLOAT_EQ(server.GetHue(), 0.f);
}

TEST_F(PPServerTest, OversizedAndAbruptClientsLeaveTheOthersServed)
{
    Client a(port);
    Client b(port);
    Client c(port);
    AcceptClients(3);
    a.Receive();
    b.Receive();
    c.Receive();

    b.Send(std::string(4000, 'z')); // far more than one receive takes
    c.Abort();                      // reset without a goodbye
    for (int i = 0; i < 20; ++i)
        PollAfterSend();
    EXPECT_EQ(server.GetClientCount(), 2u);
    std::string got = a.Receive();
    ASSERT_GE(got.size(), 8u);
    EXPECT_EQ(got.substr(0, 8), kReply);

    b.Close(); // an orderly close is dropped too
    for (int i = 0; i < 5; ++i)
        PollAfterSend();
    EXPECT_EQ(server.GetClientCount(), 1u);
    a.Send("tupaprocessor__brightness_0.1_0.1_0.1_");
    PollAfterSend();
    EXPECT_FLOAT_EQ(post.GetBrightness(), 0.1f);
}

TEST_F(PPServerTest, TheLastSenderWins)
{
    Client a(port);
    Client b(port);
    AcceptClients(2);
    a.Send("tupaprocessor__hue_1_");
    PollAfterSend();
    b.Send("tupaprocessor__hue_2_");
    PollAfterSend();
    EXPECT_FLOAT_EQ(post.GetHue(), 2.f);
    a.Receive();
    server.Poll();
    EXPECT_EQ(a.Receive(), kReply);
    EXPECT_EQ(b.Receive().substr(0, 8), kReply);
}

TEST_F(PPServerTest, ClientsBeyondTheCapAreClosed)
{
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < teServer::kMaxClients + 2; ++i)
        clients.push_back(std::make_unique<Client>(port));
    for (int i = 0; i < 60; ++i)
    {
        server.Poll();
        ::usleep(1000);
    }
    EXPECT_EQ(server.GetClientCount(), static_cast<size_t>(teServer::kMaxClients));
}

// Sixteen silent connections once locked the tuning tool out for good. Now, when the server is
// full, the client silent longest makes room; a client that spoke keeps its place over silent ones.
TEST_F(PPServerTest, WhenFullTheClientSilentLongestMakesRoomForTheTuningTool)
{
    std::vector<std::unique_ptr<Client>> silent;
    for (int i = 0; i < teServer::kMaxClients; ++i)
    {
        silent.push_back(std::make_unique<Client>(port));
        AcceptClients(static_cast<size_t>(i + 1));
    }
    // The second client speaks once, which makes the first the one silent longest, then the third.
    silent[1]->Send("hello");
    PollAfterSend();

    Client tool(port);
    ASSERT_TRUE(tool.Connected());
    for (int i = 0; i < 5; ++i)
        PollAfterSend();
    EXPECT_EQ(server.GetClientCount(), static_cast<size_t>(teServer::kMaxClients));
    tool.Receive();
    tool.Send("tupaprocessor__brightness_0.3_0.3_0.3_");
    PollAfterSend();
    EXPECT_EQ(tool.Receive().substr(0, 8), kReply);
    EXPECT_FLOAT_EQ(post.GetBrightness(), 0.3f);

    EXPECT_TRUE(silent[0]->ClosedByServer());
    EXPECT_FALSE(silent[2]->ClosedByServer());
    // A second newcomer takes the third client's place, not the second's, nor the tool's.
    Client another(port);
    for (int i = 0; i < 5; ++i)
        PollAfterSend();
    EXPECT_EQ(server.GetClientCount(), static_cast<size_t>(teServer::kMaxClients));
    EXPECT_TRUE(silent[2]->ClosedByServer());
    silent[1]->Receive();
    server.Poll();
    EXPECT_EQ(silent[1]->Receive(), kReply);
    tool.Receive();
    server.Poll();
    EXPECT_EQ(tool.Receive(), kReply);
    EXPECT_EQ(another.Receive().substr(0, 8), kReply);
}

// Idle connections arriving faster than the server fills once made a client that talks the one
// silent longest, as if being accepted were speaking. Silence counts from the last message only.
TEST_F(PPServerTest, AClientThatTalksKeepsItsPlaceHoweverManyIdleConnectionsArrive)
{
    Client talker(port);
    AcceptClients(1);
    talker.Send("tupaprocessor__brightness_0.5_0.5_0.5_");
    PollAfterSend();
    talker.Receive();
    // More idle newcomers than the server holds arrive before the talker's next message.
    std::vector<std::unique_ptr<Client>> idle;
    for (int i = 0; i < teServer::kMaxClients + 4; ++i)
    {
        idle.push_back(std::make_unique<Client>(port));
        PollAfterSend(); // accepts it
    }
    EXPECT_EQ(server.GetClientCount(), static_cast<size_t>(teServer::kMaxClients));
    talker.Send("tupaprocessor__brightness_0.25_0.25_0.25_");
    PollAfterSend();
    EXPECT_EQ(talker.Receive().substr(0, 8), kReply);
    EXPECT_FLOAT_EQ(post.GetBrightness(), 0.25f);
    // The idle ones went in the order they came; the newer stay.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(idle[i]->ClosedByServer(), i < 5) << i;
    EXPECT_FALSE(idle.back()->ClosedByServer());
}

TEST(Server, PortRulesAndStartFailure)
{
    tePPServer server;
    server.Start(); // port 0: nothing
    EXPECT_FALSE(server.IsRunning());
    server.Poll();

    tePPServer holder;
    holder.SetListenOnAllAddresses(false);
    holder.SetPort(19889);
    holder.Start();
    if (!holder.IsRunning())
        GTEST_SKIP() << "port 19889 is busy on this machine";
    holder.SetPort(19890); // ignored while running
    EXPECT_EQ(holder.GetPort(), 19889);

    // A second server on the same port fails with the networking box and stays stopped.
    tePPServer second;
    second.SetListenOnAllAddresses(false);
    second.SetPort(19889);
    second.Start();
    EXPECT_FALSE(second.IsRunning());
    EXPECT_EQ(WinLastMessageBox().caption, L"VivoVuruzo Networking Error");
    EXPECT_EQ(WinLastMessageBox().text, L"Error while starting up the server");
    holder.Stop();
    EXPECT_FALSE(holder.IsRunning());
}

TEST(Network, StartupFailureShowsTheBoxAndGoesOn)
{
    WinFailNextWSAStartup();
    teNetwork network;
    EXPECT_EQ(WinLastMessageBox().caption, L"VivoVuruzo Error");
    EXPECT_EQ(WinLastMessageBox().text, L"Error detected while starting up the network system");
    network.Cleanup();
}

} // namespace
