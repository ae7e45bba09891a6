#include "Engine/Gui/GuiContainer.h"

#include "Engine/Gui/GuiText.h"
#include "Engine/Render/Renderer.h"

teGuiContainer::~teGuiContainer()
{
    for (teIGuiElement* widget : m_widgets)
        delete widget;
    for (teIGuiElement* label : m_labels)
        delete label;
}

void teGuiContainer::Add(teIGuiElement* element)
{
    if (!element || Contains(element))
        return;
    element->SetID(++m_nextId);
    m_members.insert(element);
    if (element->IsKind(TEGK_LABEL, nullptr))
        m_labels.push_back(element);
    else
        m_widgets.push_back(element);
}

void teGuiContainer::Remove(teIGuiElement* element)
{
    // Looked up by address first, so an element of another container is never touched.
    if (m_members.erase(element) == 0)
        return;
    // A member sits in the list Add chose by its kind, which is its class and never changes.
    (element->IsKind(TEGK_LABEL, nullptr) ? m_labels : m_widgets).remove(element);
    delete element;
}

bool teGuiContainer::Contains(const teIGuiElement* element) const
{
    return m_members.count(element) != 0;
}

void teGuiContainer::Update(float dt)
{
    for (teIGuiElement* widget : m_widgets)
        widget->Update(dt);
    for (teIGuiElement* label : m_labels)
        label->Update(dt);
}

void teGuiContainer::Render()
{
    if (teRenderer* renderer = teGetRenderer())
    {
        renderer->SetPixelShader(nullptr, 0);
        renderer->SetVertexShader(nullptr, 0);
        renderer->InvalidateStateCache();
    }
    for (teIGuiElement* widget : m_widgets)
        widget->Render();
    for (teIGuiElement* label : m_labels)
        label->Render();
    teGuiEndTextBatch();
}
