// teText: one line (or several, split at '\n') of text drawn into a screen rectangle with a
// Direct3D font, through one sprite shared by all texts. The profiler and the GUI toolkit's labels
// make and draw texts directly; texts are not world entities.
//
// Each Render opens the shared sprite batch, draws and closes it again, so every text draws in a
// batch of its own; EndSpriteBatch closes a batch only when one was left open.
#pragma once

#include <string>

#include "Engine/Render/ILostReset.h"
#include "Engine/Scene/Entity.h"
#include "Platform/D3DX9/Font.h"

/// Longest text Printf keeps, in characters.
constexpr size_t teTextMaxPrintf = 999;

class teText : public Entity, public teILostReset
{
public:
    /// The first text makes the shared sprite; registers with the renderer's lost/reset list
    /// (when a renderer exists); ResetToDefaults.
    teText();
    /// Unregisters, releases the font; the last text releases the shared sprite.
    ~teText() override;

    /// The game window's client rectangle (the device's viewport without a window), opaque white,
    /// "Arial", height 12, and the font made again.
    void ResetToDefaults();
    /// The face name (Font.h tells how names find font files); the font is made again.
    void SetFont(const wchar_t* face);
    /// Height in logical units (positive: cell height in pixels); the font is made again.
    void SetFontSize(int height);
    void SetColor(uint8_t a, uint8_t r, uint8_t g, uint8_t b) { m_color = D3DCOLOR_ARGB(a, r, g, b); }
    /// Pixels: left x, top y, right x + width, bottom y + height.
    void SetRect(int x, int y, int width, int height);
    /// set: left := v and right keeps the width; otherwise left and right move by v (pixels).
    virtual void MoveX(int v, bool set);
    virtual void MoveY(int v, bool set);
    /// Formats (wide format, Windows meaning of %s) into the text, cut at teTextMaxPrintf
    /// characters. Pass L"%s" and the text to show text that may contain '%'.
    void Printf(const wchar_t* format, ...);

    /// Closes the shared sprite batch when one is open.
    static void EndSpriteBatch();
    static bool IsSpriteBatchOpen() { return BatchOpen; }

    /// Nothing to update.
    void Update(float dt) override;
    /// Draws the text into the rectangle in the colour, top-left aligned, clipped to it.
    void Render() override;

    /// The shared sprite reacts once however many texts exist; each font reacts for itself.
    void OnLostDevice() override;
    void OnResetDevice() override;

    const std::wstring& GetText() const { return m_text; }
    const std::wstring& GetFace() const { return m_face; }
    D3DCOLOR GetColor() const { return m_color; }
    int GetHeight() const { return m_height; }
    const RECT& GetRect() const { return m_rect; }
    ID3DXFont* GetFont() const { return m_font; }
    static ID3DXSprite* GetSharedSprite() { return SharedSprite; }
    static int GetInstanceCount() { return InstanceCount; }

private:
    void RecreateFont();

    std::wstring m_face;
    ID3DXFont* m_font = nullptr; ///< owned
    D3DCOLOR m_color = 0xFFFFFFFFu;
    std::wstring m_text;
    int32_t m_height = 12;
    RECT m_rect = {0, 0, 0, 0};

    static int InstanceCount;
    static ID3DXSprite* SharedSprite; ///< owned by the class
    static bool BatchOpen;
    static bool DeviceLost;
    static wchar_t FormatBuffer[teTextMaxPrintf + 1];
};
