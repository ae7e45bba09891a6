/*
 * Draws strings with a D3DX font owned by each teText, while the sprite, the batch flag, the lost
 * flag and the formatting buffer are shared by all instances. The constructor creates the sprite
 * when there is none, and the destructor of the last text releases it. Changing the face or the
 * height rebuilds the font at once, whereas Printf only stores the string that Render draws later.
 * The shared state has no locking, so texts must be used from one thread.
 */
#include "Engine/Render/Text.h"

#include <cstdarg>

#include "Engine/Core/WindowManager.h"
#include "Engine/Render/PrimitiveSupport.h"
#include "Engine/Render/Renderer.h"
#include "Platform/Win32/WideFormat.h"
#include "Platform/Win32/Window.h"

int teText::InstanceCount = 0;
ID3DXSprite* teText::SharedSprite = nullptr;
bool teText::BatchOpen = false;
bool teText::DeviceLost = false;
wchar_t teText::FormatBuffer[teTextMaxPrintf + 1] = {};

teText::teText()
{
    m_typeId = ETID_TEXT;
    ++InstanceCount;
    // Tests the pointer and not the count, so if an earlier text found no device, the next one
    // constructed tries again.
    if (!SharedSprite)
    {
        IDirect3DDevice9* device = teDrawDevice();
        if (!device || FAILED(D3DXCreateSprite(device, &SharedSprite)))
            SharedSprite = nullptr;
    }
    if (teRenderer* renderer = teGetRenderer())
        renderer->RegisterLostReset(this);
    ResetToDefaults();
}

teText::~teText()
{
    if (teRenderer* renderer = teGetRenderer())
        renderer->UnregisterLostReset(this);
    if (m_font)
        m_font->Release();
    if (--InstanceCount == 0 && SharedSprite)
    {
        if (BatchOpen)
            SharedSprite->End();
        BatchOpen = false;
        SharedSprite->Release();
        SharedSprite = nullptr;
    }
}

void teText::ResetToDefaults()
{
    m_rect = {0, 0, 0, 0};
    WindowManager* windows = teGetWindowManager();
    if (windows && windows->GetHWND())
        GetClientRect(windows->GetHWND(), &m_rect);
    else if (IDirect3DDevice9* device = teDrawDevice())
    {
        D3DVIEWPORT9 viewport;
        if (SUCCEEDED(device->GetViewport(&viewport)))
            m_rect = {0, 0, static_cast<LONG>(viewport.Width), static_cast<LONG>(viewport.Height)};
    }
    m_color = D3DCOLOR_ARGB(255, 255, 255, 255);
    m_face = L"Arial";
    m_height = 12;
    RecreateFont();
}

void teText::SetFont(const wchar_t* face)
{
    m_face = face ? face : L"";
    RecreateFont();
}

void teText::SetFontSize(int height)
{
    m_height = height;
    RecreateFont();
}

// Drops the old font before asking for a new one. Without a device, or when creation fails, m_font
// stays null and Render skips this text until a later rebuild succeeds.
void teText::RecreateFont()
{
    if (m_font)
        m_font->Release();
    m_font = nullptr;
    IDirect3DDevice9* device = teDrawDevice();
    if (!device)
        return;
    if (FAILED(D3DXCreateFontW(device, m_height, 0, FW_NORMAL, 0, FALSE, DEFAULT_CHARSET, 0, 0, 0, m_face.c_str(),
                               &m_font)))
    {
        m_font = nullptr;
        WindowManager::ConsolePrint(L"Text: no font for the face \"%s\"", m_face.c_str());
    }
}

void teText::SetRect(int x, int y, int width, int height)
{
    m_rect = {x, y, x + width, y + height};
}

void teText::MoveX(int v, bool set)
{
    // With left 10 and right 110, MoveX(30, true) shifts by 20 to 30 and 130, while MoveX(30,
    // false) gives 40 and 140.
    const LONG shift = set ? v - m_rect.left : v;
    m_rect.left += shift;
    m_rect.right += shift;
}

void teText::MoveY(int v, bool set)
{
    const LONG shift = set ? v - m_rect.top : v;
    m_rect.top += shift;
    m_rect.bottom += shift;
}

void teText::Printf(const wchar_t* format, ...)
{
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    WinVsnwprintf(FormatBuffer, teTextMaxPrintf + 1, format, args);
    va_end(args);
    // The copy is needed because the next Printf of any text overwrites the shared buffer.
    m_text = FormatBuffer;
}

void teText::EndSpriteBatch()
{
    if (!BatchOpen)
        return;
    BatchOpen = false;
    if (SharedSprite)
        SharedSprite->End();
}

void teText::Update(float) {}

void teText::Render()
{
    if (!SharedSprite || !m_font)
        return;
    if (!BatchOpen && SUCCEEDED(SharedSprite->Begin(D3DXSPRITE_ALPHABLEND)))
        BatchOpen = true;
    RECT rect = m_rect;
    m_font->DrawTextW(SharedSprite, m_text.c_str(), -1, &rect, DT_TOP | DT_LEFT, m_color);
    EndSpriteBatch();
}

void teText::OnLostDevice()
{
    // Every registered text gets this call, but only the first one passes it to the sprite: three
    // texts give one sprite call and three font calls. OnResetDevice clears the flag in the same
    // way.
    if (!DeviceLost)
    {
        DeviceLost = true;
        if (SharedSprite)
            SharedSprite->OnLostDevice();
    }
    if (m_font)
        m_font->OnLostDevice();
}

void teText::OnResetDevice()
{
    if (DeviceLost)
    {
        DeviceLost = false;
        if (SharedSprite)
            SharedSprite->OnResetDevice();
    }
    if (m_font)
        m_font->OnResetDevice();
}
