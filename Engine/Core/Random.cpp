/*
 * Generates 32-bit numbers from a 624-word state that is rebuilt in one pass whenever it is used
 * up. Seeding, copying and drawing hold the object's lock. The ranged draws go through NextUInt32
 * and must not hold that lock themselves, because std::mutex is not recursive.
 */
#include "Engine/Core/Random.h"

#include <cmath>
#include <cstring>

teRandom::teRandom(uint32_t seed)
{
    Initialize(seed);
}

teRandom::teRandom(const teRandom& other)
{
    std::lock_guard<std::mutex> hold(other.m_lock);
    std::memcpy(m_state, other.m_state, sizeof(m_state));
    m_index = other.m_index;
    m_seeded = other.m_seeded;
}

teRandom& teRandom::operator=(const teRandom& other)
{
    // Also keeps the lock below from taking the same mutex twice.
    if (this == &other)
        return *this;
    // Takes both locks without deadlock, even if another thread assigns in the opposite direction.
    std::scoped_lock hold(m_lock, other.m_lock);
    std::memcpy(m_state, other.m_state, sizeof(m_state));
    m_index = other.m_index;
    m_seeded = other.m_seeded;
    return *this;
}

void teRandom::Initialize(uint32_t seed)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_state[0] = seed;
    for (uint32_t i = 1; i < kStateSize; ++i)
    {
        const uint32_t previous = m_state[i - 1];
        m_state[i] = 1812433253u * (previous ^ ((previous >> 30) + i));
    }
    Regenerate();
    m_seeded = 1;
}

void teRandom::Regenerate()
{
    for (int i = 0; i < kStateSize; ++i)
    {
        const uint32_t y = (m_state[i] & 0x80000000u) | (m_state[(i + 1) % kStateSize] & 0x7FFFFFFFu);
        // Works in place, so the order matters: from i = 227 on, the index wraps and reads words
        // already renewed in this pass.
        m_state[i] = m_state[(i + 397) % kStateSize] ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
    }
    m_index = 0;
}

uint32_t teRandom::Draw()
{
    if (m_index >= kStateSize)
        Regenerate();
    uint32_t y = m_state[m_index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

uint32_t teRandom::NextUInt32()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return Draw();
}

int teRandom::RandInt(int min, int max)
{
    // Drawn before the range check, so every call advances the sequence by one.
    const uint32_t draw = NextUInt32();
    if (max < min)
        return min;
    // In 64 bits the range of the whole int span (2^32 values) is no zero modulus.
    const uint64_t range = uint64_t(int64_t(max) - int64_t(min)) + 1;
    // For RandInt(1, 6) a draw of 10 gives 1 + 10 % 6 = 5.
    return int(int64_t(min) + int64_t(draw % range));
}

float teRandom::RandFloat(float min, float max)
{
    const uint32_t draw = NextUInt32();
    const float result = min + static_cast<float>(draw) * (max - min) * 2.3283064e-10f;
    // Draws within 128 of 2^32 round to 2^32 as floats and would give max; keep below it.
    if (max > min && result >= max)
        return std::nextafter(max, min);
    return result;
}
