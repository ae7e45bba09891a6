// teProgressBar: a value between a minimum and a maximum shown as a filled bar: a back quad, then
// the same quad again with a fill texture through a pixel shader that receives the fill ratio as
// "fillX". It takes no input; its owner sets its values. Placed, rotated and scaled through the
// element transform.
#pragma once

#include <string>

#include "Engine/Gui/GuiElement.h"
#include "Engine/Gui/GuiServices.h"

class teTextureBase;
class tePixelShader;
struct IDirect3DVertexBuffer9;

/// The fill shader every bar and slider is made with.
extern const wchar_t* const teGuiFillShaderFile;

class teProgressBar : public teGuiElement
{
public:
    teProgressBar();
    /// Releases the buffer and every texture and shader reference.
    ~teProgressBar() override;

    /// Nothing: the transform is refreshed by Create and by whoever calls UpdateTransform.
    void Update(float dt) override;
    /// The back quad, then the fill quad through the fill shader; drawn only when visible.
    void Render() override;
    /// While dirty: places the quad; the scaled size.
    void UpdateTransform() override;
    void Save(teFileIO& file) override;
    /// Rebuilds the bar at the saved whole-pixel position with its unscaled size (the saved
    /// Scale is applied over it by the transform), resources and values.
    void Load(teFileIO& file) override;

    /// Fill ratio := (Current - Min) / (Max - Min); 0 for an empty range.
    virtual void UpdateRatio();
    /// Pixels; the values are taken without the setters' checks.
    virtual void Create(int x, int y, int width, int height, float min, float max, float current, float step);
    /// kind: 0 2-D, 1 cube, 2 volume. The file need not exist.
    virtual void SetBackTexture(const char* path, int kind) { SetBackTexture(teGuiWiden(path).c_str(), kind); }
    virtual void SetBackTexture(const wchar_t* path, int kind) { SetTexture(m_back, path, kind); }
    virtual void SetFillTexture(const char* path, int kind) { SetFillTexture(teGuiWiden(path).c_str(), kind); }
    virtual void SetFillTexture(const wchar_t* path, int kind) { SetTexture(m_fill, path, kind); }
    /// Compiled pixel shaders (ps_2_0, "main").
    virtual void SetBackShader(const char* path) { SetBackShader(teGuiWiden(path).c_str()); }
    virtual void SetBackShader(const wchar_t* path) { SetShader(m_back, path); }
    virtual void SetFillShader(const char* path) { SetFillShader(teGuiWiden(path).c_str()); }
    virtual void SetFillShader(const wchar_t* path) { SetShader(m_fill, path); }
    /// Taken when above Min and above 0; the ratio is recomputed either way.
    virtual void SetMax(float value);
    /// Taken when below Max and not negative.
    virtual void SetMin(float value);
    /// Taken when Min <= value <= Max.
    virtual void SetCurrent(float value);
    /// Taken when not above Max - Min; the ratio is not recomputed.
    virtual void SetStep(float value);
    virtual float GetMax() const { return m_max; }
    virtual float GetMin() const { return m_min; }
    virtual float GetCurrent() const { return m_current; }
    virtual float GetStep() const { return m_step; }
    virtual std::string* GetBackTextureFilePtr() { return &m_back.textureFile; }
    virtual std::string* GetBackShaderFilePtr() { return &m_back.shaderFile; }
    virtual std::string* GetFillTextureFilePtr() { return &m_fill.textureFile; }
    virtual std::string* GetFillShaderFilePtr() { return &m_fill.shaderFile; }
    /// Current += Step, clamped to Min..Max; the ratio waits for the next setter.
    virtual void StepOnce();

    float GetRatio() const { return m_ratio; }
    D3DXVECTOR2 GetSize() const { return m_size; }
    D3DXVECTOR2 GetOriginalSize() const { return m_originalSize; }
    const teGuiVertex* GetPlacedQuad() const { return m_placed; }
    teTextureBase* GetBackTexture() const { return m_back.texture; }
    teTextureBase* GetFillTexture() const { return m_fill.texture; }
    int GetFillTextureKind() const { return m_fill.textureKind; }
    tePixelShader* GetFillShader() const { return m_fill.shader; }

private:
    struct Layer
    {
        std::string textureFile;
        int textureKind = 0;
        teTextureBase* texture = nullptr; ///< one reference held
        std::string shaderFile;
        tePixelShader* shader = nullptr;  ///< one reference held
    };

    void SetTexture(Layer& layer, const wchar_t* path, int kind);
    void SetShader(Layer& layer, const wchar_t* path);

    D3DXVECTOR2 m_size{0.f, 0.f};
    D3DXVECTOR2 m_originalSize{0.f, 0.f};
    IDirect3DVertexBuffer9* m_vertexBuffer = nullptr; ///< owned reference
    teGuiVertex m_quad[4] = {};   ///< own space
    teGuiVertex m_placed[4] = {}; ///< screen space, as written into the buffer
    Layer m_back;
    Layer m_fill;
    float m_max = 100.f;
    float m_min = 0.f;
    float m_current = 100.f;
    float m_ratio = 0.f;
    float m_step = 1.f;
};
