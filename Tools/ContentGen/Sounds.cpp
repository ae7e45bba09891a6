#include <cmath>

#include "Tools/ContentGen/Content.h"

namespace content
{

int GenerateSounds(const std::string& root)
{
    // A one-second 440 Hz tone at half scale, 44.1 kHz mono.
    const int rate = 44100;
    std::vector<int16_t> tone(rate);
    for (int i = 0; i < rate; ++i)
        tone[i] = static_cast<int16_t>(16384.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * i / rate));
    return WriteFile(root, "Resources/Sound/Test/tone.wav", EncodeWav(rate, 1, tone)) ? 0 : 1;
}

} // namespace content
