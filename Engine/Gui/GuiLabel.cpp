/*
 * Passes drawing, movement and styling on to an owned text object, which holds the pixel
 * rectangle, while the label keeps what Save writes: text, colour, face and size. The setters
 * update both sides together, and Load ends by running the values it read through those same
 * setters, so the two agree afterwards. SetRect also stores the rectangle as fractions of the
 * client area, from which UpdateTextRect can rebuild it.
 */
#include "Engine/Gui/GuiLabel.h"

#include <cmath>
#include <cstdarg>

#include "Engine/Core/FileIO.h"
#include "Engine/Core/Strings.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Gui/GuiServices.h"
#include "Platform/Win32/WideFormat.h"

teGuiLabel::teGuiLabel() : m_textObject(teGuiCreateText())
{
    m_type = TEGK_LABEL;
}

teGuiLabel::~teGuiLabel()
{
    delete m_textObject;
}

void teGuiLabel::MoveX(float value, bool absolute)
{
    m_textObject->MoveX(static_cast<int>(value), absolute);
}

void teGuiLabel::MoveY(float value, bool absolute)
{
    m_textObject->MoveY(static_cast<int>(value), absolute);
}

void teGuiLabel::Update(float dt)
{
    m_textObject->Update(dt);
}

void teGuiLabel::Render()
{
    if (m_visible)
        m_textObject->Render();
}

void teGuiLabel::SetRect(int x, int y, int width, int height)
{
    SetNormalizedPosition(static_cast<float>(x), static_cast<float>(y));
    float clientWidth = teGuiGetClientWidth();
    float clientHeight = teGuiGetClientHeight();
    // A client size of 0, which is what comes back without a window manager, stores a fraction of
    // 0 instead of dividing by it. With a client 1280 wide, a width of 320 is kept as 0.25.
    m_normalizedWidth = clientWidth > 0.f ? width / clientWidth : 0.f;
    m_normalizedHeight = clientHeight > 0.f ? height / clientHeight : 0.f;
    m_textObject->SetRect(x, y, width, height);
}

// The casts drop part pixels: 0.25 of 1366 is 341.5 and becomes 341. Moves made through MoveX and
// MoveY are not in the fractions, so this call undoes them.
void teGuiLabel::UpdateTextRect()
{
    float width = teGuiGetClientWidth();
    float height = teGuiGetClientHeight();
    m_textObject->SetRect(static_cast<int>(width * m_normalizedPosition.x), static_cast<int>(height * m_normalizedPosition.y),
                          static_cast<int>(width * m_normalizedWidth), static_cast<int>(height * m_normalizedHeight));
}

void teGuiLabel::SetText(const wchar_t* format, ...)
{
    if (!format)
        return;
    wchar_t buffer[teGuiLabelMaxText + 1];
    va_list args;
    va_start(args, format);
    WinVsnwprintf(buffer, teGuiLabelMaxText + 1, format, args);
    va_end(args);
    // The last slot is terminated by hand, so the string ends inside the buffer whatever the
    // formatter leaves for a result that was too long.
    buffer[teGuiLabelMaxText] = L'\0';
    ShowText(buffer);
}

// Takes finished text, not a format. Load comes here rather than to SetText so that a percent sign
// in a saved string is shown as it is.
void teGuiLabel::ShowText(const std::wstring& text)
{
    m_text = text;
    m_textObject->SetText(m_text);
}

void teGuiLabel::SetColor(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue)
{
    m_alpha = alpha;
    m_red = red;
    m_green = green;
    m_blue = blue;
    m_textObject->SetColor(alpha, red, green, blue);
}

void teGuiLabel::SetFont(const wchar_t* face)
{
    m_face = face ? face : L"";
    m_textObject->SetFont(m_face.c_str());
}

void teGuiLabel::SetFontSize(unsigned size)
{
    m_fontSize = size;
    m_textObject->SetFontSize(static_cast<int>(size));
}

void teGuiLabel::ResetFont()
{
    m_textObject->ResetToDefaults();
}

void teGuiLabel::Save(teFileIO& file)
{
    // The rectangle travels in Position and Scale, as Load reads it back.
    D3DXVECTOR2 position = m_position;
    D3DXVECTOR2 scale = m_scale;
    RECT rect = m_textObject->GetRect();
    m_position = D3DXVECTOR2(static_cast<float>(rect.left), static_cast<float>(rect.top));
    m_scale = D3DXVECTOR2(static_cast<float>(rect.right - rect.left), static_cast<float>(rect.bottom - rect.top));
    // The base class saves the members, so the borrowed values must be in place before this call
    // and the label's own put back after it.
    teGuiElement::Save(file);
    m_position = position;
    m_scale = scale;
    file.AddData("String", teWStringToString(m_text));
    file.AddData("Alpha", m_alpha);
    file.AddData("Red", m_red);
    file.AddData("Green", m_green);
    file.AddData("Blue", m_blue);
    file.AddData("Font", teWStringToString(m_face));
    file.AddData("FontSize", m_fontSize);
}

void teGuiLabel::Load(teFileIO& file)
{
    teGuiElement::Load(file);
    std::string text, face;
    file.GetData("String", text);
    file.GetData("Alpha", m_alpha);
    file.GetData("Red", m_red);
    file.GetData("Green", m_green);
    file.GetData("Blue", m_blue);
    file.GetData("Font", face);
    // Read into a local so that a size out of range, 0 included, never reaches m_fontSize.
    unsigned fontSize = m_fontSize;
    file.GetData("FontSize", fontSize);
    // A glyph is drawn whole before it is placed: a height no screen shows would cost gigabytes.
    if (fontSize >= 1 && fontSize <= teGuiMaxFontSize)
        m_fontSize = fontSize;
    else
        WindowManager::ConsolePrint(L"{f=14;}Warning:{end} GUI layout <{f=10;}%S{end}>: FontSize %u is not from 1 to "
                                    L"%u; the field keeps its default",
                                    file.GetFileName().c_str(), fontSize, teGuiMaxFontSize);
    SetRect(static_cast<int>(m_position.x), static_cast<int>(m_position.y), static_cast<int>(m_scale.x),
            static_cast<int>(m_scale.y));
    ShowText(teStringToWString(text));
    SetColor(m_alpha, m_red, m_green, m_blue);
    SetFont(teStringToWString(face).c_str());
    SetFontSize(m_fontSize);
}
