// teGuiLabel: a line or block of text on the screen (HUD readouts, menu captions, editor
// values). It holds a text object (GuiText.h) that draws the text and keeps its own copy of the
// text, colour, face and size for saving. Its place is the text rectangle, remembered also as
// fractions of the client area so an owner can re-place it after a change of resolution; the
// element's Position is not used for drawing. Containers draw labels after all other widgets.
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Gui/GuiElement.h"
#include "Engine/Gui/GuiText.h"

/// Longest formatted label text, in characters; longer results are cut.
constexpr size_t teGuiLabelMaxText = 999;

class teGuiLabel : public teGuiElement
{
public:
    /// Kind 7; makes the text object (rectangle = client area, white, "Arial", 12).
    teGuiLabel();
    /// Deletes the text object.
    ~teGuiLabel() override;

    /// Moves the text rectangle by whole pixels (absolute: left or top := value, keeping the
    /// size); Position and the normalised position stay as they are.
    void MoveX(float value, bool absolute) override;
    void MoveY(float value, bool absolute) override;
    void Update(float dt) override;
    /// The text, when visible.
    void Render() override;
    /// The common keys (Position and Scale carry the text rectangle's corner and size, which is
    /// what Load places the label by), then the label's own.
    void Save(teFileIO& file) override;
    void Load(teFileIO& file) override;

    /// Pixels; the text rectangle and its fractions of the client area.
    void SetRect(int x, int y, int width, int height);
    /// The text rectangle from the fractions and the current client area.
    void UpdateTextRect();
    /// Wide printf-style format (Windows meaning of %s); the result is shown as it is, cut at
    /// teGuiLabelMaxText characters.
    void SetText(const wchar_t* format, ...);
    void SetColor(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue);
    void SetFont(const wchar_t* face);
    void SetFontSize(unsigned size);
    /// The text object back to its defaults; the label's stored colour, face and size stay.
    void ResetFont();

    const std::wstring& GetText() const { return m_text; }
    const std::wstring& GetFace() const { return m_face; }
    /// The colour as SetColor stored it, packed A8R8G8B8.
    uint32_t GetColor() const
    {
        return uint32_t(m_alpha) << 24 | uint32_t(m_red) << 16 | uint32_t(m_green) << 8 | m_blue;
    }
    unsigned GetFontSize() const { return m_fontSize; }
    RECT GetTextRect() const { return m_textObject->GetRect(); }
    D3DXVECTOR2 GetNormalizedSize() const { return D3DXVECTOR2(m_normalizedWidth, m_normalizedHeight); }
    teGuiText* GetTextObject() const { return m_textObject; }

private:
    void ShowText(const std::wstring& text);

    teGuiText* m_textObject; ///< owned
    std::wstring m_text;
    uint8_t m_alpha = 255;
    uint8_t m_red = 255;
    uint8_t m_green = 255;
    uint8_t m_blue = 255;
    std::wstring m_face;
    unsigned m_fontSize = 12;
    float m_normalizedWidth = 0.f;
    float m_normalizedHeight = 0.f;
};
