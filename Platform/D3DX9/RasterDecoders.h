// PNG through libpng and JPEG through libjpeg-turbo, the decoders of the system's maintained
// libraries, into 8-bit B, G, R, A pixels as the texture loader stores them. The image decoders
// (Image.cpp) check the stated size against the file before calling them. libpng's working memory
// counts against a budget (DecodeBudget.h); libjpeg-turbo's memory manager holds the buffers that
// grow with the image (a progressive file's coefficients) within it, the others are a few rows,
// and a progressive JPEG may have only so many scans. Neither library prints: warnings are
// dropped (PNG) or refuse the file (JPEG, whose warnings mean damaged data), and errors come back
// as text. Safe on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// What a file's header says.
struct teRasterInfo
{
    int width = 0;
    int height = 0;
    /// 4 when the pixels carry alpha (or a PNG's transparent colour), 3 otherwise.
    int channels = 0;
};

/// A decoded image: width x height pixels, rows top-down, 4 bytes each (B, G, R, A).
struct teRasterPixels
{
    teRasterInfo info;
    std::vector<uint8_t> bgra;
};

/// Reads a PNG's header (and the chunks before its image data). False with the reason in error.
bool tePngInfo(const uint8_t* data, size_t size, teRasterInfo* info, std::string* error);
/// Decodes a whole PNG; libpng's working memory is held within budgetBytes. Gamma and colour
/// profiles are not applied (the stored values are the texels); 16-bit channels keep their high
/// byte. False with the reason in error, and a truncated or damaged stream is an error.
bool tePngDecode(const uint8_t* data, size_t size, size_t budgetBytes, teRasterPixels* out, std::string* error);

/// Reads a JPEG's header. False with the reason in error.
bool teJpegInfo(const uint8_t* data, size_t size, teRasterInfo* info, std::string* error);
/// Decodes a whole JPEG (grey, YCbCr, RGB, CMYK and YCCK) with the accurate integer transform and
/// smooth chroma upsampling; the whole-image buffers are held within budgetBytes. False with the
/// reason in error, also for data the library would only warn about (a truncated file).
bool teJpegDecode(const uint8_t* data, size_t size, size_t budgetBytes, teRasterPixels* out, std::string* error);
