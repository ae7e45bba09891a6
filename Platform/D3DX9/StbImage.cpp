#include "Platform/D3DX9/StbImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace
{

/// Bytes the current call may still take; every block carries its size in front of it.
thread_local size_t t_budget = 0;
thread_local size_t t_held = 0;
constexpr size_t kHeader = 16; // keeps the blocks 16-byte aligned
/// This file's own reason for the last refusal, when it refused before the decoder ran.
thread_local const char* t_failure = nullptr;

void* BudgetMalloc(size_t size)
{
    if (size > t_budget || t_held > t_budget - size)
        return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (!block)
        return nullptr;
    std::memcpy(block, &size, sizeof size);
    t_held += size;
    return block + kHeader;
}

void BudgetFree(void* p)
{
    if (!p)
        return;
    unsigned char* block = static_cast<unsigned char*>(p) - kHeader;
    size_t size;
    std::memcpy(&size, block, sizeof size);
    t_held -= size;
    std::free(block);
}

void* BudgetRealloc(void* p, size_t size)
{
    if (!p)
        return BudgetMalloc(size);
    unsigned char* block = static_cast<unsigned char*>(p) - kHeader;
    size_t old;
    std::memcpy(&old, block, sizeof old);
    if (size > old && (size - old > t_budget || t_held > t_budget - (size - old)))
        return nullptr;
    auto* grown = static_cast<unsigned char*>(std::realloc(block, size + kHeader));
    if (!grown)
        return nullptr;
    std::memcpy(grown, &size, sizeof size);
    t_held = t_held - old + size;
    return grown + kHeader;
}

/// memcpy for the decoder: it copies zero bytes from or to a null buffer (an empty PNG chunk
/// before any data), which memcpy does not allow.
void* CopyBytes(void* to, const void* from, size_t count)
{
    return count ? std::memcpy(to, from, count) : to;
}

/// stb_image 2.27 builds a JPEG Huffman table from sixteen counts without checking that they add
/// up to at most 256 symbols, and writes past the table when they do not. This walks the file's
/// segments the way the decoder does (fill bytes, stuffed and restart bytes in scan data) and
/// refuses a file with such a table, or one whose segments cannot be followed.
bool JpegHuffmanTablesFit(const uint8_t* data, size_t size, size_t at)
{
    while (at < size)
    {
        if (data[at] != 0xFF)
            return false;
        while (at < size && data[at] == 0xFF)
            ++at;
        if (at >= size)
            return true;
        const uint8_t marker = data[at++];
        if (marker == 0xD9) // end of image
            return true;
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (at + 2 > size)
            return true; // truncated: the decoder stops here too
        const size_t length = (size_t(data[at]) << 8) | data[at + 1];
        if (length < 2)
            return false;
        const size_t end = std::min(size, at + length);
        // The decoder reads a table's counts wherever the segment's end falls, and reads zeros
        // past the end of the file.
        if (marker == 0xC4)
            for (size_t table = at + 2; table < end;)
            {
                size_t symbols = 0;
                for (size_t i = table + 1; i <= table + 16 && i < size; ++i)
                    symbols += data[i];
                if (symbols > 256)
                    return false;
                table += 17 + symbols;
            }
        at = end;
        if (marker != 0xDA)
            continue;
        // Scan data runs to the next marker: 0xFF followed by neither 0 nor a restart marker.
        while (at < size)
        {
            if (data[at] != 0xFF)
            {
                ++at;
                continue;
            }
            size_t next = at + 1;
            while (next < size && data[next] == 0xFF)
                ++next;
            if (next >= size)
                return true;
            if (data[next] == 0x00 || (data[next] >= 0xD0 && data[next] <= 0xD7))
            {
                at = next + 1;
                continue;
            }
            at = next - 1; // at the marker's last 0xFF
            break;
        }
    }
    return true;
}

/// Where a JPEG's first segment starts (after its start-of-image marker, which the decoder finds
/// after any number of fill bytes), or 0 when the file is no JPEG.
size_t JpegStart(const uint8_t* data, size_t size)
{
    size_t at = 0;
    while (at < size && data[at] == 0xFF)
        ++at;
    return at > 0 && at < size && data[at] == 0xD8 ? at + 1 : 0;
}

bool JpegRefused(const uint8_t* data, size_t size)
{
    const size_t start = JpegStart(data, size);
    if (start == 0 || JpegHuffmanTablesFit(data, size, start))
        return false;
    t_failure = "a JPEG Huffman table holds more than 256 symbols, or the segments cannot be followed";
    return true;
}

/// Sets the budget for one call and restores nothing-allowed after it.
class Budget
{
public:
    explicit Budget(size_t bytes)
    {
        t_budget = bytes;
        t_held = 0;
    }
    ~Budget() { t_budget = 0; }
};

} // namespace

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define memcpy(to, from, count) CopyBytes(to, from, count)
#define STBI_MALLOC(size) BudgetMalloc(size)
#define STBI_REALLOC(p, size) BudgetRealloc(p, size)
#define STBI_FREE(p) BudgetFree(p)
#define STBI_NO_STDIO
// The texture formats the game reads; the others stay out of reach of content.
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_TGA
#define STBI_ONLY_BMP
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wtype-limits"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
#undef memcpy

bool StbImageInfo(const uint8_t* data, size_t size, int* width, int* height, int* channels)
{
    if (size > static_cast<size_t>(std::numeric_limits<int>::max()))
        return false;
    t_failure = nullptr;
    if (JpegRefused(data, size))
        return false;
    const Budget budget(size * 2 + (4u << 20));
    return stbi_info_from_memory(data, static_cast<int>(size), width, height, channels) != 0;
}

uint8_t* StbImageLoad(const uint8_t* data, size_t size, size_t budgetBytes, int* width, int* height, int* channels)
{
    if (size > static_cast<size_t>(std::numeric_limits<int>::max()))
        return nullptr;
    t_failure = nullptr;
    if (JpegRefused(data, size))
        return nullptr;
    const Budget budget(budgetBytes);
    return stbi_load_from_memory(data, static_cast<int>(size), width, height, channels, 4);
}

void StbImageFree(uint8_t* pixels)
{
    stbi_image_free(pixels);
}

const char* StbImageFailure()
{
    if (t_failure)
        return t_failure;
    // An unknown PNG chunk's reason begins with the chunk's type, which may be a NUL.
    const char* reason = stbi_failure_reason();
    return reason && *reason ? reason : "image could not be decoded";
}
