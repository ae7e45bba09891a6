// The sphere-grid bonus level as the game runs it: entered from another state, played, paused
// under the pause menu and left with the stacks as before; the ball's runs and turns through the
// input seam; P; and the closing fade to the main menu, after which volume and brightness are
// back.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Engine/Core/InputCodes.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Render/AudioManager.h"
#include "Engine/Render/Postprocessing.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ScreenViewport.h"
#include "Engine/Scene/World.h"
#include "Tests/Support/GameRun.h"
#include "Tests/Support/NoDevice.h"
#include "Vexil/BlueSphere/BlueSphereLevel.h"
#include "Vexil/BlueSphere/PlayerSphere.h"
#include "Vexil/BlueSphere/Sphere.h"
#include "Vexil/HUD.h"
#include "Vexil/States/LevelBlueSphere.h"
#include "Vexil/States/MainMenu.h"
#include "Vexil/States/PauseMenu.h"

namespace
{

class Stub : public GameStateTemplate
{
};

class BlueSphereStateTest : public ::testing::Test
{
protected:
    /// Long frames keep the runs short: the floor has some 800 orbiting lights.
    bool Start(double frameSeconds = 0.1)
    {
        run.core.frameSeconds = frameSeconds;
        return run.Start([this] { return &stub; });
    }
    bool Enter()
    {
        run.Frame();
        worlds = teGetGameCore()->GetWorldCount();
        guis = teGetGameCore()->GetGuiContainerCount();
        teGetGameStateManager()->ChangeState(&state());
        run.Frame();
        return run.Current() == &state();
    }
    static vxGSLevelBlueSphere& state() { return vxGSLevelBlueSphere::Get(); }
    static BlueSphereLevel* level() { return state().GetLevel(); }
    static PlayerSphere* ball() { return level() ? level()->GetPlayer() : nullptr; }
    /// Frames until the ball runs (the start delay), at most 60.
    void UntilRunning()
    {
        for (int i = 0; i < 60 && !(ball() && ball()->IsRunning()); ++i)
            run.Frame();
    }

    Stub stub; // outlives the run, which leaves it at its end
    teGameRun run;
    size_t worlds = 0;
    size_t guis = 0;
};

TEST_F(BlueSphereStateTest, EnterRunPauseAndLeave)
{
    if (!Start())
        TE_SKIP_WITHOUT_DEVICE() << "no device";
    ASSERT_TRUE(Enter());
    EXPECT_EQ(teGetGameCore()->GetWorldCount(), worlds + 1);
    ASSERT_NE(level(), nullptr);
    ASSERT_NE(ball(), nullptr);
    EXPECT_EQ(state().GetStatus(), 2);
    EXPECT_FALSE(vxGetHUD()->IsVisible());
    // Level 1: sections 0 to 3, each with blue spheres.
    for (int q = 0; q < 4; ++q)
    {
        EXPECT_EQ(level()->GetSection(q).GetSectionNumber(), q);
        EXPECT_GT(level()->GetSection(q).GetBlueLeft(), 0);
    }
    // The ball's camera is on screen.
    EXPECT_EQ(teGetRenderer()->GetScreenViewport()->GetCamera(), ball()->GetCamera());

    // The start delay: half a second standing, then running up the floor.
    EXPECT_FALSE(ball()->IsRunning());
    UntilRunning();
    ASSERT_TRUE(ball()->IsRunning());
    EXPECT_TRUE(level()->IsStarted());
    for (int i = 0; i < 10; ++i)
        run.Frame();
    EXPECT_GT(ball()->GetRow(), 0);
    EXPECT_EQ(ball()->GetColumn(), 12);
    EXPECT_EQ(ball()->GetDirection(), 1);

    unsigned w = 0, h = 0;
    const std::vector<uint32_t> pixels = run.Grab(&w, &h);
    ASSERT_FALSE(pixels.empty());
    EXPECT_GT(teGameRun::Colours(pixels), 8u) << "the sphere floor is (nearly) one flat colour";
    run.Save("blue_sphere");

    // Under the pause menu and back.
    teGetGameStateManager()->PushState(&vxGSPauseMenu::Get());
    run.Frame();
    EXPECT_EQ(run.Current(), &vxGSPauseMenu::Get());
    teGetGameStateManager()->PopState();
    run.Frame();
    EXPECT_EQ(run.Current(), &state());
    run.Frame();

    teGetGameStateManager()->ChangeState(&stub);
    run.Frame();
    EXPECT_EQ(run.Current(), &stub);
    EXPECT_EQ(teGetGameCore()->GetWorldCount(), worlds);
    EXPECT_EQ(teGetGameCore()->GetGuiContainerCount(), guis);
    EXPECT_EQ(state().GetLevel(), nullptr) << "the level goes with the state";
}

TEST_F(BlueSphereStateTest, BallTurnsAtCellCentresAndPauses)
{
    if (!Start(1.0 / 15.0))
        TE_SKIP_WITHOUT_DEVICE() << "no device";
    ASSERT_TRUE(Enter());
    UntilRunning();
    ASSERT_TRUE(ball()->IsRunning());
    // Run until the ball is inside a cell, then ask for a right turn and a left one after it.
    while (ball()->GetMoved() == 0.f)
        run.Frame();
    const int row = ball()->GetRow();
    run.Frame({}, {TEK_RIGHT});
    EXPECT_EQ(ball()->GetQueuedTurn(), 2);
    EXPECT_EQ(ball()->GetDirection(), 1) << "the turn waits for the cell centre";
    run.Frame({}, {TEK_LEFT});
    EXPECT_EQ(ball()->GetQueuedTurn(), 2) << "a second turn key before it is ignored";
    for (int i = 0; i < 20 && ball()->GetDirection() == 1; ++i)
        run.Frame();
    EXPECT_EQ(ball()->GetDirection(), 2);
    EXPECT_EQ(ball()->GetRow(), row + 1);
    const int column = ball()->GetColumn();
    // The turn is eased over half a second, then the ball goes on along +x.
    for (int i = 0; i < 12; ++i)
        run.Frame();
    EXPECT_FALSE(ball()->IsTurning());
    EXPECT_GT(ball()->GetColumn(), column);
    EXPECT_EQ(ball()->GetRow(), row + 1);
    EXPECT_NEAR(ball()->GetYaw(), -1.5707963f, 1e-4f);

    // Both arrows in one frame: left wins.
    run.Frame({}, {TEK_RIGHT, TEK_LEFT});
    EXPECT_EQ(ball()->GetQueuedTurn(), 3);

    // P stops the ball where it stands; P again lets it go on.
    run.Frame({}, {TEK_P});
    EXPECT_TRUE(level()->IsPaused());
    EXPECT_FALSE(ball()->IsRunning());
    const D3DXVECTOR3 at = *ball()->GetPosition();
    for (int i = 0; i < 10; ++i)
        run.Frame();
    EXPECT_EQ(*ball()->GetPosition(), at);
    run.Frame({}, {TEK_P});
    EXPECT_FALSE(level()->IsPaused());
    EXPECT_TRUE(ball()->IsRunning());

    // Space jumps; the ball comes down again.
    run.Frame({}, {TEK_SPACE});
    EXPECT_TRUE(ball()->IsJumping());
    for (int i = 0; i < 5; ++i)
        run.Frame();
    EXPECT_GT(ball()->GetHeight(), 0.f);
    for (int i = 0; i < 60 && ball()->IsJumping(); ++i)
        run.Frame();
    EXPECT_FALSE(ball()->IsJumping());
    EXPECT_EQ(ball()->GetHeight(), 0.f);
}

TEST_F(BlueSphereStateTest, AllBlueCollectedFadesToTheMenuAndGivesBackSoundAndPicture)
{
    if (!Start())
        TE_SKIP_WITHOUT_DEVICE() << "no device";
    teAudioManager* audio = teGetAudioManager();
    ASSERT_NE(audio, nullptr);
    audio->SetMasterVolume(0.8f, true);
    ASSERT_TRUE(Enter());
    UntilRunning();
    // Every blue sphere touched by the ball (group 0).
    const teCollisionInfo touch{nullptr, nullptr, 0};
    for (int q = 0; q < 4; ++q)
    {
        const std::vector<Entity*> spheres = level()->GetSection(q).GetSpheres();
        for (Entity* e : spheres)
            if (static_cast<Sphere*>(e)->GetCellCharacter() == 'B')
                e->OnCollision(touch);
        EXPECT_EQ(level()->GetSection(q).GetBlueLeft(), 0);
    }
    run.Frame();
    EXPECT_LT(level()->GetFade(), 1.f);
    // The music fades with the picture.
    EXPECT_FLOAT_EQ(audio->GetMasterVolume(), level()->GetFade());
    // 2.5 s of fade.
    EXPECT_TRUE(run.RunUntil(&vxGSMainMenu::Get(), 30));
    EXPECT_FLOAT_EQ(audio->GetMasterVolume(), 0.8f) << "the game is not left silent";
    EXPECT_FLOAT_EQ(teGetRenderer()->GetPostprocessing()->GetBrightness(), 1.f);
}

} // namespace
