// The logo states' timing and skipping: the boot state leaves after one frame, a skip and the
// timer in the same frame queue two changes of which the later one stays, and each logo's Unload
// deletes its timer.
#include "Tests/Vexil/States/StatesFixture.h"

#include "Engine/Core/InputCodes.h"
#include "Engine/Core/Timer.h"
#include "Vexil/States/GSInit.h"
#include "Vexil/States/MainMenu.h"
#include "Vexil/States/PellamLogo.h"
#include "Vexil/States/VarivozeLogo.h"
#include "Vexil/States/VivovuruzoLogo.h"

namespace
{

using LogoTest = StatesFixture;

TEST_F(LogoTest, TheBootStateChangesToTheFirstLogoAfterItsFirstFrame)
{
    Enter(&vxGSInit::Get());
    EXPECT_EQ(Top(), &vxGSInit::Get());
    Frame();
    EXPECT_EQ(Top(), &vxGSPellamLogo::Get());
    EXPECT_NE(vxGSPellamLogo::Get().GetTimer(), nullptr);
    EXPECT_TRUE(vxGSPellamLogo::Get().GetTimer()->IsRunning());
    ASSERT_NE(vxGetHUD(), nullptr);
    EXPECT_TRUE(vxGetHUD()->IsFrozen());
    EXPECT_FALSE(vxGetHUD()->IsVisible());
}

TEST_F(LogoTest, ASkipInTheFrameTheTimerPassesTwoSecondsLeavesTheLaterRequest)
{
    struct Case
    {
        GameState* logo;
        GameState* stays;
    };
    const Case cases[] = {
        {&vxGSPellamLogo::Get(), &vxGSVarivozeLogo::Get()},       // skip in HandleInput, timer in Update
        {&vxGSVarivozeLogo::Get(), &vxGSVivovuruzoLogo::Get()},   // both in Update, the timer second
        {&vxGSVivovuruzoLogo::Get(), &vxGSMainMenu::Get()},
    };
    for (const Case& c : cases)
    {
        core->frameSeconds = 1.0 / 60.0;
        Enter(c.logo);
        Frame();
        core->frameSeconds = 2.5;
        InputTestSetKey(TEK_SPACE, true);
        Frame();
        InputTestSetKey(TEK_SPACE, false);
        EXPECT_EQ(Top(), c.stays);
    }
}

TEST_F(LogoTest, EachLogoLastsMoreThanTwoSecondsAndDeletesItsTimerOnUnload)
{
    for (vxGSLogoBase* logo : {static_cast<vxGSLogoBase*>(&vxGSPellamLogo::Get()),
                               static_cast<vxGSLogoBase*>(&vxGSVarivozeLogo::Get()),
                               static_cast<vxGSLogoBase*>(&vxGSVivovuruzoLogo::Get())})
    {
        core->frameSeconds = 0.5;
        Enter(logo);
        Frames(4); // exactly 2 s: not yet
        EXPECT_EQ(Top(), logo);
        Frame();
        EXPECT_NE(Top(), logo);
        EXPECT_EQ(logo->GetTimer(), nullptr);
    }
}

} // namespace
