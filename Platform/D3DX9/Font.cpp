// ID3DXFont on FreeType (glyph rendering) and fontconfig (face lookup); see Font.h.
#include "Platform/Win32/RefCounted.h"
#include "Platform/D3DX9/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "Platform/D3DX9/D3DX9.h"
#include "Platform/Win32/Path.h"
#include "Platform/Win32/WideFormat.h"

namespace
{

constexpr int kPageSize = 256; ///< edge of a glyph texture, in texels
// Blank texels right of and below each glyph, so filtered sampling at its edge does not pick up a
// neighbour.
constexpr int kGlyphPadding = 1;

// Library(), PrivateFonts() and FindFontFile() take no lock themselves; their callers here hold
// this one around them.
std::mutex g_fontLock; ///< FreeType's library object and the private font list
FT_Library g_library = nullptr;

struct PrivateFont
{
    std::string stem; ///< the file name without its extension, lower case
    std::string path; ///< resolved
};
std::vector<PrivateFont>& PrivateFonts()
{
    static std::vector<PrivateFont> fonts;
    return fonts;
}

// tolower is undefined for negative arguments, and a UTF-8 byte above 0x7F can be negative as a
// plain char, hence the cast.
std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Creates the FreeType library on first use. After a failure the pointer stays null, so the next
// call tries again. Call it with g_fontLock held.
FT_Library Library()
{
    if (!g_library && FT_Init_FreeType(&g_library) != 0)
        g_library = nullptr;
    return g_library;
}

/// The font file for a face (see Font.h); false when none is found.
bool FindFontFile(const std::string& face, bool bold, bool italic, bool privateFonts, std::string* path, int* index)
{
    const std::string lowered = Lower(face);
    // The whole stem has to be a prefix of the face name, and the first registered match wins;
    // bold and italic play no part here. An empty stem would match every name, so it is passed
    // over.
    for (const PrivateFont& font : PrivateFonts())
        if (privateFonts && !font.stem.empty() && lowered.compare(0, font.stem.size(), font.stem) == 0)
        {
            *path = font.path;
            *index = 0;
            return true;
        }
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Both substitutions have to run before FcFontMatch: they add the configured aliases and fill
    // in the properties the pattern leaves open. The match is the nearest font, not necessarily
    // the family asked for.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    bool found = false;
    if (match)
    {
        FcChar8* file = nullptr;
        int faceIndex = 0;
        // The string belongs to the match pattern, so it is copied into *path before
        // FcPatternDestroy frees it.
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
        {
            *path = reinterpret_cast<const char*>(file);
            // The index selects a face inside a collection file; a plain font file uses 0.
            if (FcPatternGetInteger(match, FC_INDEX, 0, &faceIndex) != FcResultMatch)
                faceIndex = 0;
            *index = faceIndex;
            found = true;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return found;
}

// A cached character. The page is an index rather than a pointer because m_pages moves its
// elements when it grows.
struct Glyph
{
    int page = -1; ///< -1: nothing to draw (a space, or a glyph too large for a page)
    RECT source = {0, 0, 0, 0};
    int left = 0, top = 0; ///< bitmap offset from the pen, y up from the baseline
    int advance = 0;
};

struct Page
{
    IDirect3DTexture9* texture = nullptr; ///< owned
    std::vector<uint32_t> texels;         ///< CPU copy, uploaded whole when dirty
    bool dirty = false;
    // The next free x on the open shelf, the shelf's top edge, and its tallest glyph so far with
    // padding, which is where the next shelf begins.
    int shelfX = 0, shelfY = 0, shelfHeight = 0;
};

// Characters are rendered once into the atlas and cached; each draw lays out the text, uploads the
// changed pages and then hands quads to a sprite. The object takes over the FT_Face passed to it
// and holds a reference on the device.
class Font : public teRefCounted<ID3DXFont>
{
public:
    // The face must already have its size set, because the metrics are read here. They are 26.6
    // fixed point and the descender is negative: ascender 1216 and descender -320 give an ascender
    // of 19 and a line height of 1536 >> 6 = 24 pixels.
    Font(IDirect3DDevice9* device, FT_Face face) : m_device(device), m_face(face)
    {
        m_device->AddRef();
        m_ascender = static_cast<int>(face->size->metrics.ascender >> 6);
        m_lineHeight = static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
        if (m_lineHeight <= 0)
            m_lineHeight = static_cast<int>(face->size->metrics.height >> 6);
    }

    HRESULT GetDevice(IDirect3DDevice9** device) override
    {
        if (!device)
            return D3DERR_INVALIDCALL;
        // The caller receives a reference of its own and has to release it.
        m_device->AddRef();
        *device = m_device;
        return D3D_OK;
    }

    // Works in two passes: layout collects the glyphs and their positions, rendering new ones on
    // the way, and drawing follows once the pages are uploaded. The result counts lines, not
    // pixels touched: "A\nB" at a line height of 24 returns 48, and empty text returns 0.
    INT DrawTextW(ID3DXSprite* sprite, LPCWSTR text, INT count, RECT* rect, DWORD format, D3DCOLOR color) override
    {
        if (!text || !rect)
            return 0;
        // DT_TOP and DT_LEFT are zero, so they cannot trigger this message.
        if (format & ~DT_NOCLIP)
            std::fprintf(stderr, "D3DX: DrawTextW format 0x%x is not supported and is ignored\n",
                         static_cast<unsigned>(format & ~DT_NOCLIP));
        const size_t length = count < 0 ? std::wcslen(text) : static_cast<size_t>(count);
        const bool clip = (format & DT_NOCLIP) == 0;
        ID3DXSprite* batch = sprite;
        if (!batch)
        {
            if (!m_ownSprite && FAILED(D3DXCreateSprite(m_device, &m_ownSprite)))
                return 0;
            batch = m_ownSprite;
            if (FAILED(batch->Begin(D3DXSPRITE_ALPHABLEND)))
                return 0;
        }
        // The pointers stay valid while later characters are added, because inserting into a
        // std::map does not move its existing entries.
        std::vector<std::pair<const Glyph*, POINT>> placed;
        int penX = rect->left;
        // Glyph offsets are measured from the baseline, so a rectangle top of 10 with an ascender
        // of 19 puts the first baseline at 29.
        int baseline = rect->top + m_ascender;
        int lines = length > 0 ? 1 : 0;
        for (size_t i = 0; i < length; ++i)
        {
            const wchar_t c = text[i];
            if (c == L'\n')
            {
                penX = rect->left;
                baseline += m_lineHeight;
                ++lines;
                continue;
            }
            // Skipped so that "\r\n" breaks the line once.
            if (c == L'\r')
                continue;
            const Glyph& glyph = GetGlyph(static_cast<unsigned long>(c));
            if (glyph.page >= 0)
                placed.push_back({&glyph, POINT{penX + glyph.left, baseline - glyph.top}});
            // The advance counts even without a bitmap; this is how a space moves the pen.
            penX += glyph.advance;
        }
        // Has to come after layout, which may have added glyphs, and before the draws that sample
        // them.
        UploadPages();
        for (const auto& item : placed)
            DrawGlyph(batch, *item.first, item.second, *rect, clip, color);
        // A caller's batch is left open for its further draws; the font ends just the batch it
        // began itself.
        if (!sprite)
            batch->End();
        return lines * m_lineHeight;
    }

    HRESULT OnLostDevice() override { return m_ownSprite ? m_ownSprite->OnLostDevice() : D3D_OK; }
    HRESULT OnResetDevice() override { return m_ownSprite ? m_ownSprite->OnResetDevice() : D3D_OK; }

private:
    // The device goes last, after the sprite and textures created from it. Closing the face
    // changes the shared FreeType library, hence the lock.
    ~Font() override
    {
        if (m_ownSprite)
            m_ownSprite->Release();
        for (Page& page : m_pages)
            if (page.texture)
                page.texture->Release();
        {
            std::lock_guard<std::mutex> lock(g_fontLock);
            FT_Done_Face(m_face);
        }
        m_device->Release();
    }

    const Glyph& GetGlyph(unsigned long codepoint)
    {
        auto found = m_glyphs.find(codepoint);
        if (found != m_glyphs.end())
            return found->second;
        // The entry is inserted before rendering, so a character that fails to load is remembered
        // as blank with no advance and is not tried again.
        Glyph& glyph = m_glyphs[codepoint];
        std::lock_guard<std::mutex> lock(g_fontLock);
        if (FT_Load_Char(m_face, codepoint, FT_LOAD_RENDER) != 0)
            return glyph;
        // The slot belongs to the face and is overwritten by the next FT_Load_Char, so everything
        // needed is copied out below.
        const FT_GlyphSlot slot = m_face->glyph;
        glyph.advance = static_cast<int>(slot->advance.x >> 6);
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        const FT_Bitmap& bitmap = slot->bitmap;
        const int width = static_cast<int>(bitmap.width), height = static_cast<int>(bitmap.rows);
        // Only 8-bit coverage bitmaps are copied. Other characters keep their advance but get no
        // page.
        if (width == 0 || height == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
            return glyph;
        int page = 0, x = 0, y = 0;
        if (!Place(width, height, &page, &x, &y))
            return glyph;
        Page& target = m_pages[page];
        for (int row = 0; row < height; ++row)
        {
            const unsigned char* line = bitmap.buffer + row * bitmap.pitch;
            // A coverage of 0x80 becomes 0x80FFFFFF. Rows are found through the bitmap's pitch,
            // which can differ from its width.
            for (int col = 0; col < width; ++col)
                target.texels[(y + row) * kPageSize + x + col] = (static_cast<uint32_t>(line[col]) << 24) | 0xFFFFFFu;
        }
        target.dirty = true;
        glyph.page = page;
        glyph.source = {x, y, x + width, y + height};
        return glyph;
    }

    /// Shelf packing into the last page, opening a new one when it is full.
    bool Place(int width, int height, int* page, int* x, int* y)
    {
        // The largest glyph side that fits is 255 texels, since 255 + 1 fills the page exactly.
        if (width + kGlyphPadding > kPageSize || height + kGlyphPadding > kPageSize)
            return false;
        // Only the newest page is considered; space left on earlier pages is not used again.
        if (m_pages.empty() || !Fits(m_pages.back(), width, height))
        {
            Page fresh;
            if (FAILED(m_device->CreateTexture(kPageSize, kPageSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                               &fresh.texture, nullptr)))
                return false;
            // Transparent but white, so filtering at a glyph's edge fades the alpha without
            // darkening the colour.
            fresh.texels.assign(kPageSize * kPageSize, 0x00FFFFFFu);
            m_pages.push_back(std::move(fresh));
        }
        Page& last = m_pages.back();
        // Starts a new shelf below the tallest glyph of this one. With shelfX at 250, a glyph 10
        // wide needs 261 texels and wraps. Fits has already checked the height left there.
        if (last.shelfX + width + kGlyphPadding > kPageSize)
        {
            last.shelfY += last.shelfHeight;
            last.shelfX = 0;
            last.shelfHeight = 0;
        }
        *page = static_cast<int>(m_pages.size()) - 1;
        *x = last.shelfX;
        *y = last.shelfY;
        last.shelfX += width + kGlyphPadding;
        last.shelfHeight = std::max(last.shelfHeight, height + kGlyphPadding);
        return true;
    }

    // Has to make the same choice as Place: a glyph that fits across goes on the open shelf, which
    // may grow taller for it, and otherwise the height is tested on the shelf below.
    static bool Fits(const Page& page, int width, int height)
    {
        if (page.shelfX + width + kGlyphPadding <= kPageSize)
            return page.shelfY + height + kGlyphPadding <= kPageSize;
        return page.shelfY + page.shelfHeight + height + kGlyphPadding <= kPageSize;
    }

    void UploadPages()
    {
        for (Page& page : m_pages)
        {
            if (!page.dirty)
                continue;
            D3DLOCKED_RECT locked;
            // The page stays dirty when the lock fails, so the next draw tries the upload again.
            if (FAILED(page.texture->LockRect(0, &locked, nullptr, 0)))
                continue;
            // Copied row by row because the locked pitch may be larger than the page's 1024 bytes.
            for (int row = 0; row < kPageSize; ++row)
                std::memcpy(static_cast<uint8_t*>(locked.pBits) + row * locked.Pitch, &page.texels[row * kPageSize],
                            kPageSize * 4);
            page.texture->UnlockRect(0);
            page.dirty = false;
        }
    }

    void DrawGlyph(ID3DXSprite* batch, const Glyph& glyph, POINT at, const RECT& rect, bool clip, D3DCOLOR color)
    {
        RECT source = glyph.source;
        LONG left = at.x, top = at.y;
        LONG right = left + (source.right - source.left), bottom = top + (source.bottom - source.top);
        if (clip)
        {
            // Cutting the source and shifting the position by the same amount keeps the visible
            // part unscaled. A glyph 10 wide at x 95 in a rectangle ending at 100 has cutRight 5
            // and draws its left 5 columns.
            const LONG cutLeft = std::max<LONG>(0, rect.left - left), cutTop = std::max<LONG>(0, rect.top - top);
            const LONG cutRight = std::max<LONG>(0, right - rect.right);
            const LONG cutBottom = std::max<LONG>(0, bottom - rect.bottom);
            source.left += cutLeft;
            source.top += cutTop;
            source.right -= cutRight;
            source.bottom -= cutBottom;
            // The glyph lies wholly outside the rectangle.
            if (source.right <= source.left || source.bottom <= source.top)
                return;
            left += cutLeft;
            top += cutTop;
        }
        const D3DXVECTOR3 position(static_cast<float>(left), static_cast<float>(top), 0.f);
        batch->Draw(m_pages[glyph.page].texture, &source, nullptr, &position, color);
    }

    IDirect3DDevice9* m_device; ///< a reference
    FT_Face m_face;             ///< owned
    int m_ascender = 0, m_lineHeight = 0;
    std::map<unsigned long, Glyph> m_glyphs;
    std::vector<Page> m_pages;
    ID3DXSprite* m_ownSprite = nullptr; ///< owned; made at the first draw without a sprite
};

} // namespace

// Looks up, opens and sizes the face under the font lock, then gives it to a new Font. *font is
// null after any failure past the argument check.
HRESULT D3DXCreateFontW(IDirect3DDevice9* device, INT height, UINT width, UINT weight, UINT mipLevels, BOOL italic,
                        DWORD charSet, DWORD outputPrecision, DWORD quality, DWORD pitchAndFamily,
                        LPCWSTR faceName, ID3DXFont** font)
{
    (void)mipLevels;
    (void)charSet;
    (void)outputPrecision;
    (void)quality;
    (void)pitchAndFamily;
    if (!device || !font)
        return D3DERR_INVALIDCALL;
    *font = nullptr;
    const std::string face = faceName ? WinWideToUtf8(faceName) : std::string();
    std::string path;
    int index = 0;
    FT_Face handle = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_fontLock);
        FT_Library library = Library();
        // The weight is reduced to two cases: FW_BOLD (700) asks for bold, FW_NORMAL (400) for
        // regular.
        const bool bold = weight >= 600, slanted = italic != FALSE;
        // A private font file that has gone away gives way to fontconfig's match.
        const auto open = [&](bool privateFonts) {
            return FindFontFile(face, bold, slanted, privateFonts, &path, &index) &&
                   FT_New_Face(library, path.c_str(), index, &handle) == 0;
        };
        if (!library || !(open(true) || open(false)))
        {
            std::fprintf(stderr, "D3DX: no font file for the face \"%s\"\n", face.c_str());
            return D3DXERR_INVALIDDATA;
        }
        FT_Size_RequestRec request;
        std::memset(&request, 0, sizeof request);
        // Positive heights are cell heights (ascender + descender), negative ones the em size.
        request.type = height >= 0 ? FT_SIZE_REQUEST_TYPE_CELL : FT_SIZE_REQUEST_TYPE_NOMINAL;
        // Sizes are requested in 26.6 units: a height of 24 becomes 1536 and -16 becomes an em of
        // 1024. Zero is raised to one pixel. Widening to long before negating avoids overflow at
        // the smallest INT where long is wider.
        const long pixels = std::max<long>(1, height >= 0 ? height : -static_cast<long>(height));
        request.height = pixels << 6;
        request.width = width > 0 ? static_cast<long>(width) << 6 : 0;
        if (FT_Request_Size(handle, &request) != 0)
        {
            // No Font owns the face yet, so it is closed here.
            FT_Done_Face(handle);
            std::fprintf(stderr, "D3DX: the face \"%s\" has no size %ld\n", face.c_str(), pixels);
            return D3DXERR_INVALIDDATA;
        }
    }
    *font = new Font(device, handle);
    return D3D_OK;
}

// Registers a file by path and stem without opening it as a font; D3DXCreateFontW finds out later
// whether FreeType can read it.
int AddFontResourceExW(LPCWSTR fileName, DWORD flags, void* reserved)
{
    (void)flags;
    (void)reserved;
    if (!fileName)
        return 0;
    const std::string resolved = WinResolvePath(std::wstring(fileName));
    struct stat info;
    if (resolved.empty() || stat(resolved.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    std::error_code error;
    // An absolute, normalised path lets two spellings of one file compare equal below, and still
    // opens after the working directory changes.
    const std::string path = std::filesystem::absolute(resolved, error).lexically_normal().string();
    std::string stem = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    // "CHILLER.TTF" becomes "chiller"; a name without a dot is kept whole.
    stem = Lower(stem.substr(0, stem.find_last_of('.')));
    std::lock_guard<std::mutex> lock(g_fontLock);
    for (const PrivateFont& known : PrivateFonts())
        if (known.path == path)
            return 1;
    PrivateFonts().push_back({stem, path});
    return 1;
}
