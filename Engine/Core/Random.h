// The engine's random generator: a Mersenne Twister (MT19937) with the engine's own seeding, so a
// seed gives the engine's sequence rather than the published generator's. GameCore keeps two
// process-wide generators (the profiler's and everyone else's); scripts make their own as "Random".
//
// Each generator carries a lock: the background loader draws from the second generator while the
// main thread does, and both see the sequence one thread would.
#pragma once

#include <cstdint>
#include <mutex>

class teRandom
{
public:
    static const int kStateSize = 624;

    /// Seeds with Initialize(seed).
    explicit teRandom(uint32_t seed);
    /// Copies the state (the copy draws the same sequence from here on).
    teRandom(const teRandom& other);
    teRandom& operator=(const teRandom& other);

    /// s[0] = seed, s[i] = 1812433253 * (s[i-1] ^ ((s[i-1] >> 30) + i)); then regenerates at once.
    /// Lua method "Initialize".
    void Initialize(uint32_t seed);
    /// The next 32-bit output.
    uint32_t NextUInt32();
    /// min + NextUInt32() mod (max - min + 1): one draw, uniform over [min, max] up to the modulo
    /// bias. The whole int range is a plain draw; max < min gives min (a draw is still taken).
    /// Lua method "RandInt".
    int RandInt(int min, int max);
    /// min + NextUInt32() * (max - min) * 2^-32: one draw in [min, max), never max itself (for
    /// max > min). Lua method "RandFloat".
    float RandFloat(float min, float max);

    bool IsSeeded() const { return m_seeded != 0; }

private:
    void Regenerate();
    uint32_t Draw(); ///< NextUInt32 with the lock held

    uint32_t m_state[kStateSize];
    int m_index = kStateSize; ///< 624: the state is regenerated before the next draw
    unsigned char m_seeded = 0;
    mutable std::mutex m_lock;
};
