// teGuiButton: the push button of the menus and the editors' panels. One textured quad whose
// texture follows the button state (Up, Over, Down), placed, rotated about its centre and scaled
// through the element transform. A left-mouse press and release over it, or the pad's A button
// while it holds the focus, plays the click sound and calls the owner's callback with the
// owner's number. The button state is independent of the element's focus State: the focus
// navigator sets Over and Up, the mouse Down and Up.
#pragma once

#include <string>

#include "Engine/Gui/GuiElement.h"

class teTextureBase;
class teSound;
class tePixelShader;
struct IDirect3DVertexDeclaration9;
struct IDirect3DVertexBuffer9;

/// Button states.
enum teGuiButtonState
{
    TEBS_UP = 0,
    TEBS_OVER = 1,
    TEBS_DOWN = 2,
};

/// A click callback; its argument is the owner's number given with it.
using teGuiClickCallback = void (*)(int userData);

class teGuiButton : public teGuiElement
{
public:
    teGuiButton();
    /// Releases the buffer, the declaration and every texture, sound and shader reference.
    ~teGuiButton() override;

    /// Visible only: the transform, then mouse press, mouse release (the click) and pad A.
    void Update(float dt) override;
    /// The quad with the texture of the button state (the stage keeps its texture when that
    /// slot is empty); drawn only when visible.
    void Render() override;
    /// While dirty: places the quad, then the scaled size, Bounds and Center.
    void UpdateTransform() override;
    void Save(teFileIO& file) override;
    /// Rebuilds the button at the saved whole-pixel position and size with its resources.
    void Load(teFileIO& file) override;

    /// Pixels. Makes the declaration and the quad; Bounds and Center from the size.
    virtual void Create(int x, int y, int width, int height);
    /// The unscaled width (height) and the quad's right (lower) edge; the next Update places it.
    virtual void SetSizeX(float width);
    virtual void SetSizeY(float height);
    /// Position and size from the normalised position and size and the client area.
    virtual void ApplyScreenScale();
    virtual float* GetSizeXPtr() { return &m_originalSize.x; }
    virtual float* GetSizeYPtr() { return &m_originalSize.y; }
    virtual std::string* GetUpTextureFilePtr() { return &m_slots[TEBS_UP].textureFile; }
    virtual std::string* GetOverTextureFilePtr() { return &m_slots[TEBS_OVER].textureFile; }
    virtual std::string* GetDownTextureFilePtr() { return &m_slots[TEBS_DOWN].textureFile; }
    /// A null path or a missing file leaves the slot as it is. kind: 0 2-D, 1 cube, 2 volume.
    virtual void SetUpTexture(const wchar_t* path, int kind) { SetTexture(TEBS_UP, path, kind); }
    virtual void SetDownTexture(const wchar_t* path, int kind) { SetTexture(TEBS_DOWN, path, kind); }
    virtual void SetOverTexture(const wchar_t* path, int kind) { SetTexture(TEBS_OVER, path, kind); }
    virtual std::string* GetUpSoundFilePtr() { return &m_slots[TEBS_UP].soundFile; }
    virtual std::string* GetOverSoundFilePtr() { return &m_slots[TEBS_OVER].soundFile; }
    virtual std::string* GetDownSoundFilePtr() { return &m_slots[TEBS_DOWN].soundFile; }
    /// The Down sound is the click sound, the Over sound plays on HandleMouseOver.
    virtual void SetUpSound(const wchar_t* path) { SetSound(TEBS_UP, path); }
    virtual void SetDownSound(const wchar_t* path) { SetSound(TEBS_DOWN, path); }
    virtual void SetOverSound(const wchar_t* path) { SetSound(TEBS_OVER, path); }
    virtual std::string* GetUpShaderFilePtr() { return &m_slots[TEBS_UP].shaderFile; }
    virtual std::string* GetOverShaderFilePtr() { return &m_slots[TEBS_OVER].shaderFile; }
    virtual std::string* GetDownShaderFilePtr() { return &m_slots[TEBS_DOWN].shaderFile; }
    /// Raw shader files: held and saved, never applied.
    virtual void SetUpShader(const wchar_t* path) { SetShader(TEBS_UP, path); }
    virtual void SetDownShader(const wchar_t* path) { SetShader(TEBS_DOWN, path); }
    virtual void SetOverShader(const wchar_t* path) { SetShader(TEBS_OVER, path); }
    virtual void SetClickCallback(teGuiClickCallback callback, int userData);
    virtual int GetButtonState() const { return m_buttonState; }
    /// Left button held over the button: Down (every frame of the press).
    virtual void HandleMouseDown();
    virtual bool IsMouseOver() { return HitTest(); }
    /// Over (with the Over sound) when the mouse is over an Up button; Up when it is not over.
    virtual void HandleMouseOver();
    /// Left button up on a Down button: Up, and the click when the mouse is over it.
    virtual void HandleMouseUp();
    /// Pad 0's A pressed on an Over button: Up, and the click when the button has the focus.
    virtual void HandlePadButton();
    virtual void SetButtonState(int state) { m_buttonState = state; }
    /// The mouse inside the quad as drawn (rotated and scaled): the triangles c0 c2 c3, c0 c1 c3.
    virtual bool HitTest();

    int GetUserData() const { return m_userData; }
    D3DXVECTOR2 GetSize() const { return m_size; }
    D3DXVECTOR2 GetOriginalSize() const { return m_originalSize; }
    /// c0 top-left, c1 top-right, c2 bottom-left, c3 bottom-right, client pixels.
    const D3DXVECTOR2* GetBounds() const { return m_bounds; }
    const teGuiVertex* GetPlacedQuad() const { return m_placed; }
    teTextureBase* GetTexture(int state) const;
    teSound* GetSound(int state) const;
    tePixelShader* GetShader(int state) const;
    IDirect3DVertexBuffer9* GetVertexBuffer() const { return m_vertexBuffer; }

private:
    struct Slot
    {
        std::string textureFile;
        int textureKind = 0;
        teTextureBase* texture = nullptr; ///< one reference held
        std::string soundFile;
        teSound* sound = nullptr;         ///< one reference held
        std::string shaderFile;
        tePixelShader* shader = nullptr;  ///< one reference held
    };

    void SetTexture(int state, const wchar_t* path, int kind);
    void SetSound(int state, const wchar_t* path);
    void SetShader(int state, const wchar_t* path);
    void Click();
    void ReleaseResources();

    IDirect3DVertexDeclaration9* m_declaration = nullptr; ///< owned reference
    D3DXVECTOR2 m_size{0.f, 0.f};
    D3DXVECTOR2 m_normalizedSize{0.f, 0.f};
    D3DXVECTOR2 m_originalSize{0.f, 0.f};
    D3DXVECTOR2 m_bounds[4];
    IDirect3DVertexBuffer9* m_vertexBuffer = nullptr; ///< owned reference
    teGuiVertex m_quad[4] = {};   ///< own space
    teGuiVertex m_placed[4] = {}; ///< screen space, as written into the buffer
    Slot m_slots[3];              ///< Up, Over, Down
    int m_buttonState = TEBS_UP;
    teGuiClickCallback m_callback = nullptr;
    int m_userData = -1;
};
