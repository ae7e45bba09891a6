// libjpeg-turbo reports errors by longjmp to the setjmp of the call that started the decode: the
// frames it leaves are libjpeg's and those of ReadHeader and ReadPixels, which hold no objects to
// destroy.
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>

#include "Platform/D3DX9/DecodeBudget.h"
#include "Platform/D3DX9/RasterDecoders.h"

namespace
{

/// Scans a progressive file may have: each pass over the whole image costs a full decode, so a
/// small file of thousands of empty scans would take minutes.
constexpr int kMaxScans = 500;

struct Errors
{
    jpeg_error_mgr library; ///< first, so libjpeg's pointer to it is one to this
    std::jmp_buf jump;
    char text[JMSG_LENGTH_MAX + 8] = "JPEG: could not be decoded";
};

[[noreturn]] void Stop(j_common_ptr cinfo, const char* reason)
{
    auto* errors = reinterpret_cast<Errors*>(cinfo->err);
    std::snprintf(errors->text, sizeof errors->text, "JPEG: %s", reason);
    std::longjmp(errors->jump, 1);
}

[[noreturn]] void OnError(j_common_ptr cinfo)
{
    // The library asks for a temporary file when its whole-image buffers would pass the budget.
    if (cinfo->err->msg_code == JERR_NO_BACKING_STORE)
        Stop(cinfo, "decoding needs more memory than the image's budget");
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    Stop(cinfo, message);
}

/// Level -1 is a warning, which always means damaged data (a truncated file, a broken stream):
/// the file is refused rather than shown half grey. Trace messages are dropped.
void OnMessage(j_common_ptr cinfo, int level)
{
    if (level < 0)
        OnError(cinfo);
}

void OnProgress(j_common_ptr cinfo)
{
    const auto* decoder = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decoder->input_scan_number > kMaxScans)
        Stop(cinfo, "the file holds too many progressive scans");
}

/// stb_image's rounding of a x b / 255.
uint8_t Scale(uint8_t a, uint8_t b)
{
    const unsigned t = static_cast<unsigned>(a) * b + 128;
    return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

/// CMYK as libjpeg gives it (inverted, as Adobe's files store it; YCCK converted) to B, G, R, A.
void CmykToBgra(uint8_t* pixels, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        uint8_t* p = pixels + i * 4;
        const uint8_t r = Scale(p[0], p[3]), g = Scale(p[1], p[3]), b = Scale(p[2], p[3]);
        p[0] = b;
        p[1] = g;
        p[2] = r;
        p[3] = 255;
    }
}

void ReadHeader(j_decompress_ptr cinfo, teRasterInfo* info)
{
    jpeg_read_header(cinfo, TRUE);
    info->width = static_cast<int>(cinfo->image_width);
    info->height = static_cast<int>(cinfo->image_height);
    info->channels = 3;
}

void ReadPixels(j_decompress_ptr cinfo, teRasterPixels* out)
{
    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    cinfo->dct_method = JDCT_ISLOW;
    cinfo->do_fancy_upsampling = TRUE;
    jpeg_start_decompress(cinfo);
    if (cinfo->output_width != cinfo->image_width || cinfo->output_height != cinfo->image_height ||
        cinfo->output_components != 4)
        Stop(reinterpret_cast<j_common_ptr>(cinfo), "the pixels do not come out as 4 bytes each");
    const size_t rowBytes = static_cast<size_t>(cinfo->output_width) * 4;
    out->bgra.resize(rowBytes * cinfo->output_height);
    while (cinfo->output_scanline < cinfo->output_height)
    {
        JSAMPROW row = out->bgra.data() + rowBytes * cinfo->output_scanline;
        jpeg_read_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_decompress(cinfo);
    if (cmyk)
        CmykToBgra(out->bgra.data(), out->bgra.size() / 4);
}

/// The header, and the pixels when out is given, from one pass of libjpeg.
bool Run(const uint8_t* data, size_t size, size_t budgetBytes, teRasterInfo* info, teRasterPixels* out,
         std::string* error)
{
    jpeg_decompress_struct cinfo;
    Errors errors;
    jpeg_progress_mgr progress;
    cinfo.err = jpeg_std_error(&errors.library);
    errors.library.error_exit = OnError;
    errors.library.emit_message = OnMessage;
    progress.progress_monitor = OnProgress;
    if (setjmp(errors.jump) != 0)
    {
        jpeg_destroy_decompress(&cinfo);
        if (error)
            *error = errors.text;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &progress;
    cinfo.mem->max_memory_to_use = static_cast<long>(budgetBytes); // the whole-image buffers
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    ReadHeader(&cinfo, info);
    if (out)
        ReadPixels(&cinfo, out);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

} // namespace

bool teJpegInfo(const uint8_t* data, size_t size, teRasterInfo* info, std::string* error)
{
    return Run(data, size, teHeaderBudget(size), info, nullptr, error);
}

bool teJpegDecode(const uint8_t* data, size_t size, size_t budgetBytes, teRasterPixels* out, std::string* error)
{
    out->bgra.clear();
    if (Run(data, size, budgetBytes, &out->info, out, error))
        return true;
    out->bgra.clear();
    return false;
}
