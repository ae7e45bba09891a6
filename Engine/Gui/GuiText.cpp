/*
 * Binds the GUI's text interface to the renderer's teText: a private adapter holds one teText by
 * value and passes each call straight on, so callers need just the interface and the factory. The
 * string is the exception, as it goes through a fixed format. Closing the sprite batch is a free
 * function because the texts share that batch.
 */
#include "Engine/Gui/GuiText.h"

#include "Engine/Render/Text.h"

namespace
{
/// The label's text as a teText.
class teRenderedGuiText : public teGuiText
{
public:
    void ResetToDefaults() override { m_text.ResetToDefaults(); }
    void SetFont(const wchar_t* face) override { m_text.SetFont(face); }
    void SetFontSize(int height) override { m_text.SetFontSize(height); }
    void SetColor(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue) override
    {
        m_text.SetColor(alpha, red, green, blue);
    }
    void SetRect(int x, int y, int width, int height) override { m_text.SetRect(x, y, width, height); }
    void MoveX(int value, bool set) override { m_text.MoveX(value, set); }
    void MoveY(int value, bool set) override { m_text.MoveY(value, set); }
    // Printf with "%s" shows the text as it is, percent signs included.
    void SetText(const std::wstring& text) override { m_text.Printf(L"%s", text.c_str()); }
    void Update(float dt) override { m_text.Update(dt); }
    void Render() override { m_text.Render(); }
    RECT GetRect() const override { return m_text.GetRect(); }

private:
    teText m_text;
};
} // namespace

teGuiText* teGuiCreateText()
{
    return new teRenderedGuiText;
}

void teGuiEndTextBatch()
{
    teText::EndSpriteBatch();
}
