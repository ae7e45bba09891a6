// The post-processing tuning server: an outside tool connects over TCP (port 19888) while the
// game runs and sets the colour grading of the final image. teNetwork starts the socket library,
// teServer is a small non-blocking server polled once per frame on the main thread, and
// tePPServer recognises the tuning message and hands its values to tePostprocessing.
//
// Wire protocol: a client sends text of at most 512 bytes; every poll of every connected client
// is answered with the 8 bytes "Tupa OK\0". A tuning message begins with 't', contains
// "tupaprocessor__" and may carry "brightness_R_G_B_", "contrast_R_G_B_", "saturation_R_G_B_",
// "hue_H_" and "grain_G_" anywhere, each value the text before the next '_'. The last text any
// client sent stays in effect and is applied again at every poll.
//
// The server has no login, so by default it listens on 127.0.0.1 only; [Network]
// ListenOnAllAddresses=1 in engine.ini opens it to every local IPv4 address.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/Net/Winsock.h"

class tePostprocessing;

class teNetwork
{
public:
    /// Starts the socket library; on failure shows "Error detected while starting up the network
    /// system" and goes on.
    teNetwork();
    /// Stops the library when it was started.
    void Cleanup();

private:
    WSADATA m_data{};
    bool m_started = false;
};

class teServer
{
public:
    /// Clients held at once. When full, a new client takes the place of the one whose last
    /// message is oldest, a client that has sent nothing yet going first (the earliest connected
    /// of those); silence alone never drops a client.
    static constexpr int kMaxClients = 16;
    static constexpr int kReceiveSize = 512;   ///< bytes read per client per poll

    teServer();
    /// Returns the counter, then increments it; the argument is not read.
    virtual int IncrementCounter(int unused);
    /// Does nothing.
    virtual void OnEvent(int unused);
    virtual ~teServer();
    /// Binds and listens on the port; nothing when running or when the port is 0. A failure shows
    /// "Error while starting up the server" and leaves the server stopped.
    virtual void Start();
    /// Closes the listening socket (clients stay connected).
    virtual void Stop();
    /// Only while stopped.
    virtual void SetPort(uint16_t port);
    virtual bool IsRunning() const { return m_running; }
    virtual SOCKET GetSocket() const { return m_socket; }
    /// Accepts at most one client (making room as kMaxClients says), then receives from and
    /// answers every client. Never blocks.
    virtual void Poll();

    uint16_t GetPort() const { return m_port; }
    /// The port actually bound (useful when the system picked it).
    uint16_t GetBoundPort() const;
    size_t GetClientCount() const { return m_clients.size(); }
    /// True to listen on every local address instead of 127.0.0.1 (read from engine.ini by Start).
    void SetListenOnAllAddresses(bool all) { m_listenAll = all; m_listenFromSettings = false; }

protected:
    /// Called for each client before its reply, with the text last received from any client.
    virtual void HandleText(const char* text) {}

private:
    struct Client
    {
        SOCKET socket;
        uint64_t lastHeard; ///< the server's event count when it last sent something; 0 never
        uint64_t connected; ///< the server's event count when it was accepted
    };

    void AcceptOne();
    void CloseClient(size_t index);
    /// The client that has been silent longest: the lowest lastHeard, then the lowest connected.
    size_t SilentLongest() const;

    int m_counter = 0;
    uint16_t m_port = 0;
    SOCKET m_socket = INVALID_SOCKET;
    addrinfo* m_addressInfo = nullptr;
    int m_lastReceive = 0;
    char m_buffer[kReceiveSize + 1] = {}; ///< shared by all clients; always terminated
    std::vector<Client> m_clients;
    uint64_t m_events = 0; ///< accepts and receipts so far: orders the clients by silence
    bool m_running = false;
    bool m_listenAll = false;
    bool m_listenFromSettings = true;
};

class tePPServer : public teServer
{
public:
    tePPServer();
    ~tePPServer() override = default;
    void Poll() override;

    virtual bool ParseBrightness();
    virtual bool ParseContrast();
    virtual bool ParseSaturation();
    virtual bool ParseHue();
    virtual bool ParseGrain();
    /// Hands the eleven values to the post-processing object (when one is set).
    virtual void ApplyValues();
    /// The object to tune; borrowed, must outlive the server or be reset to null.
    virtual void SetPostprocessing(tePostprocessing* postprocessing) { m_postprocessing = postprocessing; }

    /// Parses text as a tuning message. False when it is none, or when it breaks the grammar
    /// (a value over 11 characters, a value not ended by '_', a value that is no finite number):
    /// then nothing is applied.
    bool HandleMessage(const char* text);

    float GetBrightness(int channel) const { return m_brightness[channel % 3]; }
    float GetContrast(int channel) const { return m_contrast[channel % 3]; }
    float GetSaturation(int channel) const { return m_saturation[channel % 3]; }
    float GetHue() const { return m_hue; }
    float GetGrain() const { return m_grain; }

protected:
    void HandleText(const char* text) override { HandleMessage(text); }

private:
    /// Reads count values after key into out, or the default into every one when the key is absent.
    bool ParseKey(const char* key, int count, float defaultValue, float* out);

    static constexpr int kValueLength = 11;
    int m_keyLengths[6] = {15, 11, 9, 11, 4, 6};
    const char* m_text = nullptr;
    tePostprocessing* m_postprocessing = nullptr;
    float m_brightness[3] = {1.f, 1.f, 1.f};
    float m_contrast[3] = {1.f, 1.f, 1.f};
    float m_saturation[3] = {1.f, 1.f, 1.f};
    float m_hue = 0.f;
    float m_grain = 0.f;
};
