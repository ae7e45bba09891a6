// A GUI container: the widgets and labels of one screen. GameCore keeps a stack of containers;
// the top one is the active container, updated every frame (unless the top state loads) and drawn
// by the renderer inside the back-buffer scene.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Engine/Gui/GuiElement.h"

class teGuiContainer
{
public:
    /// Empty lists; the id counter at 0.
    teGuiContainer() = default;
    /// Deletes every widget and every label.
    ~teGuiContainer();
    teGuiContainer(const teGuiContainer&) = delete;
    teGuiContainer& operator=(const teGuiContainer&) = delete;

    /// Update on every widget in order, then on every label.
    void Update(float dt);
    /// Draws every widget, then every label.
    void Render();

    /// Takes ownership.
    void AddWidget(teGuiElement* widget);
    void AddLabel(teGuiElement* label);
    /// The next id for an element of this container (0, 1, 2, ...).
    uint32_t TakeNextId() { return m_nextId++; }
    size_t GetWidgetCount() const { return m_widgets.size(); }
    size_t GetLabelCount() const { return m_labels.size(); }

private:
    uint32_t m_nextId = 0;
    std::vector<teGuiElement*> m_widgets; ///< owned
    std::vector<teGuiElement*> m_labels;  ///< owned
};
