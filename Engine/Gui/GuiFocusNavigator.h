// The keyboard and pad focus ring of a menu: the left and right arrow keys and pad 0's left stick
// and direction pad move the focus along the elements' tab links; hovering the mouse over a
// button gives it the focus. A held stick or direction button moves once, then again every 0.2
// seconds; letting go allows the next move at once; the keys move once per press. A focused
// button shows Over and is Selected; an unfocused one Up. The navigator never owns its elements.
#pragma once

#include <vector>

#include "Engine/Core/Timer.h"

class teGuiElement;

class teGuiFocusNavigator
{
public:
    /// Seconds a held pad direction waits before it moves the focus again.
    static constexpr double kRepeatDelay = 0.2;

    teGuiFocusNavigator();

    /// Borrowed: the element must outlive the navigator. The first element added gets the
    /// focus, every later one is unfocused.
    void Add(teGuiElement* element);
    /// Nothing for null or an excluded element; otherwise every other element is unfocused and
    /// this one focused (a button: Over and Selected).
    void SetFocus(teGuiElement* element);
    /// Every element that is not excluded: not focused (buttons Up and not Selected).
    void UnfocusAll();
    void Unfocus(teGuiElement* element);
    /// Once a frame, from the owning menu's Update: mouse hover, then keys, then the pad.
    void Update();

    teGuiElement* GetFocused() const { return m_focused; }
    int GetCount() const { return m_count; }

private:
    std::vector<teGuiElement*> m_elements; ///< borrowed
    teGuiElement* m_focused = nullptr;     ///< borrowed
    teTimer m_repeatTimer;
    bool m_repeatLock = false;
    int m_count = 0;
};
