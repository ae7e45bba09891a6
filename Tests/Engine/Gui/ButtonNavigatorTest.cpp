// Buttons and the focus ring under injected mouse, key and pad input: a click is a press and a
// release over the button, the pad's A clicks only the focused button, and focus moves along
// the tab links past excluded elements' refusals.
#include <vector>

#include "Engine/Core/InputCodes.h"
#include "Engine/Gui/GuiButton.h"
#include "Engine/Gui/GuiFocusNavigator.h"
#include "Tests/Engine/Gui/GuiFixture.h"

namespace
{
// Feeds mouse, key and pad states to buttons frame by frame and checks the resulting clicks,
// button states and focus. Input is set first, then Frame passes it on; button tests give Frame
// the container, while navigator tests call the navigator's Update after it. The click callback is
// a plain function taking an int, so clicks are gathered in this global list, which SetUp empties
// for each test. The number in the list is the userData of the button that was clicked.
std::vector<int> g_clicks;
void Record(int userData)
{
    g_clicks.push_back(userData);
}

class ButtonTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        // The list is global and would otherwise carry clicks over from the test before.
        g_clicks.clear();
    }
    /// A button at (x, y) of 100 x 40 in the container, calling back with userData.
    teGuiButton* AddButton(int x, int y, int userData)
    {
        auto* button = new teGuiButton;
        button->Create(x, y, 100, 40);
        button->SetClickCallback(Record, userData);
        // The container owns the button from here on and deletes it, so tests keep only a borrowed
        // pointer.
        container.Add(button);
        return button;
    }
};

TEST_F(ButtonTest, CreatePlacesBoundsSizeAndCenter)
{
    teGuiButton button;
    button.Create(20, 560, 393, 46);
    const D3DXVECTOR2* b = button.GetBounds();
    // Corner order is top left, top right, bottom left, bottom right: 20 + 393 = 413 across and
    // 560 + 46 = 606 down.
    const float expected[4][2] = {{20, 560}, {413, 560}, {20, 606}, {413, 606}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(b[i].x, expected[i][0]) << "corner " << i;
        EXPECT_FLOAT_EQ(b[i].y, expected[i][1]) << "corner " << i;
    }
    EXPECT_FLOAT_EQ(button.GetSize().x, 393.f);
    // The center is relative to the button's own corner, not the screen: half of 393 and half of
    // 46.
    EXPECT_FLOAT_EQ(button.GetCenter().x, 196.5f);
    EXPECT_FLOAT_EQ(button.GetCenter().y, 23.f);
    EXPECT_EQ(button.GetUserData(), -1) << "no callback set yet";
}

TEST_F(ButtonTest, SizeAndScaleReachTheQuadAtTheNextUpdate)
{
    teGuiButton button;
    button.Create(100, 50, 50, 20);
    button.SetSizeX(200);
    // SetSizeX only stores the size; the corners are worked out in Update. The right edge
    // therefore goes from 100 + 50 to 100 + 200 one call later.
    EXPECT_FLOAT_EQ(button.GetBounds()[1].x, 150.f) << "not before the update";
    button.Update(0.f);
    EXPECT_FLOAT_EQ(button.GetBounds()[1].x, 300.f);
    // A non-uniform scale keeps the quad a rectangle (no shear).
    button.SetScale(2.f, 0.5f);
    button.Update(0.f);
    // The placed quad orders its corners differently from GetBounds: here index 1 is below index 0
    // and index 2 is to its right.
    const teGuiVertex* q = button.GetPlacedQuad();
    EXPECT_FLOAT_EQ(q[0].y, q[2].y);
    EXPECT_FLOAT_EQ(q[0].x, q[1].x);
    // The 200 x 20 button scaled by 2 and 0.5 becomes 400 x 10.
    EXPECT_FLOAT_EQ(q[2].x - q[0].x, 400.f);
    EXPECT_FLOAT_EQ(q[1].y - q[0].y, 10.f);
}

TEST_F(ButtonTest, ClickNeedsPressAndReleaseOverTheButton)
{
    struct Case
    {
        const char* name;
        int pressX, releaseX;
        size_t clicks;
    };
    // The button covers x 100 to 200 and y 100 to 140. The mouse stays at y 120, so x alone
    // decides whether it is inside. The third case clicks too: the press need not begin on the
    // button, it only has to be held there before the release.
    const Case cases[] = {
        {"press and release inside", 150, 160, 1},
        {"press inside, release outside", 150, 400, 0},
        {"press outside, moved in, release inside", 400, 150, 1},
        {"press and release outside", 400, 420, 0},
    };
    teGuiButton* button = AddButton(100, 100, 7);
    // One button serves every case, so each must end in TEBS_UP or it would disturb the next. The
    // three frames show it the press, the move with the button still held, and the release.
    for (const Case& c : cases)
    {
        g_clicks.clear();
        MoveMouse(c.pressX, 120);
        SetLeftButton(true);
        Frame(&container);
        MoveMouse(c.releaseX, 120);
        Frame(&container);
        SetLeftButton(false);
        Frame(&container);
        EXPECT_EQ(g_clicks.size(), c.clicks) << c.name;
        EXPECT_EQ(button->GetButtonState(), TEBS_UP) << c.name;
        if (c.clicks)
        {
            EXPECT_EQ(g_clicks[0], 7) << c.name;
        }
    }
}

TEST_F(ButtonTest, HeldPressKeepsTheButtonDownAndClicksOnce)
{
    teGuiButton* button = AddButton(100, 100, 1);
    MoveMouse(150, 120);
    SetLeftButton(true);
    for (int i = 0; i < 5; ++i)
        Frame(&container);
    EXPECT_EQ(button->GetButtonState(), TEBS_DOWN);
    EXPECT_TRUE(g_clicks.empty());
    SetLeftButton(false);
    Frame(&container);
    // One more frame after the release shows that the click is not reported again.
    Frame(&container);
    EXPECT_EQ(g_clicks.size(), 1u);
}

TEST_F(ButtonTest, HiddenButtonDoesNotReact)
{
    teGuiButton* button = AddButton(100, 100, 1);
    button->Hide();
    MoveMouse(150, 120);
    SetLeftButton(true);
    Frame(&container);
    SetLeftButton(false);
    Frame(&container);
    EXPECT_TRUE(g_clicks.empty());
    EXPECT_EQ(button->GetButtonState(), TEBS_UP);
}

TEST_F(ButtonTest, PadAClicksOnlyTheFocusedButtonOnce)
{
    teGuiButton* first = AddButton(100, 100, 1);
    teGuiButton* second = AddButton(100, 200, 2);
    first->SetNextTab(second);
    second->SetPrevTab(first);
    teGuiFocusNavigator navigator;
    navigator.Add(first);
    navigator.Add(second);
    // The mouse is far from both buttons, so the Over state checked next comes from the focus that
    // the first added button received, not from hovering.
    MoveMouse(700, 700);
    EXPECT_EQ(first->GetButtonState(), TEBS_OVER);
    EXPECT_TRUE(first->IsSelected());

    SetPad(XINPUT_GAMEPAD_A);
    Frame(&container);
    // The pad clicks in the frame A goes down, unlike the mouse, which clicks on release.
    EXPECT_EQ(g_clicks, std::vector<int>{1});
    EXPECT_EQ(first->GetButtonState(), TEBS_UP) << "a pad click shows Up";
    // A frame with A up makes the next A a new press, so the missing second click is not just a
    // held key being ignored.
    SetPad(0);
    Frame(&container);
    SetPad(XINPUT_GAMEPAD_A);
    Frame(&container);
    EXPECT_EQ(g_clicks.size(), 1u) << "a second A does nothing until the focus comes back";

    // Over from the mouse but not focused: A only brings it back to Up.
    second->SetButtonState(TEBS_OVER);
    SetPad(0);
    Frame(&container);
    SetPad(XINPUT_GAMEPAD_A);
    Frame(&container);
    EXPECT_EQ(g_clicks.size(), 1u);
    EXPECT_EQ(second->GetButtonState(), TEBS_UP);
}

class NavigatorTest : public ButtonTest
{
protected:
    /// Three buttons in a ring a <-> b <-> c; b excluded when asked.
    void Build(bool excludeMiddle)
    {
        for (int i = 0; i < 3; ++i)
            buttons[i] = AddButton(100, 100 + 100 * i, i);
        for (int i = 0; i < 3; ++i)
        {
            // The remainder closes the ring: the last button's next is index 0. For the previous
            // one, + 2 stands in for - 1 and avoids a negative index, so button 0 gets (0 + 2) % 3
            // = 2.
            buttons[i]->SetNextTab(buttons[(i + 1) % 3]);
            buttons[i]->SetPrevTab(buttons[(i + 2) % 3]);
        }
        if (excludeMiddle)
            buttons[1]->SetState(TEGF_EXCLUDED);
        for (teGuiButton* button : buttons)
            navigator.Add(button);
        // Away from all three buttons, because a hovered button takes the focus and blocks the
        // keys.
        MoveMouse(900, 900);
    }
    /// The key goes down for one frame, then up.
    void Tap(int key)
    {
        // Frame must run before navigator.Update so that the navigator sees the new key state. The
        // second pair shows it the key up, which makes the next Tap a fresh press; one Tap gives
        // one move.
        InputTestSetKey(key, true);
        Frame();
        navigator.Update();
        InputTestSetKey(key, false);
        Frame();
        navigator.Update();
    }
    teGuiButton* buttons[3] = {};
    // A member of this derived fixture, so it is destroyed before the inherited container and the
    // buttons it points to.
    teGuiFocusNavigator navigator;
};

TEST_F(NavigatorTest, ArrowKeysFollowTheTabLinks)
{
    Build(false);
    EXPECT_EQ(navigator.GetFocused(), buttons[0]);
    Tap(TEK_RIGHT);
    EXPECT_EQ(navigator.GetFocused(), buttons[1]);
    EXPECT_EQ(buttons[1]->GetState(), TEGF_FOCUSED);
    EXPECT_EQ(buttons[1]->GetButtonState(), TEBS_OVER);
    EXPECT_EQ(buttons[0]->GetState(), TEGF_UNFOCUSED);
    EXPECT_EQ(buttons[0]->GetButtonState(), TEBS_UP);
    EXPECT_FALSE(buttons[0]->IsSelected());
    // Two taps go from button 1 to 0 and then around the ring to 2.
    Tap(TEK_LEFT);
    Tap(TEK_LEFT);
    EXPECT_EQ(navigator.GetFocused(), buttons[2]);
}

TEST_F(NavigatorTest, ExcludedElementIsNeverFocusedNorChanged)
{
    Build(true);
    Tap(TEK_RIGHT);
    // The navigator does not look past the excluded button for the next one, so button 2 is not
    // reached this way. Going left from button 0 links straight to it.
    EXPECT_EQ(navigator.GetFocused(), buttons[0]) << "the link leads to an excluded element: focus stays";
    EXPECT_EQ(buttons[1]->GetState(), TEGF_EXCLUDED);
    Tap(TEK_LEFT);
    EXPECT_EQ(navigator.GetFocused(), buttons[2]);
    EXPECT_EQ(buttons[1]->GetState(), TEGF_EXCLUDED);
    // The mouse over the excluded button does not take the focus either.
    MoveMouse(150, 220);
    // The point (150, 220) is inside the middle button, which covers y 200 to 240.
    Frame();
    navigator.Update();
    EXPECT_EQ(navigator.GetFocused(), buttons[2]);
}

TEST_F(NavigatorTest, MissingLinkLeavesTheFocus)
{
    Build(false);
    buttons[0]->SetNextTab(nullptr);
    Tap(TEK_RIGHT);
    EXPECT_EQ(navigator.GetFocused(), buttons[0]);
}

TEST_F(NavigatorTest, HoveredButtonTakesTheFocusAndBlocksTheKeys)
{
    Build(false);
    // Inside the third button, which covers y 300 to 340.
    MoveMouse(150, 320);
    Frame();
    navigator.Update();
    EXPECT_EQ(navigator.GetFocused(), buttons[2]);
    // Without the block, Right would wrap around from button 2 to button 0.
    Tap(TEK_RIGHT);
    EXPECT_EQ(navigator.GetFocused(), buttons[2]) << "the hovered button keeps the focus";
}

TEST_F(NavigatorTest, HeldStickRepeatsEveryFifthOfASecond)
{
    Build(false);
    // The stick is at its full positive value, which moves the focus the same way as Right.
    SetPad(0, 32767);
    Frame();
    navigator.Update();
    EXPECT_EQ(navigator.GetFocused(), buttons[1]) << "moves at once";
    WinAdvanceFakeClockSeconds(0.1);
    Frame();
    navigator.Update();
    EXPECT_EQ(navigator.GetFocused(), buttons[1]) << "locked while held";
    // 0.1 + 0.15 = 0.25 s since the first move, past the 0.2 s lock; the check at 0.1 s was still
    // inside it.
    WinAdvanceFakeClockSeconds(0.15);
    Frame();
    navigator.Update(); // the lock is released this frame and the move follows
    EXPECT_EQ(navigator.GetFocused(), buttons[2]);
    // Letting go allows the next move at once.
    SetPad(0, 0);
    Frame();
    // The navigator must see one frame with the stick centred to drop the lock. The clock does not
    // advance here, so the pad move from button 2 round to 0 cannot come from the lock running
    // out.
    navigator.Update();
    SetPad(XINPUT_GAMEPAD_DPAD_RIGHT, 0);
    Frame();
    navigator.Update();
    EXPECT_EQ(navigator.GetFocused(), buttons[0]);
}
} // namespace
