#include "Engine/Gui/GuiText.h"

#include "Engine/Gui/GuiServices.h"

namespace
{
/// Keeps what it is given and draws nothing.
class tePlainGuiText : public teGuiText
{
public:
    tePlainGuiText() { ResetToDefaults(); }
    void ResetToDefaults() override
    {
        m_rect = RECT{0, 0, static_cast<LONG>(teGuiGetClientWidth()), static_cast<LONG>(teGuiGetClientHeight())};
    }
    void SetFont(const wchar_t*) override {}
    void SetFontSize(int) override {}
    void SetColor(uint8_t, uint8_t, uint8_t, uint8_t) override {}
    void SetRect(int x, int y, int width, int height) override { m_rect = RECT{x, y, x + width, y + height}; }
    void MoveX(int value, bool set) override
    {
        LONG width = m_rect.right - m_rect.left;
        m_rect.left = set ? value : m_rect.left + value;
        m_rect.right = set ? value + width : m_rect.right + value;
    }
    void MoveY(int value, bool set) override
    {
        LONG height = m_rect.bottom - m_rect.top;
        m_rect.top = set ? value : m_rect.top + value;
        m_rect.bottom = set ? value + height : m_rect.bottom + value;
    }
    void SetText(const std::wstring&) override {}
    void Update(float) override {}
    void Render() override {}
    RECT GetRect() const override { return m_rect; }

private:
    RECT m_rect{0, 0, 0, 0};
};

teGuiTextFactory g_factory = nullptr;
void (*g_endBatch)() = nullptr;
} // namespace

void teGuiSetTextSystem(teGuiTextFactory factory, void (*endBatch)())
{
    g_factory = factory;
    g_endBatch = endBatch;
}

teGuiText* teGuiCreateText()
{
    if (g_factory)
        if (teGuiText* text = g_factory())
            return text;
    return new tePlainGuiText;
}

void teGuiEndTextBatch()
{
    if (g_endBatch)
        g_endBatch();
}
