// Reading back what the device drew: the current render target (the back buffer unless a test
// set another) copied to system memory, as the whole-program and level tests check their frames.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

/// The rows of the game's HUD panel along the bottom of a frame.
constexpr int kHudPanelRows = 101;

struct IDirect3DDevice9;

/// The current render target of the engine's device (teGetDevice) as 0xAARRGGBB pixels, rows
/// top-down; width and height out. Empty (and 0 x 0) without a device or when it cannot be read.
std::vector<uint32_t> teReadBackBuffer(unsigned* width, unsigned* height);
/// The same of the given device (borrowed; null reads nothing), as for a test's own device.
std::vector<uint32_t> teReadBackBuffer(IDirect3DDevice9* device, unsigned* width, unsigned* height);
/// Writes the 0xAARRGGBB pixels (rows top-down) as a PNG file at path: 3 channels as RGB, 4 as
/// RGBA with every pixel opaque. False when the file cannot be written.
bool teWritePng(const std::string& path, const std::vector<uint32_t>& pixels, unsigned width, unsigned height,
                int channels = 4);

/// The largest of the 0xAARRGGBB pixel's red, green and blue (0 to 255).
inline int teBrightestChannel(uint32_t pixel)
{
    return std::max({int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF)});
}

/// Bright magenta: strong red and blue, next to no green (the missing-texture fallback, or a
/// surface washed out by a magenta light).
inline bool teIsMagenta(uint32_t pixel)
{
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return r >= 160 && b >= 140 && g <= 48 && std::abs(r - b) <= 80;
}
