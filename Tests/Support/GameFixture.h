// The game's frame shell for a test: the stand-in content (all of Resources/ but the videos)
// copied into a fresh working folder with an engine.ini of 1280 x 720 (or the fixture's size),
// GameCore's managers made for real on the headless device (window, input on the input layer's test devices, renderer,
// resource and audio managers; the game registered and its HUD and editors handed over as main
// does, but no first state pushed), a fake clock that moves by the frame time at the start of
// every frame, and the whole shell torn down afterwards. Tests skip when no GL device can be made.
#pragma once

#include <gtest/gtest.h>

#include "Engine/Frame/FrameHooks.h"
#include "Engine/Frame/GameCore.h"
#include "Tests/Support/TempDir.h"

class InputManager;
class vxHUD;

class GameFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// One frame of GameCore (the clock moves by frameSeconds at its start).
    void Frame();

    /// The frame shell with its members open to the test.
    class Core : public GameCore
    {
    public:
        void UpdateSystems() override;
        double frameSeconds = 1.0 / 60.0;
        InputManager* Input() const { return m_inputManager; }
    };

    vxHUD* Hud() const;

    /// The client size engine.ini asks for; a derived fixture may change it before SetUp.
    int screenWidth = 1280, screenHeight = 720;
    TempDir dir;
    Core core;

private:
    teFrameHooks m_savedHooks;
    bool m_open = false;
};
