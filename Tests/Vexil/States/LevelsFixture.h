// What the tests of the level states in the running frame shell (teGameRun) share: the stub screen
// they start from and return to, the world and GUI stacks to compare before and after a level,
// counts of what a level built, and a fixture that starts the run on the stub, takes a level there
// and back through the pause menu, plays it with scripted keys and reads a frame back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "Engine/Core/InputCodes.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/ParticleEmitterShapes.h"
#include "Engine/Scene/World.h"
#include "Tests/Support/GameRun.h"
#include "Vexil/States/PauseMenu.h"
#include "Vexil/States/StateOperations.h"

/// Where the tests start and return to: a screen with a world and a camera of its own, which it
/// hands to the renderer (so no frame draws through a camera of a level that is gone).
class Stub : public GameStateTemplate
{
public:
    void Load() override
    {
        vxPushWorldAndGui();
        m_camera = vxCreateFrontEndCamera();
    }
    void Resume() override { StateResumeCamera(m_camera); }
    void Unload() override
    {
        StateUnloadWorld();
        m_camera = nullptr;
    }
};

/// The depths of the core's world and GUI container stacks.
struct Stacks
{
    size_t worlds = 0;
    size_t guis = 0;
    bool operator==(const Stacks& o) const { return worlds == o.worlds && guis == o.guis; }
};

inline Stacks Now()
{
    GameCore* core = teGetGameCore();
    return {core->GetWorldCount(), core->GetGuiContainerCount()};
}

/// The point lights of the colour (and of the radius, when given).
inline int LightsOf(teWorld* world, const D3DXVECTOR3& colour, float radius = 0.f)
{
    int count = 0;
    for (Entity* entity : world->GetCategoryEntities(ET_LIGHT))
        if (auto* light = dynamic_cast<tePointLight*>(entity))
            count += light->GetColor() == colour && (radius == 0.f || light->GetRadius() == radius) ? 1 : 0;
    return count;
}

/// The particle planes of the width.
inline int Planes(teWorld* world, float width)
{
    int count = 0;
    for (Entity* entity : world->GetCategoryEntities(ET_PARTICLESYSTEM))
        if (auto* plane = dynamic_cast<PlaneEmitter*>(entity))
            count += plane->Width == width ? 1 : 0;
    return count;
}

class LevelsFixture : public ::testing::Test
{
protected:
    bool Start(teGameRun& run) { return run.Start([this] { return &stub; }); }

    /// Enters the level from the stub; `play` runs its frames. Then the pause menu comes and
    /// goes (when the level is still on top) and the level runs a frame more, and the stub is
    /// entered again: the stacks must be as before.
    void RoundTrip(teGameRun& run, GameState* level, const std::function<void()>& play)
    {
        run.Frame();
        const Stacks before = Now();
        teGetGameStateManager()->ChangeState(level);
        run.Frame();
        ASSERT_EQ(run.Current(), level);
        // The level's own world and container in place of the stub's.
        EXPECT_EQ(Now(), before);
        EXPECT_EQ(teGetGameCore()->GetActiveWorld(), level->GetWorld());
        play();
        if (run.Current() == level)
        {
            teGetGameStateManager()->PushState(&vxGSPauseMenu::Get());
            run.Frame();
            EXPECT_EQ(run.Current(), &vxGSPauseMenu::Get());
            teGetGameStateManager()->PopState();
            run.Frame();
            EXPECT_EQ(run.Current(), level);
            run.Frame();
        }
        teGetGameStateManager()->ChangeState(&stub);
        run.Frame();
        EXPECT_EQ(Now(), before);
    }

    /// Frames with D held and a jump every 20th.
    static void Play(teGameRun& run, int frames)
    {
        for (int i = 0; i < frames; ++i)
            run.Frame({TEK_D}, i % 20 == 0 ? std::set<int>{TEK_SPACE} : std::set<int>{});
    }

    /// The frame read back: not (nearly) one flat colour; saved under the name.
    static void ExpectScene(teGameRun& run, const char* name)
    {
        unsigned w = 0, h = 0;
        const std::vector<uint32_t> pixels = run.Grab(&w, &h);
        ASSERT_FALSE(pixels.empty()) << name;
        EXPECT_GT(teGameRun::Colours(pixels), 8u) << name << " is (nearly) one flat colour";
        run.Save(name);
    }

    Stub stub;
};
