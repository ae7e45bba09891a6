#include "Engine/Gui/GuiFocusNavigator.h"

#include "Engine/Core/InputCodes.h"
#include "Engine/Core/XboxController.h"
#include "Engine/Gui/GuiButton.h"
#include "Engine/Gui/GuiServices.h"

namespace
{
bool IsButton(const teGuiElement* element)
{
    return element->GetType() == TEGK_BUTTON;
}
} // namespace

teGuiFocusNavigator::teGuiFocusNavigator() = default;

void teGuiFocusNavigator::Add(teGuiElement* element)
{
    if (!element)
        return;
    m_elements.push_back(element);
    if (m_elements.size() == 1)
        SetFocus(element);
    else
        Unfocus(element);
    ++m_count;
}

void teGuiFocusNavigator::SetFocus(teGuiElement* element)
{
    if (!element || element->GetState() == TEGF_EXCLUDED)
        return;
    UnfocusAll();
    element->SetState(TEGF_FOCUSED);
    m_focused = element;
    if (IsButton(element))
    {
        static_cast<teGuiButton*>(element)->SetButtonState(TEBS_OVER);
        element->SetSelected(true);
    }
}

void teGuiFocusNavigator::UnfocusAll()
{
    for (teGuiElement* element : m_elements)
        Unfocus(element);
}

void teGuiFocusNavigator::Unfocus(teGuiElement* element)
{
    if (!element || element->GetState() == TEGF_EXCLUDED)
        return;
    element->SetState(TEGF_UNFOCUSED);
    if (IsButton(element))
    {
        static_cast<teGuiButton*>(element)->SetButtonState(TEBS_UP);
        element->SetSelected(false);
    }
}

// 1. A held pad direction is let go of after the repeat delay, or at once when the stick is
//    centred and both direction buttons are up.
// 2. The first button the mouse is over takes the focus (unless it is held down) and ends the
//    frame's navigation.
// 3. A left or right arrow press moves along the tab links and ends it.
// 4. The pad (connected, not locked) moves left or right, then locks and restarts the timer.
void teGuiFocusNavigator::Update()
{
    teXboxController* pad = teGuiGetPad();
    if (m_repeatLock)
    {
        bool centred = pad && pad->GetLeftStick()->x == 0.f && !pad->IsButtonDown(TEX_DPAD_RIGHT) &&
                       !pad->IsButtonDown(TEX_DPAD_LEFT);
        if (m_repeatTimer.GetElapsedSeconds() > kRepeatDelay || centred || !pad)
            m_repeatLock = false;
    }

    for (teGuiElement* element : m_elements)
    {
        if (element->GetState() == TEGF_EXCLUDED || !IsButton(element))
            continue;
        auto* button = static_cast<teGuiButton*>(element);
        if (!button->IsMouseOver())
            continue;
        if (button->GetButtonState() != TEBS_DOWN)
            SetFocus(button);
        return;
    }

    if (teGuiIsKeyPressed(TEK_LEFT))
    {
        if (m_focused)
            SetFocus(m_focused->GetPrevTab());
        return;
    }
    if (teGuiIsKeyPressed(TEK_RIGHT))
    {
        if (m_focused)
            SetFocus(m_focused->GetNextTab());
        return;
    }

    if (!pad || !pad->IsConnected() || m_repeatLock || !m_focused)
        return;
    float x = pad->GetLeftStick()->x;
    teGuiElement* target = nullptr;
    if (x < 0.f || pad->IsButtonDown(TEX_DPAD_LEFT))
        target = m_focused->GetPrevTab();
    else if (x > 0.f || pad->IsButtonDown(TEX_DPAD_RIGHT))
        target = m_focused->GetNextTab();
    else
        return;
    if (!target)
        return;
    m_repeatLock = true;
    SetFocus(target);
    m_repeatTimer.Reset();
    m_repeatTimer.Start();
}
