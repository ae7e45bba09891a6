#include "Engine/Gui/GuiElement.h"

#include <cstring>
#include <type_traits>

#include "Engine/Core/FileIO.h"
#include "Engine/Core/MathHelpers.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Gui/GuiButton.h"
#include "Engine/Gui/GuiCheckBox.h"
#include "Engine/Gui/GuiLabel.h"
#include "Engine/Gui/GuiServices.h"
#include "Engine/Gui/GuiSlider.h"
#include "Engine/Gui/ProgressBar.h"

namespace
{
void Shift(float& field, float value, bool absolute)
{
    field = absolute ? value : field + value;
}

/// The element as the class of the kind, or null.
void* AsKind(teGuiElement* element, int kind)
{
    switch (kind)
    {
    case TEGK_BUTTON:
        return dynamic_cast<teGuiButton*>(element);
    case TEGK_PROGRESSBAR:
        return dynamic_cast<teProgressBar*>(element);
    case TEGK_CHECKBOX:
        return dynamic_cast<teGuiCheckBox*>(element);
    case TEGK_LABEL:
        return dynamic_cast<teGuiLabel*>(element);
    case TEGK_SLIDER:
        return dynamic_cast<teGuiSlider*>(element);
    default: // no class has kind 5 or 6
        return nullptr;
    }
}
} // namespace

void teGuiElement::MoveX(float value, bool absolute)
{
    Shift(m_position.x, value, absolute);
    m_dirty = true;
}

void teGuiElement::MoveY(float value, bool absolute)
{
    Shift(m_position.y, value, absolute);
    m_dirty = true;
}

void teGuiElement::SetPosition(float x, float y)
{
    m_position = D3DXVECTOR2(x, y);
    m_dirty = true;
}

void teGuiElement::ScaleX(float value, bool absolute)
{
    Shift(m_scale.x, value, absolute);
    m_dirty = true;
}

void teGuiElement::ScaleY(float value, bool absolute)
{
    Shift(m_scale.y, value, absolute);
    m_dirty = true;
}

void teGuiElement::SetScale(float x, float y)
{
    m_scale = D3DXVECTOR2(x, y);
    m_dirty = true;
}

void teGuiElement::Rotate(float value, bool absolute)
{
    Shift(m_rotation, value, absolute);
    m_dirty = true;
}

bool teGuiElement::IsKind(int kind, void** out)
{
    void* as = AsKind(this, kind);
    if (!as)
        return false;
    if (out)
        *out = as;
    return true;
}

void teGuiElement::SetNormalizedPosition(float x, float y)
{
    float width = teGuiGetClientWidth();
    float height = teGuiGetClientHeight();
    m_normalizedPosition = D3DXVECTOR2(width > 0.f ? x / width : 0.f, height > 0.f ? y / height : 0.f);
}

// World := scaling about the origin (no shear: the scaling axes are not turned), rotation about
// Center, translation by Position. Each corner (x, y, 0, 1) is carried through it; z := 0 and
// rhw := 1 keep the vertex pre-transformed.
bool teGuiElement::TransformQuad(const teGuiVertex local[4], teGuiVertex placed[4])
{
    if (!m_dirty)
        return false;
    m_dirty = false;
    D3DXMatrixTransformation2D(&m_world, nullptr, 0.f, &m_scale, &m_center, m_rotation, &m_position);
    for (int i = 0; i < 4; ++i)
    {
        D3DXVECTOR4 corner(local[i].x, local[i].y, 0.f, 1.f);
        D3DXVECTOR4 moved;
        D3DXVec4Transform(&moved, &corner, &m_world);
        placed[i] = local[i];
        placed[i].x = moved.x;
        placed[i].y = moved.y;
        placed[i].z = 0.f;
        placed[i].rhw = 1.f;
    }
    return true;
}

void teGuiElement::Save(teFileIO& file)
{
    file.AddData("ID", m_id);
    file.AddData("Selected", m_selected);
    file.AddData("Type", m_type);
    file.AddData("TabStop", m_tabStop);
    file.AddData("Position", m_position);
    file.AddData("Rotation", m_rotation);
    file.AddData("Scale", m_scale);
    file.AddData("Center", m_center);
    file.AddData("Visible", m_visible);
}

namespace
{
void WarnUnbounded(const teFileIO& file, const char* id, float limit)
{
    WindowManager::ConsolePrint(L"{f=14;}Warning:{end} GUI layout <{f=10;}%S{end}>: %S holds a number that is not "
                                L"finite or beyond %g; the field keeps its default",
                                file.GetFileName().c_str(), id, static_cast<double>(limit));
}

/// Reads one value of a layout file into a copy; true when every number in it is bounded.
template <class Value>
bool ReadBounded(teFileIO& file, const char* id, Value& read, float limit)
{
    file.GetData(id, read);
    constexpr size_t bytes = sizeof(Value); // a float, a vector or an array of vectors
    constexpr int count = static_cast<int>(bytes / sizeof(float));
    if (teIsBounded(reinterpret_cast<const float*>(&read), count, limit))
        return true;
    WarnUnbounded(file, id, limit);
    return false;
}

/// Reads one value of a layout file over a copy of value, which takes it only when it is bounded.
template <class Value>
void LoadBoundedValue(teFileIO& file, const char* id, Value& value, float limit)
{
    static_assert(std::is_trivially_copyable<Value>::value, "a bounded field is plain floats");
    Value read;
    std::memcpy(&read, &value, sizeof(Value)); // copies an array of vectors as well
    if (ReadBounded(file, id, read, limit))
        std::memcpy(&value, &read, sizeof(Value));
}
} // namespace

void teGuiElement::LoadBounded(teFileIO& file, const char* id, float& value, float limit)
{
    LoadBoundedValue(file, id, value, limit);
}

void teGuiElement::LoadBounded(teFileIO& file, const char* id, D3DXVECTOR2& value, float limit)
{
    LoadBoundedValue(file, id, value, limit);
}

void teGuiElement::LoadBounded(teFileIO& file, const char* id, D3DXVECTOR2 (&value)[4], float limit)
{
    LoadBoundedValue(file, id, value, limit);
}

void teGuiElement::Load(teFileIO& file)
{
    file.GetData("ID", m_id);
    file.GetData("Selected", m_selected);
    file.GetData("Type", m_type);
    file.GetData("TabStop", m_tabStop);
    LoadBounded(file, "Position", m_position, teGuiMaxCoordinate);
    LoadBounded(file, "Rotation", m_rotation, teGuiMaxCoordinate);
    LoadBounded(file, "Scale", m_scale, teGuiMaxCoordinate);
    LoadBounded(file, "Center", m_center, teGuiMaxCoordinate);
    file.GetData("Visible", m_visible);
}
