// libpng reports errors by longjmp to the setjmp of the call that started the decode: the frames
// it leaves are libpng's and those of ReadHeader and ReadPixels, which hold no objects to destroy.
#include <png.h>

#include <cstdio>
#include <cstring>

#include "Platform/D3DX9/DecodeBudget.h"
#include "Platform/D3DX9/RasterDecoders.h"

namespace
{

struct Source
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t at = 0;
    char error[256] = "PNG: could not be decoded";
    std::vector<png_bytep> rows; ///< here, not in the frames libpng's errors leave
};

void ReadBytes(png_structp png, png_bytep out, size_t count)
{
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (count > source->size - source->at)
        png_error(png, "the file ends before the image does");
    std::memcpy(out, source->data + source->at, count);
    source->at += count;
}

void OnError(png_structp png, png_const_charp message)
{
    auto* source = static_cast<Source*>(png_get_error_ptr(png));
    std::snprintf(source->error, sizeof source->error, "PNG: %s", message);
    png_longjmp(png, 1);
}

/// Warnings are about damage libpng reads past (an ancillary chunk's checksum, a bad gAMA).
void OnWarning(png_structp, png_const_charp) {}

png_voidp Allocate(png_structp, png_alloc_size_t size)
{
    return teDecodeBudgetMalloc(size);
}

void Release(png_structp, png_voidp p)
{
    teDecodeBudgetFree(p);
}

void ReadHeader(png_structp png, png_infop info, teRasterInfo* out)
{
    png_read_info(png, info);
    out->width = static_cast<int>(png_get_image_width(png, info));
    out->height = static_cast<int>(png_get_image_height(png, info));
    const bool alpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0;
    out->channels = alpha || png_get_valid(png, info, PNG_INFO_tRNS) ? 4 : 3;
}

/// The stored values as 8-bit B, G, R, A: palettes looked up, grey spread to the three colours,
/// the transparent colour as alpha 0, opaque alpha added where the file has none.
void ReadPixels(png_structp png, png_infop info, Source* source, teRasterPixels* out)
{
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t rowBytes = static_cast<size_t>(out->info.width) * 4;
    if (png_get_rowbytes(png, info) != rowBytes)
        png_error(png, "the rows do not come out as 4 bytes a pixel");
    out->bgra.resize(rowBytes * static_cast<size_t>(out->info.height));
    std::vector<png_bytep>& rows = source->rows;
    rows.resize(static_cast<size_t>(out->info.height));
    for (size_t y = 0; y < rows.size(); ++y)
        rows[y] = out->bgra.data() + y * rowBytes;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
}

/// The header, and the pixels when out is given, from one pass of libpng.
bool Run(Source* source, size_t budgetBytes, teRasterInfo* info, teRasterPixels* out)
{
    const teDecodeBudget budget(budgetBytes);
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, source, OnError, OnWarning, nullptr, Allocate,
                                               Release);
    png_infop header = png ? png_create_info_struct(png) : nullptr;
    if (!header)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(source->error, sizeof source->error, "PNG: out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png)) != 0)
    {
        png_destroy_read_struct(&png, &header, nullptr);
        return false;
    }
    png_set_read_fn(png, source, ReadBytes);
    ReadHeader(png, header, info);
    if (out)
        ReadPixels(png, header, source, out);
    png_destroy_read_struct(&png, &header, nullptr);
    return true;
}

bool Fail(const Source& source, std::string* error)
{
    if (error)
        *error = source.error;
    return false;
}

} // namespace

bool tePngInfo(const uint8_t* data, size_t size, teRasterInfo* info, std::string* error)
{
    Source source;
    source.data = data;
    source.size = size;
    // The header's chunks: a few compressed text or profile chunks at most.
    return Run(&source, teHeaderBudget(size), info, nullptr) || Fail(source, error);
}

bool tePngDecode(const uint8_t* data, size_t size, size_t budgetBytes, teRasterPixels* out, std::string* error)
{
    Source source;
    source.data = data;
    source.size = size;
    out->bgra.clear();
    if (Run(&source, budgetBytes, &out->info, out))
        return true;
    out->bgra.clear();
    return Fail(source, error);
}
