/*
 * Serves a TCP tool that tunes the colour grading of the picture, without a thread of its own.
 * Start opens a listening socket, and each Poll takes in at most one new client, reads what the
 * clients have sent and passes the text through HandleText to tePPServer. There HandleMessage
 * parses it into the value members and ApplyValues hands them to the post-processing object. All
 * clients share m_buffer, so the newest text replaces the one before it, whoever sent it.
 */
#include "Engine/Frame/Network.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Engine/Core/IniReader.h"
#include "Engine/Render/Postprocessing.h"
#include "Platform/Win32/MessageBox.h"

namespace
{
const char kReply[8] = {'T', 'u', 'p', 'a', ' ', 'O', 'K', '\0'};
const char kMarker[] = "tupaprocessor__";
} // namespace

teNetwork::teNetwork()
{
    if (WSAStartup(MAKEWORD(2, 0), &m_data) != 0)
        MessageBoxW(nullptr, L"Error detected while starting up the network system", L"VivoVuruzo Error", MB_OK);
    m_started = true;
}

void teNetwork::Cleanup()
{
    if (m_started)
        WSACleanup();
    m_started = false;
}

teServer::teServer() = default;

int teServer::IncrementCounter(int)
{
    return m_counter++;
}

void teServer::OnEvent(int) {}

teServer::~teServer()
{
    Stop();
    // The protocol keeps clients open across a stop; the last owner closes them.
    for (const Client& client : m_clients)
        closesocket(client.socket);
    m_clients.clear();
}

void teServer::SetPort(uint16_t port)
{
    if (!m_running)
        m_port = port;
}

void teServer::Start()
{
    if (m_running || m_port == 0)
        return;
    // Read at every start until SetListenOnAllAddresses has been called; from then on the caller's
    // choice stands.
    if (m_listenFromSettings)
    {
        teIniReader ini(L"Resources\\Config\\engine.ini");
        m_listenAll = ini.ReadInt(L"Network", L"ListenOnAllAddresses", 0) != 0;
    }

    char port[8];
    std::snprintf(port, sizeof port, "%u", static_cast<unsigned>(m_port));
    addrinfo hints{};
    hints.ai_flags = AI_PASSIVE;
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    bool ok = getaddrinfo(m_listenAll ? nullptr : "127.0.0.1", port, &hints, &m_addressInfo) == 0 && m_addressInfo;
    if (ok)
    {
        m_socket = socket(m_addressInfo->ai_family, m_addressInfo->ai_socktype, m_addressInfo->ai_protocol);
        ok = m_socket != INVALID_SOCKET;
    }
    if (ok)
    {
        int yes = 1;
        // Has to come before bind. It lets a new Start bind the port although connections from an
        // earlier run linger on it, as they can after Stop, which leaves clients open.
        setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // Makes accept in Poll return at once when nobody is waiting; a blocking listener would
        // stall the frame there.
        u_long nonBlocking = 1;
        ok = bind(m_socket, m_addressInfo->ai_addr, m_addressInfo->ai_addrlen) == 0 &&
             ioctlsocket(m_socket, FIONBIO, &nonBlocking) == 0 && listen(m_socket, SOMAXCONN) == 0;
    }
    if (!ok)
    {
        MessageBoxW(nullptr, L"Error while starting up the server", L"VivoVuruzo Networking Error", MB_OK);
        if (m_socket != INVALID_SOCKET)
            closesocket(m_socket);
        m_socket = INVALID_SOCKET;
        if (m_addressInfo)
            freeaddrinfo(m_addressInfo);
        m_addressInfo = nullptr;
        return;
    }
    m_running = true;
}

void teServer::Stop()
{
    if (!m_running)
        return;
    if (m_addressInfo)
        freeaddrinfo(m_addressInfo);
    m_addressInfo = nullptr;
    closesocket(m_socket);
    m_socket = INVALID_SOCKET;
    m_running = false;
}

uint16_t teServer::GetBoundPort() const
{
    if (m_socket == INVALID_SOCKET)
        return 0;
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    // The port is stored in network byte order: 19888 is 0x4DB0, which a little-endian machine
    // would read as 0xB04D, or 45133, without ntohs.
    return ntohs(address.sin_port);
}

void teServer::AcceptOne()
{
    SOCKET client = accept(m_socket, nullptr, nullptr);
    if (client == INVALID_SOCKET)
        return;
    // Full: the client silent longest makes room, so idle connections cannot lock the tuning
    // tool out while every client that speaks keeps its place.
    if (static_cast<int>(m_clients.size()) >= kMaxClients)
        CloseClient(SilentLongest());
    // The accepted socket is given its own non-blocking mode, or recv in Poll could wait on a
    // quiet client.
    u_long nonBlocking = 1;
    ioctlsocket(client, FIONBIO, &nonBlocking);
    m_clients.push_back(Client{client, 0, ++m_events});
}

void teServer::CloseClient(size_t index)
{
    closesocket(m_clients[index].socket);
    m_clients.erase(m_clients.begin() + static_cast<std::ptrdiff_t>(index));
}

// Needs at least one client. For (lastHeard, connected) pairs (4, 1), (0, 2) and (0, 3), the
// second replaces the first because 0 < 4, and the third ties on 0 but connected later, so index 1
// is returned.
size_t teServer::SilentLongest() const
{
    size_t oldest = 0;
    for (size_t i = 1; i < m_clients.size(); ++i)
    {
        const Client& client = m_clients[i];
        const Client& best = m_clients[oldest];
        if (client.lastHeard < best.lastHeard ||
            (client.lastHeard == best.lastHeard && client.connected < best.connected))
            oldest = i;
    }
    return oldest;
}

void teServer::Poll()
{
    if (!m_running)
        return;
    AcceptOne();
    for (size_t i = 0; i < m_clients.size();)
    {
        char incoming[kReceiveSize];
        ssize_t received = recv(m_clients[i].socket, incoming, kReceiveSize, 0);
        m_lastReceive = static_cast<int>(received);
        if (received > 0)
        {
            m_clients[i].lastHeard = ++m_events;
            // Copied only when something arrived: a client with nothing to say falls through to
            // HandleText with the previous text intact. A full read of 512 bytes puts the
            // terminator at index 512, the last element of m_buffer.
            std::memcpy(m_buffer, incoming, static_cast<size_t>(received));
            m_buffer[received] = '\0';
        }
        else if (received == 0 || (WSAGetLastError() != WSAEWOULDBLOCK && WSAGetLastError() != WSAEINTR))
        {
            // The peer closed the connection, or the connection broke: drop the client.
            CloseClient(i);
            // The erase moved the next client into index i, so advancing here would skip it for
            // this poll.
            continue;
        }
        HandleText(m_buffer);
        // MSG_NOSIGNAL keeps a connection closed by the peer from raising SIGPIPE, which by
        // default ends the process.
        send(m_clients[i].socket, kReply, sizeof kReply, MSG_NOSIGNAL);
        ++i;
    }
}

tePPServer::tePPServer() = default;

void tePPServer::Poll()
{
    teServer::Poll();
}

// Finds the first occurrence of key in m_text and cuts the values at each '_':
// "brightness_1.5_0.8_1_" with count 3 gives 1.5, 0.8 and 1. On false, out may already hold the
// values before the bad one, so the caller has to restore it.
bool tePPServer::ParseKey(const char* key, int count, float defaultValue, float* out)
{
    const char* found = std::strstr(m_text, key);
    if (!found)
    {
        for (int i = 0; i < count; ++i)
            out[i] = defaultValue;
        return true;
    }
    const char* cursor = found + std::strlen(key);
    for (int i = 0; i < count; ++i)
    {
        const char* end = std::strchr(cursor, '_');
        if (!end || end - cursor > kValueLength)
            return false;
        char value[kValueLength + 1];
        std::memcpy(value, cursor, static_cast<size_t>(end - cursor));
        value[end - cursor] = '\0';
        const double number = std::atof(value);
        // The limit lies just under the largest float, so the cast below cannot overflow: "1e300"
        // is a finite double but is refused here.
        if (!std::isfinite(number) || std::fabs(number) > 3.4e38)
            return false;
        out[i] = static_cast<float>(number);
        cursor = end + 1;
    }
    return true;
}

bool tePPServer::ParseBrightness() { return ParseKey("brightness_", 3, 1.f, m_brightness); }
bool tePPServer::ParseContrast() { return ParseKey("contrast_", 3, 1.f, m_contrast); }
bool tePPServer::ParseSaturation() { return ParseKey("saturation_", 3, 1.f, m_saturation); }
bool tePPServer::ParseHue() { return ParseKey("hue_", 1, 0.f, &m_hue); }
bool tePPServer::ParseGrain() { return ParseKey("grain_", 1, 0.f, &m_grain); }

bool tePPServer::HandleMessage(const char* text)
{
    if (!text || text[0] != kMarker[0] || !std::strstr(text, kMarker))
        return false;
    // Parse into a copy so that a message that breaks the grammar changes nothing.
    const float brightness[3] = {m_brightness[0], m_brightness[1], m_brightness[2]};
    const float contrast[3] = {m_contrast[0], m_contrast[1], m_contrast[2]};
    const float saturation[3] = {m_saturation[0], m_saturation[1], m_saturation[2]};
    const float hue = m_hue;
    const float grain = m_grain;
    m_text = text;
    // A key that is absent sets its default instead of keeping the old value, so messages do not
    // add up: "tupaprocessor__hue_0.5_" sets hue to 0.5, but also brightness, contrast and
    // saturation to 1 and grain to 0.
    const bool ok = ParseBrightness() && ParseContrast() && ParseSaturation() && ParseHue() && ParseGrain();
    m_text = nullptr;
    if (!ok)
    {
        // The parsers write straight into the members, so a failure in a late key such as grain
        // has to undo the earlier ones too.
        std::memcpy(m_brightness, brightness, sizeof brightness);
        std::memcpy(m_contrast, contrast, sizeof contrast);
        std::memcpy(m_saturation, saturation, sizeof saturation);
        m_hue = hue;
        m_grain = grain;
        return false;
    }
    ApplyValues();
    return true;
}

void tePPServer::ApplyValues()
{
    if (!m_postprocessing)
        return;
    m_postprocessing->SetBrightnessR(m_brightness[0]);
    m_postprocessing->SetBrightnessG(m_brightness[1]);
    m_postprocessing->SetBrightnessB(m_brightness[2]);
    m_postprocessing->SetContrastR(m_contrast[0]);
    m_postprocessing->SetContrastG(m_contrast[1]);
    m_postprocessing->SetContrastB(m_contrast[2]);
    m_postprocessing->SetSaturationR(m_saturation[0]);
    m_postprocessing->SetSaturationG(m_saturation[1]);
    m_postprocessing->SetSaturationB(m_saturation[2]);
    m_postprocessing->SetHue(m_hue, true);
    m_postprocessing->SetNoiseLevel(m_grain, true);
}
