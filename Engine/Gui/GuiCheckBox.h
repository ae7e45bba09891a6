// teGuiCheckBox: a two-valued switch drawn as one textured quad showing unchecked, hovered or
// checked. A left click strictly inside its rectangle toggles it; hovering shows the hover
// texture while it is not checked. It carries a name and a group number for its owner. Its
// quad is written in screen coordinates: Position, Rotation and Scale do not move it.
#pragma once

#include <string>

#include "Engine/Gui/GuiElement.h"
#include "Engine/Gui/GuiServices.h"
#include "Platform/Win32/Types.h"

class teTextureBase;
class tePixelShader;
struct IDirect3DVertexBuffer9;

/// Check states.
enum teGuiCheckBoxState
{
    TECBS_UNCHECKED = 0,
    TECBS_OVER = 1,
    TECBS_CHECKED = 2,
};

class teGuiCheckBox : public teGuiElement
{
public:
    teGuiCheckBox();
    /// Releases the buffer and every texture and shader reference.
    ~teGuiCheckBox() override;

    /// Click, then hover; also while hidden.
    void Update(float dt) override;
    /// The quad with the texture of the check state (the stage keeps its texture when that slot
    /// is empty), when visible.
    void Render() override;
    /// The common keys (Position and Scale carry the rectangle's corner and size, which is what
    /// Load builds the box from), then the box's own.
    void Save(teFileIO& file) override;
    void Load(teFileIO& file) override;

    /// Pixels, screen space.
    virtual void Create(int x, int y, int width, int height, int group);
    /// kind: 0 2-D, 1 cube, 2 volume. The file need not exist.
    virtual void SetUncheckedTexture(const char* path, int kind) { SetUncheckedTexture(teGuiWiden(path).c_str(), kind); }
    virtual void SetUncheckedTexture(const wchar_t* path, int kind) { SetTexture(TECBS_UNCHECKED, path, kind); }
    virtual void SetOverTexture(const char* path, int kind) { SetOverTexture(teGuiWiden(path).c_str(), kind); }
    virtual void SetOverTexture(const wchar_t* path, int kind) { SetTexture(TECBS_OVER, path, kind); }
    virtual void SetCheckedTexture(const char* path, int kind) { SetCheckedTexture(teGuiWiden(path).c_str(), kind); }
    virtual void SetCheckedTexture(const wchar_t* path, int kind) { SetTexture(TECBS_CHECKED, path, kind); }
    /// Raw shader files: held and saved, never applied.
    virtual void SetUncheckedShader(const char* path) { SetUncheckedShader(teGuiWiden(path).c_str()); }
    virtual void SetUncheckedShader(const wchar_t* path) { SetShader(TECBS_UNCHECKED, path); }
    virtual void SetOverShader(const char* path) { SetOverShader(teGuiWiden(path).c_str()); }
    virtual void SetOverShader(const wchar_t* path) { SetShader(TECBS_OVER, path); }
    virtual void SetCheckedShader(const char* path) { SetCheckedShader(teGuiWiden(path).c_str()); }
    virtual void SetCheckedShader(const wchar_t* path) { SetShader(TECBS_CHECKED, path); }
    virtual void SetChecked(bool checked) { m_checkState = checked ? TECBS_CHECKED : TECBS_UNCHECKED; }
    virtual void SetName(const char* name) { m_name = name ? name : ""; }
    virtual bool IsChecked() const { return m_checkState == TECBS_CHECKED; }
    virtual std::string GetName() const { return m_name; }
    /// Left button gone down this frame strictly inside: Checked <-> not checked.
    virtual void HandleClick();
    /// Not checked: Over and Selected while the mouse is inside, Unchecked outside.
    virtual void HandleMouseOver();
    /// Left button up on a checked box: Unchecked.
    virtual void HandleMouseRelease();

    int GetCheckState() const { return m_checkState; }
    int GetGroup() const { return m_group; }
    const RECT& GetBounds() const { return m_bounds; }
    teTextureBase* GetTexture(int state) const { return m_slots[state].texture; }
    const std::wstring& GetTextureFile(int state) const { return m_slots[state].textureFile; }

private:
    struct Slot
    {
        int textureKind = 0;
        teTextureBase* texture = nullptr; ///< one reference held
        std::wstring textureFile;
        tePixelShader* shader = nullptr;  ///< one reference held
        std::wstring shaderFile;
    };

    void SetTexture(int state, const wchar_t* path, int kind);
    void SetShader(int state, const wchar_t* path);
    bool MouseInside() const;

    RECT m_bounds{0, 0, 0, 0};
    IDirect3DVertexBuffer9* m_vertexBuffer = nullptr; ///< owned reference
    teGuiVertex m_quad[4] = {};
    Slot m_slots[3]; ///< Unchecked, Over, Checked
    int m_group = 0;
    int m_checkState = TECBS_UNCHECKED;
    std::string m_name;
};
