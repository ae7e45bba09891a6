#include "Engine/Gui/GuiContainer.h"

teGuiContainer::~teGuiContainer()
{
    for (teGuiElement* widget : m_widgets)
        delete widget;
    for (teGuiElement* label : m_labels)
        delete label;
}

void teGuiContainer::Update(float dt)
{
    for (size_t i = 0; i < m_widgets.size(); ++i)
        m_widgets[i]->Update(dt);
    for (size_t i = 0; i < m_labels.size(); ++i)
        m_labels[i]->Update(dt);
}

void teGuiContainer::Render()
{
    for (teGuiElement* widget : m_widgets)
        widget->Render();
    for (teGuiElement* label : m_labels)
        label->Render();
}

void teGuiContainer::AddWidget(teGuiElement* widget)
{
    if (widget)
        m_widgets.push_back(widget);
}

void teGuiContainer::AddLabel(teGuiElement* label)
{
    if (label)
        m_labels.push_back(label);
}
