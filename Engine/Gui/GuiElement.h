// The base of every widget of the GUI toolkit. Widgets are screen-space elements in client
// pixels, drawn after the 3-D scene and the post-processing pass. teIGuiElement is what the
// container (teGuiContainer) and the focus navigator hold; teGuiElement stores what all widgets
// share (identity, kind, focus state, tab neighbours, position, rotation, scale, the 2-D world
// matrix, visibility) and implements the accessors, the movers and the common keys of saving and
// loading. The concrete widgets are teGuiButton, teGuiLabel, teGuiCheckBox, teProgressBar and
// teGuiSlider.
#pragma once

#include "Engine/Gui/GuiQuad.h"
#include "Platform/D3DX9/Math.h"

class teFileIO;

/// Largest distance, size or angle in a layout file, in pixels (or radians): far beyond any
/// screen, and small enough that every coordinate converts to an int.
constexpr float teGuiMaxCoordinate = 1.0e6f;
/// Largest magnitude of a slider's or bar's value fields (Max, Min, Current, Step).
constexpr float teGuiMaxValue = 1.0e30f;
/// Largest font height a layout's label takes, in pixels.
constexpr unsigned teGuiMaxFontSize = 1024;

/// Kind numbers: the Type field of an element and the argument of IsKind.
enum teGuiKind
{
    TEGK_NONE = 0,
    TEGK_BUTTON = 1,
    TEGK_PROGRESSBAR = 2,
    TEGK_CHECKBOX = 4,
    TEGK_RADIOBUTTON = 5, ///< a kind without a widget: no element is ever of it
    TEGK_TEXTBOX = 6,     ///< likewise
    TEGK_LABEL = 7,
    TEGK_SLIDER = 9,
};

/// Focus states of an element (its State field).
enum teGuiFocusState
{
    TEGF_FOCUSED = 0,
    TEGF_UNFOCUSED = 1,
    TEGF_EXCLUDED = 2, ///< never focused nor changed by focus navigation
};

class teGuiElement;

class teIGuiElement
{
public:
    /// Deleting through this interface destroys the widget.
    virtual ~teIGuiElement() {}

    virtual void SetID(int id) = 0;
    virtual int GetID() const = 0;
    virtual int* GetIDPtr() = 0;
    virtual void SetTabStop(int tabStop) = 0;
    virtual int GetTabStop() const = 0;
    virtual int* GetTabStopPtr() = 0;
    virtual void SetSelected(bool selected) = 0;
    virtual bool IsSelected() const = 0;
    virtual void SetType(int type) = 0;
    virtual int GetType() const = 0;
    virtual int* GetTypePtr() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() const = 0;
    virtual bool* GetVisiblePtr() = 0;
    /// Pixels: absolute sets the coordinate, otherwise adds to it. Marks the transform dirty.
    virtual void MoveX(float value, bool absolute) = 0;
    virtual void MoveY(float value, bool absolute) = 0;
    virtual void SetPosition(float x, float y) = 0;
    virtual float GetX() const = 0;
    virtual float GetY() const = 0;
    virtual float* GetXPtr() = 0;
    virtual float* GetYPtr() = 0;
    virtual void ScaleX(float value, bool absolute) = 0;
    virtual void ScaleY(float value, bool absolute) = 0;
    virtual void SetScale(float x, float y) = 0;
    virtual float GetScaleX() const = 0;
    virtual float GetScaleY() const = 0;
    virtual float* GetScaleXPtr() = 0;
    virtual float* GetScaleYPtr() = 0;
    /// Radians.
    virtual void Rotate(float value, bool absolute) = 0;
    virtual float GetRotation() const = 0;
    virtual float* GetRotationPtr() = 0;
    /// The widget's per-frame work; dt in seconds.
    virtual void Update(float dt) = 0;
    virtual void Render() = 0;
    /// True when the element is of the kind's class (or derived from it); then *out (when given)
    /// := the element as that class, else *out is untouched.
    virtual bool IsKind(int kind, void** out) = 0;
};

class teGuiElement : public teIGuiElement
{
public:
    ~teGuiElement() override {}

    void SetID(int id) override { m_id = id; }
    int GetID() const override { return m_id; }
    int* GetIDPtr() override { return &m_id; }
    void SetTabStop(int tabStop) override { m_tabStop = tabStop; }
    int GetTabStop() const override { return m_tabStop; }
    int* GetTabStopPtr() override { return &m_tabStop; }
    void SetSelected(bool selected) override { m_selected = selected; }
    bool IsSelected() const override { return m_selected; }
    void SetType(int type) override { m_type = type; }
    int GetType() const override { return m_type; }
    int* GetTypePtr() override { return &m_type; }
    void Show() override { m_visible = true; }
    void Hide() override { m_visible = false; }
    bool IsVisible() const override { return m_visible; }
    bool* GetVisiblePtr() override { return &m_visible; }
    void MoveX(float value, bool absolute) override;
    void MoveY(float value, bool absolute) override;
    void SetPosition(float x, float y) override;
    float GetX() const override { return m_position.x; }
    float GetY() const override { return m_position.y; }
    float* GetXPtr() override { return &m_position.x; }
    float* GetYPtr() override { return &m_position.y; }
    void ScaleX(float value, bool absolute) override;
    void ScaleY(float value, bool absolute) override;
    void SetScale(float x, float y) override;
    float GetScaleX() const override { return m_scale.x; }
    float GetScaleY() const override { return m_scale.y; }
    float* GetScaleXPtr() override { return &m_scale.x; }
    float* GetScaleYPtr() override { return &m_scale.y; }
    void Rotate(float value, bool absolute) override;
    float GetRotation() const override { return m_rotation; }
    float* GetRotationPtr() override { return &m_rotation; }
    void Render() override {}
    bool IsKind(int kind, void** out) override;
    /// Rebuilds the world matrix and the drawn quad while the transform is dirty (buttons and
    /// bars); the other widgets are not transformed.
    virtual void UpdateTransform() {}
    virtual void SetState(int state) { m_state = state; }
    virtual int GetState() const { return m_state; }
    virtual teGuiElement* GetPrevTab() const { return m_prevTab; }
    virtual teGuiElement* GetNextTab() const { return m_nextTab; }
    /// Borrowed: the neighbour must outlive this element's use of the link.
    virtual void SetPrevTab(teGuiElement* element) { m_prevTab = element; }
    virtual void SetNextTab(teGuiElement* element) { m_nextTab = element; }
    /// Writes the common keys into the group the caller has begun.
    virtual void Save(teFileIO& file);
    /// Reads the common keys of the current group; State, the tab links, the normalised
    /// position, the matrix and the dirty flag stay as they are.
    virtual void Load(teFileIO& file);

    /// Normalised position := (x / client width, y / client height); Position is not changed.
    void SetNormalizedPosition(float x, float y);
    const D3DXVECTOR2& GetNormalizedPosition() const { return m_normalizedPosition; }
    const D3DXMATRIX& GetWorldMatrix() const { return m_world; }
    const D3DXVECTOR2& GetCenter() const { return m_center; }
    bool IsDirty() const { return m_dirty; }

protected:
    teGuiElement() = default;
    /// The common transform of buttons and bars: while dirty, the world matrix from Scale,
    /// Center, Rotation and Position; the four own-space vertices transformed into screen space.
    /// False (nothing done) when the transform was not dirty.
    bool TransformQuad(const teGuiVertex local[4], teGuiVertex placed[4]);
    /// Reads a value of a layout file and keeps it only when every number in it is finite and
    /// within +-limit; otherwise prints a line naming the file and field, and value is unchanged.
    static void LoadBounded(teFileIO& file, const char* id, float& value, float limit);
    static void LoadBounded(teFileIO& file, const char* id, D3DXVECTOR2& value, float limit);
    static void LoadBounded(teFileIO& file, const char* id, D3DXVECTOR2 (&value)[4], float limit);

    int m_id = -1;
    bool m_selected = false;
    int m_state = TEGF_FOCUSED;
    int m_type = TEGK_NONE;
    int m_tabStop = 0;
    teGuiElement* m_nextTab = nullptr; ///< borrowed
    teGuiElement* m_prevTab = nullptr; ///< borrowed
    D3DXVECTOR2 m_position{0.f, 0.f};
    D3DXVECTOR2 m_normalizedPosition{0.f, 0.f};
    float m_rotation = 0.f;
    D3DXVECTOR2 m_scale{1.f, 1.f};
    D3DXMATRIX m_world{1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f};
    bool m_dirty = false;
    D3DXVECTOR2 m_center{0.f, 0.f};
    bool m_visible = true;
};
