// ID3DXFont: text drawn from a glyph atlas through a sprite, on FreeType and fontconfig.
//
// A face name is looked up first among the process's private fonts (AddFontResourceExW): a font
// file whose name without its extension starts the face name ("Chiller" and "Chiller Regular"
// find "Resources\Fonts\CHILLER.TTF"); then fontconfig matches the family, and a face it does not
// know (Arial, Segoe UI, a file path) falls back to its default sans face (DejaVu Sans). Glyphs
// are rendered on first use into 256 x 256 A8R8G8B8 managed textures: white, the coverage in alpha,
// so the sprite's modulation gives them the text's colour.
//
// Height follows Direct3D's logical units: a positive height is the cell height (ascender +
// descender), a negative one the character height (the em size). Layout is left-aligned from the
// top of the rectangle, one line per '\n', glyphs clipped to the rectangle.
#pragma once

#include "Platform/D3D9/D3D9.h"
#include "Platform/D3DX9/Sprite.h"

#define DEFAULT_CHARSET 1
#define FW_NORMAL 400
#define FW_BOLD 700

#define DT_TOP 0x000u
#define DT_LEFT 0x000u
/// Draws past the rectangle instead of clipping.
#define DT_NOCLIP 0x100u

struct ID3DXFont : public IUnknown
{
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    /// Draws count characters of text (-1: up to the terminating NUL) into rect in color, through
    /// sprite inside the caller's batch, or through a sprite of the font's own when sprite is
    /// null. format: DT_TOP | DT_LEFT, optionally DT_NOCLIP. Returns the height of the text drawn
    /// in pixels (0 on failure).
    virtual INT DrawTextW(ID3DXSprite* sprite, LPCWSTR text, INT count, RECT* rect, DWORD format,
                          D3DCOLOR color) = 0;
    /// The glyph textures are managed: both only return D3D_OK.
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;
};

/// width 0 keeps the face's proportions; weight FW_NORMAL or FW_BOLD; mipLevels, charSet,
/// outputPrecision, quality and pitchAndFamily are accepted and not used. D3DXERR_INVALIDDATA when
/// no font file can be found or opened.
HRESULT D3DXCreateFontW(IDirect3DDevice9* device, INT height, UINT width, UINT weight, UINT mipLevels, BOOL italic,
                        DWORD charSet, DWORD outputPrecision, DWORD quality, DWORD pitchAndFamily,
                        LPCWSTR faceName, ID3DXFont** font);

/// FR_PRIVATE: the font is known to this process only.
#define FR_PRIVATE 0x10u
/// Makes a font file known to the face lookup of D3DXCreateFontW (a Windows path, resolved like
/// every path). Returns 1 when the file exists, else 0. The font stays known until the process ends.
int AddFontResourceExW(LPCWSTR fileName, DWORD flags, void* reserved);
