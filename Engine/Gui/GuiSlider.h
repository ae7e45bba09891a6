// teGuiSlider: a value between a minimum and a maximum chosen by dragging a knob along a bar with
// the left mouse button. Drawn like a progress bar (back quad, then the fill texture through the
// fill shader with the ratio as "fillX") plus a knob quad centred on the bar at the value. Its
// quads are written in screen coordinates: Position, Rotation and Scale do not move it. Owners
// read the value each frame and can ask whether it was set since the slider was last drawn.
#pragma once

#include <string>

#include "Engine/Gui/GuiElement.h"
#include "Engine/Gui/GuiServices.h"
#include "Platform/Win32/Types.h"

class teTextureBase;
class tePixelShader;
struct IDirect3DVertexBuffer9;

class teGuiSlider : public teGuiElement
{
public:
    teGuiSlider();
    /// Releases both buffers and every texture and shader reference.
    ~teGuiSlider() override;

    /// Grab, then drag; also while hidden.
    void Update(float dt) override;
    /// Back, fill and knob, when visible; Changed := false.
    void Render() override;
    /// The common keys (Position and Scale carry the bar's corner and size, which is what Load
    /// builds the slider from), then the slider's own.
    void Save(teFileIO& file) override;
    void Load(teFileIO& file) override;

    /// Fill ratio, knob position and Changed from the value; the knob quad follows.
    virtual void UpdateValue();
    /// The knob quad and the knob rectangle from the knob's centre and size.
    virtual void UpdateKnobQuad();
    /// Pixels; the values are taken without the setters' checks.
    virtual void Create(int x, int y, int width, int height, int knobWidth, int knobHeight, float min, float max,
                        float current, float step);
    /// kind: 0 2-D, 1 cube, 2 volume. The file need not exist.
    virtual void SetBackTexture(const char* path, int kind) { SetBackTexture(teGuiWiden(path).c_str(), kind); }
    virtual void SetBackTexture(const wchar_t* path, int kind) { SetTexture(m_layers[0], path, kind); }
    virtual void SetFillTexture(const char* path, int kind) { SetFillTexture(teGuiWiden(path).c_str(), kind); }
    virtual void SetFillTexture(const wchar_t* path, int kind) { SetTexture(m_layers[1], path, kind); }
    virtual void SetKnobTexture(const char* path, int kind) { SetKnobTexture(teGuiWiden(path).c_str(), kind); }
    virtual void SetKnobTexture(const wchar_t* path, int kind) { SetTexture(m_layers[2], path, kind); }
    /// Compiled pixel shaders (ps_2_0, "main").
    virtual void SetBackShader(const char* path) { SetBackShader(teGuiWiden(path).c_str()); }
    virtual void SetBackShader(const wchar_t* path) { SetShader(m_layers[0], path); }
    virtual void SetFillShader(const char* path) { SetFillShader(teGuiWiden(path).c_str()); }
    virtual void SetFillShader(const wchar_t* path) { SetShader(m_layers[1], path); }
    virtual void SetKnobShader(const char* path) { SetKnobShader(teGuiWiden(path).c_str()); }
    virtual void SetKnobShader(const wchar_t* path) { SetShader(m_layers[2], path); }
    /// Taken when above Min; UpdateValue either way.
    virtual void SetMax(float value);
    /// Taken when below Max; UpdateValue either way.
    virtual void SetMin(float value);
    /// Taken when Min <= value <= Max; UpdateValue either way.
    virtual void SetCurrent(float value);
    /// Taken when not above Max - Min.
    virtual void SetStep(float value);
    virtual bool IsChanged() const { return m_changed; }
    virtual float GetMax() const { return m_max; }
    virtual float GetMin() const { return m_min; }
    virtual float GetCurrent() const { return m_current; }
    virtual float GetStep() const { return m_step; }
    virtual bool IsGrabbed() const { return m_grabbed; }
    /// Current += Step, clamped to Min..Max; ratio and knob wait for the next UpdateValue.
    virtual void StepOnce();
    /// Grabbed while the left button is held after a press strictly inside the knob.
    virtual void HandleGrab();
    /// While grabbed: the value from the mouse x along the bar, clamped.
    virtual void HandleDrag();

    float GetRatio() const { return m_ratio; }
    D3DXVECTOR2 GetKnobPosition() const { return m_knobPosition; }
    const RECT& GetKnobRect() const { return m_knobRect; }
    const RECT& GetBarRect() const { return m_barRect; }
    const teGuiVertex* GetKnobQuad() const { return m_knobQuad; }

private:
    struct Layer
    {
        int textureKind = 0;
        teTextureBase* texture = nullptr; ///< one reference held
        std::wstring textureFile;
        tePixelShader* shader = nullptr;  ///< one reference held
        std::wstring shaderFile;
    };

    void SetTexture(Layer& layer, const wchar_t* path, int kind);
    void SetShader(Layer& layer, const wchar_t* path);
    /// Stream 0 := the buffer, the layer's texture and shader, the quad drawn, the shader unset.
    void DrawLayer(IDirect3DVertexBuffer9* buffer, Layer& layer, bool keepTexture);

    IDirect3DVertexBuffer9* m_barBuffer = nullptr;  ///< owned reference
    teGuiVertex m_barQuad[4] = {};
    IDirect3DVertexBuffer9* m_knobBuffer = nullptr; ///< owned reference
    teGuiVertex m_knobQuad[4] = {};
    Layer m_layers[3]; ///< back, fill, knob
    D3DXVECTOR2 m_knobPosition{0.f, 0.f};
    D3DXVECTOR2 m_knobSize{0.f, 0.f};
    D3DXVECTOR2 m_barSize{0.f, 0.f};
    RECT m_barRect{0, 0, 0, 0};
    RECT m_knobRect{0, 0, 0, 0};
    float m_max = 100.f;
    float m_min = 0.f;
    float m_current = 50.f;
    float m_ratio = 0.f;
    float m_step = 1.f;
    float m_valuePerPixel = 0.f;
    D3DXVECTOR2 m_grabPosition{0.f, 0.f};
    bool m_grabbed = false;
    bool m_changed = false;
};
