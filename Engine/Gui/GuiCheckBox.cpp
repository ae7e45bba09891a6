/*
 * Runs a check box kept as one screen-space quad and three slots, each holding the texture and
 * shader of one check state. Create builds the quad and the hit rectangle together; Update turns
 * mouse input into a check state, and Render uses that state as the slot index. Save and Load
 * carry the rectangle through the base class's Position and Scale, and Load rebuilds everything by
 * way of Create, SetTexture and SetShader.
 */
#include "Engine/Gui/GuiCheckBox.h"

#include "Engine/Core/FileIO.h"
#include "Engine/Core/Strings.h"
#include "Engine/Gui/GuiServices.h"
#include "Engine/Render/Shader.h"
#include "Engine/Render/Texture.h"

namespace
{
// The three key tables are indexed by check state, so their order must match teGuiCheckBoxState.
// Save and Load share them.
const char* const kTypeKeys[3] = {"UncheckedType", "OverType", "CheckedType"};
const char* const kTextureKeys[3] = {"UncheckedTextureFile", "OverTextureFile", "CheckedTextureFile"};
const char* const kShaderKeys[3] = {"UncheckedShaderFile", "OverShaderFile", "CheckedShaderFile"};

template <class Kind>
void Drop(Kind*& held)
{
    // The release works on a base-class copy of the pointer, so held itself has to be cleared
    // afterwards or it would dangle.
    Resource* slot = held;
    teGuiReleaseHeld(slot);
    held = nullptr;
}
} // namespace

teGuiCheckBox::teGuiCheckBox()
{
    m_type = TEGK_CHECKBOX;
}

teGuiCheckBox::~teGuiCheckBox()
{
    teGuiReleaseQuadBuffer(m_vertexBuffer);
    for (Slot& slot : m_slots)
    {
        Drop(slot.texture);
        Drop(slot.shader);
    }
}

void teGuiCheckBox::Create(int x, int y, int width, int height, int group)
{
    // Create can run again on a live box, as Load does, so the earlier buffer is released before
    // its pointer is overwritten.
    teGuiReleaseQuadBuffer(m_vertexBuffer);
    teGuiMakeQuad(m_quad, static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                  static_cast<float>(height));
    m_vertexBuffer = teGuiCreateQuadBuffer(m_quad);
    m_bounds = RECT{x, y, x + width, y + height};
    m_group = group;
}

void teGuiCheckBox::SetTexture(int state, const wchar_t* path, int kind)
{
    // state is not range-checked; it must be 0 to 2. A null path is stored as an empty name.
    Slot& slot = m_slots[state];
    slot.textureFile = path ? path : L"";
    Drop(slot.texture);
    slot.texture = teGuiAcquireTexture(slot.textureFile, kind);
    slot.textureKind = kind;
}

void teGuiCheckBox::SetShader(int state, const wchar_t* path)
{
    Slot& slot = m_slots[state];
    slot.shaderFile = path ? path : L"";
    Drop(slot.shader);
    slot.shader = teGuiAcquirePixelShader(slot.shaderFile, false);
}

bool teGuiCheckBox::MouseInside() const
{
    D3DXVECTOR2 mouse = teGuiGetMousePosition();
    // Edges do not count: a box at x 10 with width 20 reacts from just above 10 to just below 30,
    // and one of zero width never reacts.
    return m_bounds.left < mouse.x && mouse.x < m_bounds.right && m_bounds.top < mouse.y && mouse.y < m_bounds.bottom;
}

void teGuiCheckBox::HandleClick()
{
    if (!teGuiIsMouseButtonPressed(0) || !MouseInside())
        return;
    // Over counts as not checked, so clicking a hovered box checks it.
    m_checkState = m_checkState == TECBS_CHECKED ? TECBS_UNCHECKED : TECBS_CHECKED;
}

void teGuiCheckBox::HandleMouseOver()
{
    // A checked box keeps both its state and its Selected flag, wherever the mouse is.
    if (m_checkState == TECBS_CHECKED)
        return;
    if (MouseInside())
    {
        m_checkState = TECBS_OVER;
        m_selected = true;
    }
    else
    {
        m_checkState = TECBS_UNCHECKED;
        m_selected = false;
    }
}

void teGuiCheckBox::HandleMouseRelease()
{
    if (!teGuiIsMouseButtonDown(0) && m_checkState == TECBS_CHECKED)
        m_checkState = TECBS_UNCHECKED;
}

void teGuiCheckBox::Update(float)
{
    // The click goes first: unchecking leaves Unchecked, which the hover step turns into Over in
    // the same update.
    HandleClick();
    HandleMouseOver();
}

void teGuiCheckBox::Render()
{
    IDirect3DDevice9* device = teGuiGetDevice();
    if (!m_visible || !device)
        return;
    // The pre-transformed format and no culling, so the box draws right whatever was drawn before it.
    device->SetFVF(teGuiQuadFVF);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    if (m_vertexBuffer)
        device->SetStreamSource(0, m_vertexBuffer, 0, teGuiVertexStride);
    if (teTextureBase* texture = m_slots[m_checkState].texture)
        teGuiSetTexture(texture);
    teGuiDrawQuad();
}

void teGuiCheckBox::Save(teFileIO& file)
{
    D3DXVECTOR2 position = m_position;
    D3DXVECTOR2 scale = m_scale;
    // The base Save writes m_position and m_scale, so they briefly hold the rectangle. Bounds {10,
    // 20, 110, 50} give Position (10, 20) and Scale (100, 30).
    m_position = D3DXVECTOR2(static_cast<float>(m_bounds.left), static_cast<float>(m_bounds.top));
    m_scale = D3DXVECTOR2(static_cast<float>(m_bounds.right - m_bounds.left),
                          static_cast<float>(m_bounds.bottom - m_bounds.top));
    teGuiElement::Save(file);
    m_position = position;
    m_scale = scale;
    file.AddData("Bounds", m_bounds);
    for (int i = 0; i < 3; ++i)
        file.AddData(kTypeKeys[i], m_slots[i].textureKind);
    file.AddData("Group", m_group);
    file.AddData("State", m_checkState);
    file.AddData("Name", m_name);
    for (int i = 0; i < 3; ++i)
        file.AddData(kTextureKeys[i], teWStringToString(m_slots[i].textureFile));
    for (int i = 0; i < 3; ++i)
        file.AddData(kShaderKeys[i], teWStringToString(m_slots[i].shaderFile));
}

void teGuiCheckBox::Load(teFileIO& file)
{
    teGuiElement::Load(file);
    file.GetData("Bounds", m_bounds);
    int kinds[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
        file.GetData(kTypeKeys[i], kinds[i]);
    file.GetData("Group", m_group);
    file.GetData("State", m_checkState);
    // Render indexes m_slots with this value, so a file's 7 becomes Unchecked instead of reading
    // past the array.
    if (m_checkState < TECBS_UNCHECKED || m_checkState > TECBS_CHECKED)
        m_checkState = TECBS_UNCHECKED;
    file.GetData("Name", m_name);
    std::string textures[3], shaders[3];
    for (int i = 0; i < 3; ++i)
        file.GetData(kTextureKeys[i], textures[i]);
    for (int i = 0; i < 3; ++i)
        file.GetData(kShaderKeys[i], shaders[i]);
    // Create recomputes m_bounds, so Position and Scale win over the Bounds key just read.
    // Fractions are cut off: 10.7 becomes 10.
    Create(static_cast<int>(m_position.x), static_cast<int>(m_position.y), static_cast<int>(m_scale.x),
           static_cast<int>(m_scale.y), m_group);
    // The temporary path string lives until the call ends, long enough for SetTexture to copy it.
    for (int i = 0; i < 3; ++i)
        SetTexture(i, teGuiLayoutPath(textures[i], file.GetFileName(), kTextureKeys[i]).c_str(), kinds[i]);
    for (int i = 0; i < 3; ++i)
        SetShader(i, teGuiLayoutPath(shaders[i], file.GetFileName(), kShaderKeys[i]).c_str());
}
