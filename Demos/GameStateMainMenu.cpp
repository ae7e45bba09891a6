/*
 * Maps keys to states through one table. HandleInput walks the table every frame and calls the
 * row's function to get the state to push, so adding a demonstration needs only a new row. The
 * buttons built in Load take no part in this.
 */
#include "Demos/GameStateMainMenu.h"

#include "Demos/DemoCommon.h"
#include "Demos/DemoStates.h"
#include "Engine/Core/InputCodes.h"
#include "Engine/Core/InputManager.h"
#include "Engine/Core/ProcessServices.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Frame/GameStateManager.h"

namespace
{
// Gives every state's Get the same function type, so that one table can hold them; Get runs only
// when its key is pressed.
template <class T>
GameState* StateOf()
{
    return &T::Get();
}

const GameStateMainMenu::DemoKey kKeys[] = {
    {TEK_ESCAPE, true, nullptr},
    {TEK_RETURN, false, &StateOf<GameStateAsteroid>},
    {TEK_SPACE, false, &StateOf<GameStateAsteroid>},
    {TEK_1, false, &StateOf<GameStateOptionsMenu>},
    {TEK_D, false, &StateOf<GameStateDeferredTest>},
    {TEK_A, false, &StateOf<GameStatePhysicsDemo1>},
    {TEK_Z, false, &StateOf<GameStatePhysicsDemo2>},
    {TEK_N, false, &StateOf<ParticleLevel>},
    {TEK_M, false, &StateOf<GameStateTechDemo>},
    {TEK_NUMPAD0, false, &StateOf<TestLevel>},
};
} // namespace

// The count must not be null. It comes from the array's size and follows added rows.
const GameStateMainMenu::DemoKey* GameStateMainMenu::Keys(int* count)
{
    *count = static_cast<int>(sizeof(kKeys) / sizeof(kKeys[0]));
    return kKeys;
}

void GameStateMainMenu::Load()
{
    teDemoPushWorld(true, 0.f, -10.f);
    m_ownCamera = teDemoCommonCamera();
    const double height = vxScreenHeight();
    // Set before the loop because the buttons are given no position. A height of 1080 gives a
    // first row at 194 and a spacing of 129, fractions cut off.
    m_nextRowY = static_cast<int>(height * 0.18);
    m_rowSpacing = static_cast<int>(height * 0.12);
    m_xOffset = 0;
    for (int i = 0; i < kButtonCount; ++i)
        AddMenuButton(kButtonWidth, kButtonHeight, L"Resources\\Gui\\accept_up.png", L"Resources\\Gui\\accept_down.png",
                      L"Resources\\Gui\\accept_over.png");
}

void GameStateMainMenu::HandleInput()
{
    InputManager* input = teGetInputManager();
    GameStateManager* states = teGetGameStateManager();
    if (!input || !states)
        return;
    // Return and Space push the same state once each when both go down in one frame.
    for (const DemoKey& entry : kKeys)
    {
        if (!input->IsKeyPressed(entry.key))
            continue;
        if (entry.quit)
        {
            if (WindowManager* windows = teGetWindowManager())
                windows->Quit();
            continue;
        }
        if (!entry.state)
            continue;
        // When both keys go down together the Return row has already queued this state, so Space
        // is skipped and it is pushed once.
        if (entry.key == TEK_SPACE && input->IsKeyPressed(TEK_RETURN))
            continue;
        states->PushState(entry.state());
    }
}
