// The text a label shows, behind a small interface: the GUI needs only these operations of the
// renderer's on-screen text (teText: a Direct3D font drawn through one sprite shared by all
// texts), and tests can look at the rectangle without a font.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/Win32/Types.h"

class teGuiText
{
public:
    virtual ~teGuiText() {}
    /// Rectangle := the client area, opaque white, face "Arial", height 12.
    virtual void ResetToDefaults() = 0;
    virtual void SetFont(const wchar_t* face) = 0;
    /// Height in pixels.
    virtual void SetFontSize(int height) = 0;
    virtual void SetColor(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue) = 0;
    /// Pixels: left x, top y, right x + width, bottom y + height.
    virtual void SetRect(int x, int y, int width, int height) = 0;
    /// set: left := value and right keeps the width; otherwise both edges move by value.
    virtual void MoveX(int value, bool set) = 0;
    virtual void MoveY(int value, bool set) = 0;
    /// Shown as it is (never used as a format).
    virtual void SetText(const std::wstring& text) = 0;
    virtual void Update(float dt) = 0;
    /// The text in the rectangle, top-left aligned, in the colour.
    virtual void Render() = 0;
    virtual RECT GetRect() const = 0;
};

/// A new text over a teText at its defaults (owned by the caller).
teGuiText* teGuiCreateText();
/// Closes the shared text sprite batch when one was left open (teText::EndSpriteBatch).
void teGuiEndTextBatch();
