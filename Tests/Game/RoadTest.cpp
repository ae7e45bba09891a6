// A new game played from the boot state to the credits, the whole program in this process as the
// entry point sets it up (Tests/Support/GameRun.h): the logos skipped with Space, "New game"
// clicked in the main menu, the intro started with Return once its fade has cleared, both levels
// played along their scripted routes (D held, Space tapped at the route's times), the credits
// left with Escape and the program quit from the main menu. The state trace must show the road in
// order, and a frame of each state must show its scene. Losing all life in the Darkness level
// returns to the main menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "Engine/Core/InputCodes.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Gui/GuiButton.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/LifeComponent.h"
#include "Tests/Support/GameRun.h"
#include "Tests/Support/NoDevice.h"
#include "Tests/Support/RoadRoute.h"
#include "Vexil/States/CityF.h"
#include "Vexil/States/Credits.h"
#include "Vexil/States/GSInit.h"
#include "Vexil/States/GameStates.h"
#include "Vexil/States/LevelDarkness.h"
#include "Vexil/States/LevelIntro.h"
#include "Vexil/States/MainMenu.h"
#include "Vexil/States/PellamLogo.h"
#include "Vexil/States/RoadLinks.h"

namespace
{
std::vector<std::string> g_trace;

void Record(char request, GameState* top)
{
    if (request == 'c' || request == 'u')
        g_trace.push_back(vxGameStateName(top));
}

class RoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_trace.clear();
        GameStateManager::SetTraceHook(&Record);
    }
    void TearDown() override { GameStateManager::SetTraceHook(nullptr); }

    void ClickButton(teGameRun& run, int choice)
    {
        teGuiButton* button = vxGSMainMenu::Get().GetButton(choice);
        ASSERT_NE(button, nullptr);
        const D3DXVECTOR2* bounds = button->GetBounds();
        run.Click(static_cast<int>((bounds[0].x + bounds[3].x) / 2), static_cast<int>((bounds[0].y + bounds[3].y) / 2));
    }
    void ExpectScene(teGameRun& run, const char* name)
    {
        unsigned w = 0, h = 0;
        const std::vector<uint32_t> pixels = run.Grab(&w, &h);
        ASSERT_FALSE(pixels.empty()) << name;
        EXPECT_GT(teGameRun::Colours(pixels), 12u) << name << " is (nearly) one flat colour";
        run.Save(std::string("road_") + name);
    }
    /// From boot through the logos and the menu's "New game" into the intro, and through the
    /// intro's run into the Darkness level.
    void PlayToDarkness(teGameRun& run)
    {
        ASSERT_TRUE(run.RunUntil(&vxGSPellamLogo::Get(), 60));
        run.Frame({}, {TEK_SPACE});
        ASSERT_TRUE(run.RunUntil(&vxGSMainMenu::Get(), 10));
        run.Frame();
        run.Frame();
        ExpectScene(run, "menu");
        ClickButton(run, vxGSMainMenu::ChoiceNewGame);
        ASSERT_TRUE(run.RunUntil(&vxGSLevelIntro::Get(), 120));
        // The start key works once the cover has cleared (2 s).
        for (int i = 0; i < 90 && !vxGSLevelIntro::Get().MayStart(); ++i)
            run.Frame();
        ASSERT_TRUE(vxGSLevelIntro::Get().MayStart());
        ExpectScene(run, "intro");
        run.Frame({}, {TEK_RETURN});
        ASSERT_TRUE(run.RunUntil(&vxGSLevelDarkness::Get(), 12 * 30));
    }
    /// D held from now on, Space tapped at the route's times (seconds from now), until the next
    /// state is on top or the level's time runs out. A frame is kept once the picture is up.
    bool PlayLevel(teGameRun& run, const std::vector<float>& jumps, GameState* next, const char* name)
    {
        const double step = run.core.frameSeconds;
        size_t nextJump = 0;
        bool saved = false;
        for (double t = 0; t < road::kLevelTimeLimit; t += step)
        {
            std::set<int> tapped;
            if (nextJump < jumps.size() && t >= jumps[nextJump])
            {
                tapped.insert(TEK_SPACE);
                ++nextJump;
            }
            if (run.Frame({TEK_D}, tapped) == next)
                return true;
            if (!saved && t > 7.0)
            {
                ExpectScene(run, name);
                saved = true;
            }
        }
        return false;
    }
};

TEST_F(RoadTest, NewGameFromBootToTheCreditsThenQuit)
{
    // A small window keeps the run short; the menu's buttons are hit where the menu lays them out.
    teGameRun run(320, 180);
    if (!run.Start([] { return &vxGSInit::Get(); }))
        TE_SKIP_WITHOUT_DEVICE() << "no device";
    run.core.frameSeconds = 1.0 / 20.0;
    PlayToDarkness(run);
    if (HasFatalFailure())
        return;
    // The level is played with the gameplay controller and built from its level save file.
    const vxRoadLinks& links = vxGetRoadLinks();
    if (!links.controllerSetPlayer || !links.quickLoad)
        GTEST_SKIP() << "reached " << vxGameStateName(run.Current())
                     << "; the levels need the gameplay controller and the level editor's quick load";

    ASSERT_TRUE(PlayLevel(run, road::DarknessJumps(), &vxGSCityF::Get(), "darkness"));
    ASSERT_TRUE(PlayLevel(run, road::CityJumps(), &vxGSCredits::Get(), "city"));
    for (int i = 0; i < 60; ++i)
        run.Frame();
    ExpectScene(run, "credits");
    run.Frame({}, {TEK_ESCAPE});
    ASSERT_TRUE(run.RunUntil(&vxGSMainMenu::Get(), 10));
    ClickButton(run, vxGSMainMenu::ChoiceQuit);
    for (int i = 0; i < 5 && !run.Quit(); ++i)
        run.Frame();
    EXPECT_TRUE(run.Quit());

    const std::vector<std::string> road = {"vxGSMainMenu", "vxGSLevelIntro", "vxGSLevelDarkness", "vxGSCityF",
                                           "vxGSCredits", "vxGSMainMenu"};
    std::vector<std::string> seen;
    for (const std::string& name : g_trace)
        if (std::find(road.begin(), road.end(), name) != road.end())
            seen.push_back(name);
    EXPECT_EQ(seen, road);
}

TEST_F(RoadTest, LosingAllLifeInDarknessReturnsToTheMainMenu)
{
    teGameRun run(320, 180);
    if (!run.Start([] { return &vxGSInit::Get(); }))
        TE_SKIP_WITHOUT_DEVICE() << "no device";
    run.core.frameSeconds = 1.0 / 20.0;
    PlayToDarkness(run);
    if (HasFatalFailure())
        return;
    Entity* player = vxGSLevelDarkness::Get().GetPlayer();
    ASSERT_NE(player, nullptr);
    for (int i = 0; i < 10; ++i)
        run.Frame();
    // Everything the player has, taken as an enemy's hits take it.
    auto* life = static_cast<teLifeComponent*>(player->GetComponent(CT_LIFE));
    ASSERT_NE(life, nullptr);
    life->ChangeHealth(-1000.f, false);
    EXPECT_TRUE(run.RunUntil(&vxGSMainMenu::Get(), 10));
}
} // namespace
