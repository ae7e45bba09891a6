// stb_image, compiled here from the installed header with a memory budget: every allocation the
// decoder makes during one call counts against a limit set from the image's stated size, and one
// past it fails the decode (stb_image then reports "outofmem") instead of taking gigabytes - a few
// hundred bytes of damaged PNG once had it ask for 1 GB. Only PNG, JPG, TGA and BMP are compiled
// in (the texture formats of the game's content), and JPEG files whose Huffman tables would
// overrun the decoder's (a fault of stb_image 2.27) are refused first. The decoder's functions
// are static to StbImage.cpp; the image decoders (Image.cpp) use only these. Safe on any thread.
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
