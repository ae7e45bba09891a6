/*
 * Shows a value within a range by drawing one quad twice, first with the back layer and then with
 * the fill layer, whose pixel shader receives the ratio. Create builds the untransformed quad and
 * its vertex buffer, UpdateTransform writes the placed copy into that buffer, and Render draws
 * from it. Render reads the stored ratio, so a change of limits or value shows once UpdateRatio
 * has run. Load rebuilds the bar through Create and then the setters.
 */
#include "Engine/Gui/ProgressBar.h"

#include "Engine/Core/FileIO.h"
#include "Engine/Core/Strings.h"
#include "Engine/Render/Shader.h"
#include "Engine/Render/Texture.h"

const wchar_t* const teGuiFillShaderFile = L"Resources\\Shaders\\PixelShaders\\healthbarBasic.teps";

namespace
{
template <class Kind>
void Drop(Kind*& held)
{
    // The release call works on a Resource* copy and so cannot clear the caller's typed pointer;
    // that is done by hand below, so no layer keeps a pointer whose reference was given up.
    Resource* slot = held;
    teGuiReleaseHeld(slot);
    held = nullptr;
}
} // namespace

teProgressBar::teProgressBar()
{
    m_type = TEGK_PROGRESSBAR;
}

teProgressBar::~teProgressBar()
{
    teGuiReleaseQuadBuffer(m_vertexBuffer);
    for (Layer* layer : {&m_back, &m_fill})
    {
        Drop(layer->texture);
        Drop(layer->shader);
    }
}

void teProgressBar::UpdateRatio()
{
    float range = m_max - m_min;
    // With limits 20 and 120 and a current value of 45 this gives 25 / 100 = 0.25. The test keeps
    // an empty or reversed range from being divided by. The result lies in 0..1 as long as the
    // current value lies within the limits.
    m_ratio = range > 0.f ? (m_current - m_min) / range : 0.f;
}

void teProgressBar::Create(int x, int y, int width, int height, float min, float max, float current, float step)
{
    // Create can run again on a built bar, as Load does, so the old buffer must go before its
    // pointer is overwritten.
    teGuiReleaseQuadBuffer(m_vertexBuffer);
    SetPosition(static_cast<float>(x), static_cast<float>(y));
    m_size = m_originalSize = D3DXVECTOR2(static_cast<float>(width), static_cast<float>(height));
    // The quad starts at the origin because the element transform adds the position.
    teGuiMakeQuad(m_quad, 0.f, 0.f, m_size.x, m_size.y);
    m_vertexBuffer = teGuiCreateQuadBuffer(m_quad);
    m_max = max;
    m_min = min;
    m_current = current;
    m_step = step;
    UpdateRatio();
    SetFillShader(teGuiFillShaderFile);
    // The transform does its work just while dirty, so the flag is needed to get the new quad
    // placed and written into the new buffer.
    m_dirty = true;
    UpdateTransform();
}

void teProgressBar::UpdateTransform()
{
    if (!TransformQuad(m_quad, m_placed))
        return;
    teGuiWriteQuadBuffer(m_vertexBuffer, m_placed);
    // Scaled from the original size, never from the last result, so repeated calls do not
    // compound: 200 wide at scale 0.5 is 100 each time, not 50 on the second call.
    m_size = D3DXVECTOR2(m_originalSize.x * m_scale.x, m_originalSize.y * m_scale.y);
}

void teProgressBar::SetTexture(Layer& layer, const wchar_t* path, int kind)
{
    // A null path becomes an empty name, since a wstring must not be built from a null pointer.
    std::wstring file = path ? path : L"";
    // A layer holds one reference at a time, so the old one is given up before the pointer is
    // replaced.
    Drop(layer.texture);
    layer.texture = teGuiAcquireTexture(file, kind);
    layer.textureKind = kind;
    layer.textureFile = teWStringToString(file);
}

void teProgressBar::SetShader(Layer& layer, const wchar_t* path)
{
    std::wstring file = path ? path : L"";
    Drop(layer.shader);
    layer.shader = teGuiAcquirePixelShader(file, true);
    layer.shaderFile = teWStringToString(file);
}

void teProgressBar::SetMax(float value)
{
    // Each limit is tested against the other's present value, so order matters when moving a range
    // upwards: from 0..100 to 200..300 the maximum must be set first, as SetMin(200) would be
    // refused while the maximum is still 100.
    if (value > m_min && value > 0.f)
        m_max = value;
    UpdateRatio();
}

void teProgressBar::SetMin(float value)
{
    if (value < m_max && value >= 0.f)
        m_min = value;
    UpdateRatio();
}

void teProgressBar::SetCurrent(float value)
{
    if (m_min <= value && value <= m_max)
        m_current = value;
    UpdateRatio();
}

void teProgressBar::SetStep(float value)
{
    // Only the upper side is checked, so a negative step is accepted and makes StepOnce count
    // down.
    if (value <= m_max - m_min)
        m_step = value;
}

void teProgressBar::StepOnce()
{
    // Both ends are clamped because the step can have either sign: 3 with a step of -5 in 0..100
    // becomes -2 and then 0.
    m_current += m_step;
    if (m_current > m_max)
        m_current = m_max;
    else if (m_current < m_min)
        m_current = m_min;
}

void teProgressBar::Update(float)
{
}

void teProgressBar::Render()
{
    IDirect3DDevice9* device = teGuiGetDevice();
    if (!device)
        return;
    // The pre-transformed format and no culling, so the bar draws right whatever was drawn before it.
    device->SetFVF(teGuiQuadFVF);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    if (m_vertexBuffer)
        device->SetStreamSource(0, m_vertexBuffer, 0, teGuiVertexStride);
    if (m_back.shader)
        teGuiSetPixelShader(m_back.shader);
    teGuiSetTexture(m_back.texture);
    // Visibility guards the draw calls alone; a hidden bar still sets its device state.
    if (m_visible)
        teGuiDrawQuad();
    // Unbound again so that the back shader does not carry over to a fill layer that has none.
    if (m_back.shader)
        teGuiSetPixelShader(nullptr);
    if (m_fill.shader)
    {
        m_fill.shader->SetFloat("fillX", m_ratio);
        teGuiSetPixelShader(m_fill.shader);
    }
    teGuiSetTexture(m_fill.texture);
    if (m_visible)
        teGuiDrawQuad();
    if (m_fill.shader)
        teGuiSetPixelShader(nullptr);
}

void teProgressBar::Save(teFileIO& file)
{
    teGuiElement::Save(file);
    file.AddData("Size", m_size);
    // The unscaled size is what Load rebuilds the quad from. The key names must stay the same in
    // both methods.
    file.AddData("oSize", m_originalSize);
    file.AddData("bTextureFile", m_back.textureFile);
    file.AddData("bType", m_back.textureKind);
    file.AddData("fTextureFile", m_fill.textureFile);
    file.AddData("fType", m_fill.textureKind);
    file.AddData("bShaderFile", m_back.shaderFile);
    file.AddData("fShaderFile", m_fill.shaderFile);
    file.AddData("Max", m_max);
    file.AddData("Min", m_min);
    file.AddData("Current", m_current);
    file.AddData("fValue", m_ratio);
    file.AddData("Step", m_step);
}

void teProgressBar::Load(teFileIO& file)
{
    teGuiElement::Load(file);
    LoadBounded(file, "Size", m_size, teGuiMaxCoordinate);
    LoadBounded(file, "oSize", m_originalSize, teGuiMaxCoordinate);
    std::string backTexture, fillTexture, backShader, fillShader;
    int backKind = 0, fillKind = 0;
    file.GetData("bTextureFile", backTexture);
    file.GetData("bType", backKind);
    file.GetData("fTextureFile", fillTexture);
    file.GetData("fType", fillKind);
    file.GetData("bShaderFile", backShader);
    file.GetData("fShaderFile", fillShader);
    float max = m_max, min = m_min, current = m_current, step = m_step;
    LoadBounded(file, "Max", max, teGuiMaxValue);
    LoadBounded(file, "Min", min, teGuiMaxValue);
    LoadBounded(file, "Current", current, teGuiMaxValue);
    LoadBounded(file, "fValue", m_ratio, teGuiMaxValue);
    LoadBounded(file, "Step", step, teGuiMaxValue);

    // Passing the scaled size here would apply the scale twice. The casts drop fractions, so a
    // position of 10.7 becomes 10.
    Create(static_cast<int>(m_position.x), static_cast<int>(m_position.y), static_cast<int>(m_originalSize.x),
           static_cast<int>(m_originalSize.y), min, max, current, step);
    SetBackTexture(teGuiLayoutPath(backTexture, file.GetFileName(), "bTextureFile").c_str(), backKind);
    SetFillTexture(teGuiLayoutPath(fillTexture, file.GetFileName(), "fTextureFile").c_str(), fillKind);
    SetBackShader(teGuiLayoutPath(backShader, file.GetFileName(), "bShaderFile").c_str());
    // Must come after Create, which installs the default fill shader and would otherwise replace
    // the one named in the layout.
    SetFillShader(teGuiLayoutPath(fillShader, file.GetFileName(), "fShaderFile").c_str());
    SetMax(max);
    SetMin(min);
    SetCurrent(current);
    SetStep(step);
}
