// stb_image for the texture formats without a maintained system decoder here, TGA and BMP,
// compiled from the installed header with a memory budget (DecodeBudget.h): one allocation past it
// fails the decode (stb_image then reports "outofmem"). No other format is compiled in. The
// decoder's functions are static to StbImage.cpp; the image decoders (Image.cpp) use only these.
// Safe on any thread.
#pragma once

#include <cstddef>
#include <cstdint>

/// stbi_info_from_memory: the size and stored channels from the header. False for an unknown or
/// damaged header (the reason in StbImageFailure).
bool StbImageInfo(const uint8_t* data, size_t size, int* width, int* height, int* channels);
/// stbi_load_from_memory into 4 channels, within budgetBytes of working memory. Null on failure.
/// The pixels are freed with StbImageFree.
uint8_t* StbImageLoad(const uint8_t* data, size_t size, size_t budgetBytes, int* width, int* height, int* channels);
void StbImageFree(uint8_t* pixels);
/// stbi_failure_reason of the calling thread's last call, never null.
const char* StbImageFailure();
