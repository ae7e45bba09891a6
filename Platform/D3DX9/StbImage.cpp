/*
 * Compiles stb_image privately into this source and wraps it in a few functions. Reading the
 * header and decoding each put a decode budget in scope before entering the library, whose
 * allocations all go through the budget's own functions, so the budget object has to live until
 * the decoder returns. Decoded pixels come from that same allocator and must go back through
 * StbImageFree.
 */
#include "Platform/D3DX9/StbImage.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "Platform/D3DX9/DecodeBudget.h"

namespace
{

/// memcpy for the decoder: it may copy zero bytes from or to a null buffer, which memcpy does
/// not allow.
void* CopyBytes(void* to, const void* from, size_t count)
{
    return count ? std::memcpy(to, from, count) : to;
}

} // namespace

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define memcpy(to, from, count) CopyBytes(to, from, count)
#define STBI_MALLOC(size) teDecodeBudgetMalloc(size)
#define STBI_REALLOC(p, size) teDecodeBudgetRealloc(p, size)
#define STBI_FREE(p) teDecodeBudgetFree(p)
#define STBI_NO_STDIO
#define STBI_ONLY_TGA
#define STBI_ONLY_BMP
#include <stb_image.h>
#undef memcpy

bool StbImageInfo(const uint8_t* data, size_t size, int* width, int* height, int* channels)
{
    // The library takes the length as an int, so a larger size would turn negative or be cut
    // short.
    if (size > static_cast<size_t>(std::numeric_limits<int>::max()))
        return false;
    const teDecodeBudget budget(teHeaderBudget(size));
    return stbi_info_from_memory(data, static_cast<int>(size), width, height, channels) != 0;
}

uint8_t* StbImageLoad(const uint8_t* data, size_t size, size_t budgetBytes, int* width, int* height, int* channels)
{
    if (size > static_cast<size_t>(std::numeric_limits<int>::max()))
        return nullptr;
    const teDecodeBudget budget(budgetBytes);
    return stbi_load_from_memory(data, static_cast<int>(size), width, height, channels, 4);
}

void StbImageFree(uint8_t* pixels)
{
    stbi_image_free(pixels);
}

const char* StbImageFailure()
{
    const char* reason = stbi_failure_reason();
    return reason && *reason ? reason : "image could not be decoded";
}
