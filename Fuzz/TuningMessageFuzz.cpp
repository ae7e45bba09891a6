// libFuzzer target for the tuning server's messages: the input is cut into the pieces one poll
// reads from a client (at most 512 bytes each) and each is handed to the server as its text. A
// find is any crash or sanitizer report, a value that is not finite after a message, or a refused
// message that changed a value.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Engine/Frame/Network.h"
#include "Engine/Render/Postprocessing.h"
#include "Fuzz/FuzzFolder.h"

namespace
{
struct Values
{
    float v[11];
};

Values Snapshot(const tePPServer& server)
{
    Values values;
    for (int i = 0; i < 3; ++i)
    {
        values.v[i] = server.GetBrightness(i);
        values.v[3 + i] = server.GetContrast(i);
        values.v[6 + i] = server.GetSaturation(i);
    }
    values.v[9] = server.GetHue();
    values.v[10] = server.GetGrain();
    return values;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnterFolder("tuning_message");
    static tePostprocessing* post = new tePostprocessing();
    tePPServer server;
    server.SetPostprocessing(post);
    char text[teServer::kReceiveSize + 1];
    for (size_t at = 0; at < size; at += teServer::kReceiveSize)
    {
        const size_t length = std::min<size_t>(teServer::kReceiveSize, size - at);
        std::memcpy(text, data + at, length);
        text[length] = '\0';
        const Values before = Snapshot(server);
        const bool applied = server.HandleMessage(text);
        const Values after = Snapshot(server);
        for (int i = 0; i < 11; ++i)
        {
            if (!std::isfinite(after.v[i]))
                std::abort();
            if (!applied && std::memcmp(&before.v[i], &after.v[i], sizeof(float)) != 0)
                std::abort();
        }
        if (!std::isfinite(post->GetBrightness()) || !std::isfinite(post->GetHue()) ||
            !std::isfinite(post->GetNoiseLevel()))
            std::abort();
    }
    fuzz::LeaveRun();
    return 0;
}
