// A GUI container owns the widgets of one game state, numbers them and runs their per-frame
// update and drawing in a fixed order: every widget in the order added, then every label
// (labels always come last, so text is drawn over the widgets). GameCore keeps a stack of
// containers; the top one is the active container, updated every frame after the state's Update
// (unless the top state loads) and drawn by the renderer after the post-processing pass.
#pragma once

#include <cstddef>
#include <list>
#include <unordered_set>

#include "Engine/Gui/GuiElement.h"

class teGuiContainer
{
public:
    /// Empty lists; no ID given yet.
    teGuiContainer() = default;
    /// Deletes every widget in order, then every label.
    ~teGuiContainer();
    teGuiContainer(const teGuiContainer&) = delete;
    teGuiContainer& operator=(const teGuiContainer&) = delete;

    /// Gives the element the next ID (1, 2, 3, ...; never reused) and takes ownership: labels go
    /// to the label list, everything else to the widget list. An element already held is left
    /// as it is (it would otherwise be deleted twice).
    void Add(teIGuiElement* element);
    /// Takes the element out of its list and deletes it. An element this container does not hold
    /// is neither touched nor deleted.
    void Remove(teIGuiElement* element);
    /// dt in seconds, not scaled by the time scale.
    void Update(float dt);
    /// No pixel or vertex shader (through the renderer's cache when there is a renderer), the
    /// renderer's cache forgotten; every widget, then every label; the text sprite batch closed.
    void Render();

    /// Whether the container holds the element. Constant time, so adding many is linear.
    bool Contains(const teIGuiElement* element) const;
    size_t GetWidgetCount() const { return m_widgets.size(); }
    size_t GetLabelCount() const { return m_labels.size(); }

private:
    int m_nextId = 0;
    std::list<teIGuiElement*> m_widgets; ///< owned
    std::list<teIGuiElement*> m_labels;  ///< owned
    std::unordered_set<const teIGuiElement*> m_members; ///< every element of both lists
};
