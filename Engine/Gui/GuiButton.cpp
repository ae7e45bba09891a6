/*
 * Turns polled mouse and pad input into clicks, and keeps a textured quad placed on the screen for
 * drawing and hit testing. Create builds the quad in its own space; UpdateTransform derives the
 * placed vertices, the scaled size and the bounds from it, and Render and HitTest work from those
 * results. The button state joins the two halves: the input handlers move it, Render picks the
 * texture by it, and a click follows its change from Down or Over back to Up. Save writes file
 * names instead of resources, so Load runs Create first and then acquires the resources again
 * through the setters.
 */
#include "Engine/Gui/GuiButton.h"

#include <cmath>

#include "Engine/Core/FileIO.h"
#include "Engine/Core/InputCodes.h"
#include "Engine/Core/Strings.h"
#include "Engine/Core/XboxController.h"
#include "Engine/Gui/GuiServices.h"
#include "Engine/Physics/GeometryTests.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/Shader.h"
#include "Engine/Render/Sound.h"
#include "Engine/Render/Texture.h"

namespace
{
// Indexed by button state, like m_slots: 0 Up, 1 Over, 2 Down. Save and Load share these keys, so
// a renamed key no longer finds the value in layouts already saved.
const char* const kTextureFileKeys[3] = {"utfile", "otfile", "dtfile"};
const char* const kTextureKindKeys[3] = {"uttype", "ottype", "dttype"};
const char* const kSoundFileKeys[3] = {"usfile", "osfile", "dsfile"};
const char* const kShaderFileKeys[3] = {"ushfile", "oshfile", "dshfile"};

/// Position, colour and texture coordinates of the quad's vertex declaration.
const D3DVERTEXELEMENT9 kDeclaration[] = {
    {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
    {0, 16, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    {0, 20, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END(),
};

bool Usable(const wchar_t* path)
{
    return path && teFileExists(path);
}

template <class Kind>
void Drop(Kind*& held)
{
    // The release goes through a base-class copy of the pointer, so held has to be cleared
    // separately or it would keep pointing at a reference already given up.
    Resource* slot = held;
    teGuiReleaseHeld(slot);
    held = nullptr;
}
} // namespace

teGuiButton::teGuiButton()
{
    m_type = TEGK_BUTTON;
}

teGuiButton::~teGuiButton()
{
    teGuiReleaseQuadBuffer(m_vertexBuffer);
    teGuiReleaseDeclaration(m_declaration);
    ReleaseResources();
}

void teGuiButton::ReleaseResources()
{
    for (Slot& slot : m_slots)
    {
        Drop(slot.texture);
        Drop(slot.sound);
        Drop(slot.shader);
    }
}

void teGuiButton::Create(int x, int y, int width, int height)
{
    // Create may run again on a live button, as Load does: the old quad buffer is released first,
    // while the declaration is the same for every size and is kept.
    teGuiReleaseQuadBuffer(m_vertexBuffer);
    if (!m_declaration)
    {
        if (teRenderer* renderer = teGetRenderer())
            renderer->CreateVertexDeclaration(kDeclaration, &m_declaration);
        else if (IDirect3DDevice9* device = teGuiGetDevice())
            device->CreateVertexDeclaration(kDeclaration, &m_declaration);
    }
    SetPosition(static_cast<float>(x), static_cast<float>(y));
    float w = static_cast<float>(width);
    float h = static_cast<float>(height);
    m_size = m_originalSize = D3DXVECTOR2(w, h);
    teGuiMakeQuad(m_quad, 0.f, 0.f, w, h);
    m_vertexBuffer = teGuiCreateQuadBuffer(m_quad);
    m_bounds[0] = D3DXVECTOR2(0.f, 0.f);
    m_bounds[1] = D3DXVECTOR2(w, 0.f);
    m_bounds[2] = D3DXVECTOR2(0.f, h);
    m_bounds[3] = D3DXVECTOR2(w, h);
    m_center = D3DXVECTOR2(w * 0.5f, h * 0.5f);
    // Forces a placement now, so the buffer and the bounds take in the position, rotation and
    // scale instead of the plain rectangle at the origin set above.
    m_dirty = true;
    UpdateTransform();
}

void teGuiButton::UpdateTransform()
{
    if (!TransformQuad(m_quad, m_placed))
        return;
    teGuiWriteQuadBuffer(m_vertexBuffer, m_placed);
    m_size = D3DXVECTOR2(m_originalSize.x * m_scale.x, m_originalSize.y * m_scale.y);
    // Strip order: (0, 0), (0, h), (w, 0), (w, h).
    m_bounds[0] = D3DXVECTOR2(m_placed[0].x, m_placed[0].y);
    // Corners 1 and 2 swap places here: the strip's second vertex is the bottom left, while the
    // bounds keep the top right second.
    m_bounds[1] = D3DXVECTOR2(m_placed[2].x, m_placed[2].y);
    m_bounds[2] = D3DXVECTOR2(m_placed[1].x, m_placed[1].y);
    m_bounds[3] = D3DXVECTOR2(m_placed[3].x, m_placed[3].y);
    // The centre is half the scaled size, relative to the button's corner, with the edges cut to
    // whole pixels. Position 10.6 and width 25.5 give left 10, right 35 and a centre x of 12.5.
    long left = static_cast<long>(m_position.x);
    long top = static_cast<long>(m_position.y);
    long right = static_cast<long>(left + m_size.x);
    long bottom = static_cast<long>(top + m_size.y);
    m_center = D3DXVECTOR2((right - left) * 0.5f, (bottom - top) * 0.5f);
}

void teGuiButton::SetSizeX(float width)
{
    m_originalSize.x = width;
    // Vertices 2 and 3 are the right edge in strip order. The scaled size and the bounds keep
    // their old values until UpdateTransform runs.
    m_quad[2].x = m_quad[3].x = width;
    m_dirty = true;
}

void teGuiButton::SetSizeY(float height)
{
    m_originalSize.y = height;
    m_quad[1].y = m_quad[3].y = height;
    m_dirty = true;
}

void teGuiButton::ApplyScreenScale()
{
    float width = teGuiGetClientWidth();
    float height = teGuiGetClientHeight();
    // Truncation keeps the button on whole pixels: a client width of 1366 and a normalised x of
    // 0.25 give 341.5, placed at 341.
    SetPosition(std::trunc(width * m_normalizedPosition.x), std::trunc(height * m_normalizedPosition.y));
    SetSizeX(std::trunc(width * m_normalizedSize.x));
    SetSizeY(std::trunc(height * m_normalizedSize.y));
}

void teGuiButton::SetTexture(int state, const wchar_t* path, int kind)
{
    if (!Usable(path))
        return;
    Slot& slot = m_slots[state];
    Drop(slot.texture);
    slot.texture = teGuiAcquireTexture(path, kind);
    slot.textureKind = kind;
    slot.textureFile = teWStringToString(path);
}

void teGuiButton::SetSound(int state, const wchar_t* path)
{
    if (!Usable(path))
        return;
    Slot& slot = m_slots[state];
    Drop(slot.sound);
    slot.sound = teGuiAcquireSound(path);
    slot.soundFile = teWStringToString(path);
}

void teGuiButton::SetShader(int state, const wchar_t* path)
{
    if (!Usable(path))
        return;
    Slot& slot = m_slots[state];
    Drop(slot.shader);
    slot.shader = teGuiAcquirePixelShader(path, false);
    slot.shaderFile = teWStringToString(path);
}

teTextureBase* teGuiButton::GetTexture(int state) const
{
    // A state outside 0 to 2 yields null, so Render then leaves the stage's texture alone.
    // SetButtonState and Load store the state without a range check.
    return state >= 0 && state < 3 ? m_slots[state].texture : nullptr;
}

teSound* teGuiButton::GetSound(int state) const
{
    return state >= 0 && state < 3 ? m_slots[state].sound : nullptr;
}

tePixelShader* teGuiButton::GetShader(int state) const
{
    return state >= 0 && state < 3 ? m_slots[state].shader : nullptr;
}

void teGuiButton::SetClickCallback(teGuiClickCallback callback, int userData)
{
    m_callback = callback;
    m_userData = userData;
}

bool teGuiButton::HitTest()
{
    D3DXVECTOR2 mouse = teGuiGetMousePosition();
    // The two triangles share the diagonal from corner 0 to corner 3, so together they cover the
    // quad even when it is rotated.
    return tePointInTriangle(mouse, m_bounds[0], m_bounds[2], m_bounds[3]) ||
           tePointInTriangle(mouse, m_bounds[0], m_bounds[1], m_bounds[3]);
}

void teGuiButton::Click()
{
    // The sound starts before the callback, which may itself change this button's slots. The
    // button must outlive its callback, because Update goes on to HandlePadButton after a mouse
    // click.
    teGuiPlayVoice(m_slots[TEBS_DOWN].sound);
    if (m_callback)
        m_callback(m_userData);
}

void teGuiButton::HandleMouseDown()
{
    // Tests whether the button is held, not the moment of the press, so a press begun elsewhere
    // and dragged onto the quad also sets Down.
    if (teGuiIsMouseButtonDown(0) && HitTest())
        m_buttonState = TEBS_DOWN;
}

void teGuiButton::HandleMouseOver()
{
    if (!HitTest())
    {
        m_buttonState = TEBS_UP;
        m_selected = false;
        return;
    }
    // Only the change from Up to Over gets past here, so the sound plays once per entry and a Down
    // button stays Down while the mouse is over it.
    if (m_buttonState != TEBS_UP)
        return;
    m_buttonState = TEBS_OVER;
    m_selected = true;
    teGuiPlayVoice(m_slots[TEBS_OVER].sound);
}

void teGuiButton::HandleMouseUp()
{
    if (teGuiIsMouseButtonDown(0) || m_buttonState != TEBS_DOWN)
        return;
    // Up is set before the click, so a state the callback chooses is not overwritten. A release
    // away from the quad ends the press without a click.
    m_buttonState = TEBS_UP;
    if (HitTest())
        Click();
}

void teGuiButton::HandlePadButton()
{
    teXboxController* pad = teGuiGetPad();
    if (!pad || !pad->IsButtonPressed(TEX_A) || m_buttonState != TEBS_OVER)
        return;
    // Leaving Over means that another pad click needs the state set to Over again, even if A still
    // reads as pressed.
    m_buttonState = TEBS_UP;
    if (m_state == TEGF_FOCUSED)
        Click();
}

void teGuiButton::Update(float)
{
    if (!m_visible)
        return;
    UpdateTransform();
    HandleMouseDown();
    HandleMouseUp();
    HandlePadButton();
}

void teGuiButton::Render()
{
    IDirect3DDevice9* device = teGuiGetDevice();
    if (!device)
        return;
    device->SetFVF(teGuiQuadFVF);
    // In Direct3D 9 a vertex declaration replaces the FVF set before it, so this call has to come
    // second for the declaration to describe the vertices.
    device->SetVertexDeclaration(m_declaration);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    if (m_vertexBuffer)
        device->SetStreamSource(0, m_vertexBuffer, 0, teGuiVertexStride);
    if (teTextureBase* texture = GetTexture(m_buttonState))
        teGuiSetTexture(texture);
    if (m_visible)
        teGuiDrawQuad();
}

void teGuiButton::Save(teFileIO& file)
{
    teGuiElement::Save(file);
    file.AddData("size", m_size);
    file.AddData("oSize", m_originalSize);
    file.AddData("Bounds", m_bounds);
    for (int i = 0; i < 3; ++i)
    {
        file.AddData(kTextureFileKeys[i], m_slots[i].textureFile);
        file.AddData(kTextureKindKeys[i], m_slots[i].textureKind);
    }
    for (int i = 0; i < 3; ++i)
        file.AddData(kSoundFileKeys[i], m_slots[i].soundFile);
    for (int i = 0; i < 3; ++i)
        file.AddData(kShaderFileKeys[i], m_slots[i].shaderFile);
    file.AddData("state", m_buttonState);
}

void teGuiButton::Load(teFileIO& file)
{
    teGuiElement::Load(file);
    LoadBounded(file, "size", m_size, teGuiMaxCoordinate);
    LoadBounded(file, "oSize", m_originalSize, teGuiMaxCoordinate);
    LoadBounded(file, "Bounds", m_bounds, teGuiMaxCoordinate);
    // Names are read into locals because a setter skips an unusable path; the slot then keeps its
    // earlier file name and resource.
    std::string textures[3], sounds[3], shaders[3];
    int kinds[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
    {
        file.GetData(kTextureFileKeys[i], textures[i]);
        file.GetData(kTextureKindKeys[i], kinds[i]);
    }
    for (int i = 0; i < 3; ++i)
        file.GetData(kSoundFileKeys[i], sounds[i]);
    for (int i = 0; i < 3; ++i)
        file.GetData(kShaderFileKeys[i], shaders[i]);
    file.GetData("state", m_buttonState);

    // Create overwrites the size and bounds just loaded, deriving them again from the original
    // size. Its whole-number arguments drop fractions: a saved width of 33.9 becomes 33.
    Create(static_cast<int>(m_position.x), static_cast<int>(m_position.y), static_cast<int>(m_originalSize.x),
           static_cast<int>(m_originalSize.y));
    const int order[3] = {TEBS_UP, TEBS_OVER, TEBS_DOWN};
    // The temporary string from teGuiLayoutPath lives until the full call ends, so its c_str
    // pointer stays valid inside the setter.
    for (int state : order)
        SetTexture(state, teGuiLayoutPath(textures[state], file.GetFileName(), kTextureFileKeys[state]).c_str(),
                   kinds[state]);
    for (int state : order)
        SetSound(state, teGuiLayoutPath(sounds[state], file.GetFileName(), kSoundFileKeys[state]).c_str());
    for (int state : order)
        SetShader(state, teGuiLayoutPath(shaders[state], file.GetFileName(), kShaderFileKeys[state]).c_str());
}
