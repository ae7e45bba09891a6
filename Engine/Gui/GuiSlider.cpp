/*
 * Turns mouse drags along a bar into a value and draws the bar, its fill and a knob. Update
 * changes the current value, UpdateValue derives the fill ratio and knob centre from it, and
 * UpdateKnobQuad turns that centre into vertices and a hit rectangle, which the next grab test
 * reads. Render draws the three layers in order, each relying on device state left by the one
 * before. Create must run before there is anything to draw or grab, and Load calls it itself.
 */
#include "Engine/Gui/GuiSlider.h"

#include "Engine/Core/FileIO.h"
#include "Engine/Core/Strings.h"
#include "Engine/Gui/ProgressBar.h"
#include "Engine/Render/Shader.h"
#include "Engine/Render/Texture.h"

namespace
{
// These tables are indexed like m_layers: 0 back, 1 fill, 2 knob. The strings are the keys in
// saved layouts, so changing one makes existing files lose that field.
const char* const kTypeKeys[3] = {"bType", "fType", "sType"};
const char* const kTextureKeys[3] = {"bTextureFile", "fTextureFile", "sliderTextureFile"};
const char* const kShaderKeys[3] = {"bShaderFile", "fShaderFile", "sliderShaderFile"};

// The copy is needed because a reference to a derived pointer cannot bind to the Resource*& that
// teGuiReleaseHeld takes.
template <class Kind>
void Drop(Kind*& held)
{
    Resource* slot = held;
    teGuiReleaseHeld(slot);
    held = nullptr;
}
} // namespace

teGuiSlider::teGuiSlider()
{
    m_type = TEGK_SLIDER;
}

teGuiSlider::~teGuiSlider()
{
    teGuiReleaseQuadBuffer(m_barBuffer);
    teGuiReleaseQuadBuffer(m_knobBuffer);
    for (Layer& layer : m_layers)
    {
        Drop(layer.texture);
        Drop(layer.shader);
    }
}

void teGuiSlider::Create(int x, int y, int width, int height, int knobWidth, int knobHeight, float min, float max,
                         float current, float step)
{
    // Create can run again on a slider already built, as Load may do, so the old buffers go first.
    // Textures and the other two shaders stay, but the fill shader is replaced.
    teGuiReleaseQuadBuffer(m_barBuffer);
    teGuiReleaseQuadBuffer(m_knobBuffer);
    m_barSize = D3DXVECTOR2(static_cast<float>(width), static_cast<float>(height));
    teGuiMakeQuad(m_barQuad, static_cast<float>(x), static_cast<float>(y), m_barSize.x, m_barSize.y);
    m_barBuffer = teGuiCreateQuadBuffer(m_barQuad);
    m_barRect = RECT{x, y, x + width, y + height};
    m_max = max;
    m_current = current;
    m_min = min;
    m_step = step;
    // Values 0 to 100 over 200 pixels give 0.5 per pixel; a bar without width gives 0 instead of a
    // division by zero.
    m_valuePerPixel = width != 0 ? (max - min) / width : 0.f;
    m_knobPosition.y = y + height * 0.5f;
    m_knobSize = D3DXVECTOR2(static_cast<float>(knobWidth), static_cast<float>(knobHeight));
    // Built at the origin for its colour and texture coordinates. UpdateValue at the end of Create
    // moves it into place, which is why the buffer has to exist by then.
    teGuiMakeQuad(m_knobQuad, 0.f, 0.f, m_knobSize.x, m_knobSize.y);
    m_knobBuffer = teGuiCreateQuadBuffer(m_knobQuad);
    SetFillShader(teGuiFillShaderFile);
    UpdateValue();
}

void teGuiSlider::UpdateValue()
{
    float range = m_max - m_min;
    // An empty or reversed range gives ratio 0, which puts the knob at the left end. For 50 in 0
    // to 100 the ratio is 0.5, and on a bar from x 100 to 300 the knob centre lands at 200.
    m_ratio = range > 0.f ? (m_current - m_min) / range : 0.f;
    m_knobPosition.x = (m_barRect.right - m_barRect.left) * m_ratio + m_barRect.left;
    // Raised even when the value is the same as before, so a setter that refuses its argument also
    // marks the slider as changed.
    m_changed = true;
    UpdateKnobQuad();
}

// Rewrites x and y alone; the other vertex fields stay as Create made them. The hit rectangle
// drops part pixels: a knob 15 wide centred at 200 is drawn from 192.5 to 207.5 and tested from
// 192 to 207.
void teGuiSlider::UpdateKnobQuad()
{
    float left = m_knobPosition.x - m_knobSize.x * 0.5f;
    float top = m_knobPosition.y - m_knobSize.y * 0.5f;
    float right = left + m_knobSize.x;
    float bottom = top + m_knobSize.y;
    const float corners[4][2] = {{left, top}, {left, bottom}, {right, top}, {right, bottom}};
    for (int i = 0; i < 4; ++i)
    {
        m_knobQuad[i].x = corners[i][0];
        m_knobQuad[i].y = corners[i][1];
    }
    teGuiWriteQuadBuffer(m_knobBuffer, m_knobQuad);
    m_knobRect = RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right), static_cast<LONG>(bottom)};
}

void teGuiSlider::SetTexture(Layer& layer, const wchar_t* path, int kind)
{
    // The name is stored before the texture is acquired, so Save writes it back even when no
    // texture could be had.
    layer.textureFile = path ? path : L"";
    Drop(layer.texture);
    layer.texture = teGuiAcquireTexture(layer.textureFile, kind);
    layer.textureKind = kind;
}

void teGuiSlider::SetShader(Layer& layer, const wchar_t* path)
{
    layer.shaderFile = path ? path : L"";
    Drop(layer.shader);
    layer.shader = teGuiAcquirePixelShader(layer.shaderFile, true);
}

void teGuiSlider::SetMax(float value)
{
    if (value > m_min)
        m_max = value;
    UpdateValue();
}

void teGuiSlider::SetMin(float value)
{
    if (value < m_max)
        m_min = value;
    UpdateValue();
}

void teGuiSlider::SetCurrent(float value)
{
    if (m_min <= value && value <= m_max)
        m_current = value;
    UpdateValue();
}

// Negative steps pass this test and make StepOnce count down, which is why that method clamps at
// both ends.
void teGuiSlider::SetStep(float value)
{
    if (value <= m_max - m_min)
        m_step = value;
}

void teGuiSlider::StepOnce()
{
    m_current += m_step;
    if (m_current > m_max)
        m_current = m_max;
    else if (m_current < m_min)
        m_current = m_min;
}

// Once grabbed, the pointer may leave the knob; releasing the button is what ends the drag. The
// test is for a held button, so a pointer brought onto the knob with the button already down grabs
// it too.
void teGuiSlider::HandleGrab()
{
    if (m_grabbed)
    {
        if (!teGuiIsMouseButtonDown(0))
            m_grabbed = false;
        return;
    }
    if (!teGuiIsMouseButtonDown(0))
        return;
    D3DXVECTOR2 mouse = teGuiGetMousePosition();
    if (m_knobRect.left < mouse.x && mouse.x < m_knobRect.right && m_knobRect.top < mouse.y &&
        mouse.y < m_knobRect.bottom)
    {
        m_grabbed = true;
        m_grabPosition.x = mouse.x;
    }
}

void teGuiSlider::HandleDrag()
{
    if (!m_grabbed)
        return;
    D3DXVECTOR2 mouse = teGuiGetMousePosition();
    m_grabPosition.x = mouse.x;
    float width = static_cast<float>(m_barRect.right - m_barRect.left);
    // The value follows the pointer itself, not its distance from the grab point, so the knob's
    // centre jumps to the mouse. On a bar from 100 to 300 with values 0 to 100, mouse x 250 gives
    // 75; beyond the ends the value is clamped.
    float value = width > 0.f ? (mouse.x - m_barRect.left) / width * (m_max - m_min) + m_min : m_min;
    if (value < m_min)
        value = m_min;
    if (value > m_max)
        value = m_max;
    m_current = value;
    UpdateValue();
}

void teGuiSlider::Update(float)
{
    // Grabbing comes first, so a grab moves the knob in the same frame, and a release ends the
    // drag before that frame's mouse position is used.
    HandleGrab();
    HandleDrag();
}

// A null buffer leaves stream 0 as it is, and keepTexture lets a layer without a texture draw with
// the one already bound. The device is used unchecked, so the caller must have tested it.
// Unsetting the shader keeps it from reaching the next layer.
void teGuiSlider::DrawLayer(IDirect3DVertexBuffer9* buffer, Layer& layer, bool keepTexture)
{
    IDirect3DDevice9* device = teGuiGetDevice();
    if (buffer)
        device->SetStreamSource(0, buffer, 0, teGuiVertexStride);
    if (!keepTexture || layer.texture)
        teGuiSetTexture(layer.texture);
    if (layer.shader)
        teGuiSetPixelShader(layer.shader);
    teGuiDrawQuad();
    if (layer.shader)
        teGuiSetPixelShader(nullptr);
}

void teGuiSlider::Render()
{
    IDirect3DDevice9* device = teGuiGetDevice();
    if (!m_visible || !device)
        return;
    device->SetFVF(teGuiQuadFVF);
    // With culling off, the quads show whichever way their triangles wind.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    DrawLayer(m_barBuffer, m_layers[0], false);
    if (m_layers[1].shader)
        m_layers[1].shader->SetFloat("fillX", m_ratio);
    // The fill draws over the whole bar quad, still bound from the back layer. The ratio reaches
    // the picture through the shader's fillX, set just before.
    DrawLayer(nullptr, m_layers[1], false);
    DrawLayer(m_knobBuffer, m_layers[2], true);
    // A hidden slider returns above this, so its changed mark stays up until it is drawn.
    m_changed = false;
}

void teGuiSlider::Save(teFileIO& file)
{
    D3DXVECTOR2 position = m_position;
    D3DXVECTOR2 scale = m_scale;
    m_position = D3DXVECTOR2(static_cast<float>(m_barRect.left), static_cast<float>(m_barRect.top));
    m_scale = m_barSize;
    // The base class saves Position and Scale, which hold the bar's corner and size just for this
    // call.
    teGuiElement::Save(file);
    m_position = position;
    m_scale = scale;
    for (int i = 0; i < 3; ++i)
        file.AddData(kTypeKeys[i], m_layers[i].textureKind);
    file.AddData("sPosition", m_knobPosition);
    file.AddData("sSize", m_knobSize);
    file.AddData("cSize", m_barSize);
    file.AddData("Max", m_max);
    file.AddData("Min", m_min);
    file.AddData("Current", m_current);
    file.AddData("fValue", m_ratio);
    file.AddData("Step", m_step);
    file.AddData("cDeltaX", m_valuePerPixel);
    file.AddData("grabbedAt", m_grabPosition);
    file.AddData("Grabbed", m_grabbed);
    file.AddData("Changed", m_changed);
    for (int i = 0; i < 3; ++i)
        file.AddData(kTextureKeys[i], teWStringToString(m_layers[i].textureFile));
    for (int i = 0; i < 3; ++i)
        file.AddData(kShaderKeys[i], teWStringToString(m_layers[i].shaderFile));
}

void teGuiSlider::Load(teFileIO& file)
{
    teGuiElement::Load(file);
    int kinds[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
        file.GetData(kTypeKeys[i], kinds[i]);
    // Create works out the knob position, bar size, ratio and value per pixel afresh, so what is
    // read for them here does not last. The knob size does count, cut to whole pixels.
    LoadBounded(file, "sPosition", m_knobPosition, teGuiMaxCoordinate);
    LoadBounded(file, "sSize", m_knobSize, teGuiMaxCoordinate);
    LoadBounded(file, "cSize", m_barSize, teGuiMaxCoordinate);
    float max = m_max, min = m_min, current = m_current, step = m_step;
    LoadBounded(file, "Max", max, teGuiMaxValue);
    LoadBounded(file, "Min", min, teGuiMaxValue);
    LoadBounded(file, "Current", current, teGuiMaxValue);
    LoadBounded(file, "fValue", m_ratio, teGuiMaxValue);
    LoadBounded(file, "Step", step, teGuiMaxValue);
    LoadBounded(file, "cDeltaX", m_valuePerPixel, teGuiMaxValue);
    LoadBounded(file, "grabbedAt", m_grabPosition, teGuiMaxCoordinate);
    file.GetData("Grabbed", m_grabbed);
    file.GetData("Changed", m_changed);
    std::string textures[3], shaders[3];
    for (int i = 0; i < 3; ++i)
        file.GetData(kTextureKeys[i], textures[i]);
    for (int i = 0; i < 3; ++i)
        file.GetData(kShaderKeys[i], shaders[i]);

    Create(static_cast<int>(m_position.x), static_cast<int>(m_position.y), static_cast<int>(m_scale.x),
           static_cast<int>(m_scale.y), static_cast<int>(m_knobSize.x), static_cast<int>(m_knobSize.y), min, max,
           current, step);
    for (int i = 0; i < 3; ++i)
        SetTexture(m_layers[i], teGuiLayoutPath(textures[i], file.GetFileName(), kTextureKeys[i]).c_str(), kinds[i]);
    // Shaders have to come after Create, which installs the default fill shader and would replace
    // the one named in the file.
    for (int i = 0; i < 3; ++i)
        SetShader(m_layers[i], teGuiLayoutPath(shaders[i], file.GetFileName(), kShaderKeys[i]).c_str());
    SetMax(max);
    SetMin(min);
    SetCurrent(current);
    SetStep(step);
}
