// The shared state bodies on a running frame shell: a state's world and GUI container come and go
// with its Load and Unload, Escape pops a menu or pauses a level once per press, and a face given
// as a font path names the bundled copy.
#include "Tests/Vexil/States/StatesFixture.h"

#include "Engine/Core/InputCodes.h"
#include "Vexil/States/GSInit.h"
#include "Vexil/States/PauseMenu.h"
#include "Vexil/States/SettingsMenu.h"

namespace
{

using SharedOperationsTest = StatesFixture;

TEST_F(SharedOperationsTest, LoadingTwiceGivesAFreshWorldAndUnloadingLeavesTheStacksAsFound)
{
    const size_t worlds = core->GetWorldCount();
    const size_t guis = core->GetGuiContainerCount();
    GameState& state = g_testLevel;
    state.Load();
    EXPECT_EQ(core->GetWorldCount(), worlds + 1);
    EXPECT_EQ(core->GetGuiContainerCount(), guis + 1);
    state.Unload();
    EXPECT_EQ(core->GetWorldCount(), worlds);
    state.Load();
    EXPECT_EQ(core->GetWorldCount(), worlds + 1);
    EXPECT_NE(core->GetActiveWorld(), nullptr);
    state.Unload();
    EXPECT_EQ(core->GetWorldCount(), worlds);
    EXPECT_EQ(core->GetGuiContainerCount(), guis);
}

TEST_F(SharedOperationsTest, EscapeHeldPopsTheSettingsMenuOnce)
{
    Enter(&g_testScreen);
    States().PushState(&vxGSSettingsMenu::Get());
    States().ApplyPendingChanges();
    ASSERT_EQ(Top(), &vxGSSettingsMenu::Get());
    InputTestSetKey(TEK_ESCAPE, true);
    Frames(4);
    InputTestSetKey(TEK_ESCAPE, false);
    EXPECT_EQ(Top(), &g_testScreen) << "one pop, carried out after its frame";
    EXPECT_EQ(States().GetStateCount(), 1u);
}

TEST_F(SharedOperationsTest, EscapeInAPlayingLevelPushesThePauseMenuOncePerPress)
{
    Enter(&g_testLevel);
    InputTestSetKey(TEK_ESCAPE, true);
    Frames(4);
    EXPECT_EQ(Top(), &vxGSPauseMenu::Get());
    EXPECT_EQ(States().GetStateCount(), 2u);
    EXPECT_NE(vxGSPauseMenu::Get().GetMode(), vxGSPauseMenu::ModeClosing) << "a held Escape does not close it";
    InputTestSetKey(TEK_ESCAPE, false);
    Frame();
    // A screen that is not a playing level ignores Escape.
    Enter(&g_testScreen);
    Press(TEK_ESCAPE);
    Frame();
    EXPECT_EQ(Top(), &g_testScreen);
}

TEST_F(SharedOperationsTest, AFontPathNamesTheBundledFaceAndOtherFacesStay)
{
    struct Case
    {
        const wchar_t* face;
        const wchar_t* asked;
    };
    const Case cases[] = {
        {L"C:\\Windows\\Fonts\\Segoe UI\\segoeuib.ttf", L"segoeuib"},
        {L"Fonts/Other/face.otf", L"face"},
        {L"Chiller", L"Chiller"},
        {L"Arial", L"Arial"},
        {L"", L""},
        {nullptr, L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vxFontFace(c.face), c.asked) << (c.face ? std::string(c.face, c.face + wcslen(c.face)) : "null");
}

} // namespace
