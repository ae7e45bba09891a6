/*
 * Checks that the tweak bar wrappers drive the bar library correctly, from their setters through
 * to the library's own variables. A setter builds a definition string and sends it to the library,
 * which applies it; TwTestTakeDefines returns the strings sent since it was last called, and
 * TwTestVars shows what the library now holds. That state belongs to the library and outlasts a
 * single manager, so the fixture clears bars and pending strings first, and tests take the strings
 * again after their own setup.
 */
#include <gtest/gtest.h>

#include "Engine/Core/TWBarManager.h"
#include "Platform/Win32/MessageBox.h"

namespace
{

class TweakBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Bars go first and the strings are taken afterwards, so anything sent while deleting is
        // thrown away too.
        manager.DeleteAll();
        TwTestTakeDefines();
    }
    void TearDown() override { manager.DeleteAll(); }
    teTweakBarManager manager;
};

TEST_F(TweakBarTest, SettingsTravelAsDefinitionStrings)
{
    teTweakBar* bar = manager.GetBar("Physics Settings");
    float slop = 0.01f;
    teTweakable* var = bar->AddVar("Slop", TW_TYPE_FLOAT, &slop, false);
    var->SetStepSize(0.001);
    var->SetMinMax(5, 20);
    var->SetPrecision(8);
    var->SetLabel("Penetration slop");
    // The GLOBAL string was sent while the bar was being set up, before any setter ran. Four
    // setter calls give five strings, because SetMinMax sends min and max apart. Numbers carry six
    // decimals even when whole, so 5 becomes '5.000000'.
    const std::vector<std::string> want = {
        " GLOBAL iconalign=horizontal ",
        "'Physics Settings'/'Slop' step='0.001000'",
        "'Physics Settings'/'Slop' min='5.000000'",
        "'Physics Settings'/'Slop' max='20.000000'",
        "'Physics Settings'/'Slop' precision='8.000000'",
        "'Physics Settings'/'Slop' label='Penetration slop'",
    };
    EXPECT_EQ(TwTestTakeDefines(), want);
    // The library applied them to the variable.
    auto vars = TwTestVars("Physics Settings");
    ASSERT_EQ(vars.size(), 1u);
    EXPECT_EQ(vars[0].type, TW_TYPE_FLOAT);
    EXPECT_FALSE(vars[0].readOnly);
    ASSERT_EQ(vars[0].params.size(), 5u);
    EXPECT_EQ(vars[0].params[0], std::make_pair(std::string("step"), std::string("0.001000")));
    EXPECT_EQ(vars[0].params[4], std::make_pair(std::string("label"), std::string("Penetration slop")));
}

// The library hands back the pointer given to AddButton, which must point to an int if the button
// is ever pressed.
void Count(void* data)
{
    ++*static_cast<int*>(data);
}

TEST_F(TweakBarTest, ButtonsAndGroups)
{
    teTweakBar* bar = manager.GetBar("Object Spawner");
    TwTestTakeDefines();
    int presses = 0;
    bar->AddButton("Spawn", Count, &presses, nullptr);
    // A null group sends nothing; only a named group needs a definition.
    EXPECT_TRUE(TwTestTakeDefines().empty());
    bar->AddButton("Clear", Count, &presses, "Actions");
    EXPECT_EQ(TwTestTakeDefines(), std::vector<std::string>{"'Object Spawner'/'Clear' group='Actions'"});
    int count = 3;
    bar->AddVarInGroup("Count", "Actions", TW_TYPE_INT32, &count, true);
    EXPECT_EQ(TwTestTakeDefines(), std::vector<std::string>{"'Object Spawner'/'Count' group='Actions'"});
    EXPECT_TRUE(TwTestPressButton("Object Spawner", "Spawn"));
    EXPECT_TRUE(TwTestPressButton("Object Spawner", "Clear"));
    EXPECT_EQ(presses, 2);
    // Buttons share the list with variables, in the order added: Spawn, Clear, then Count at index
    // 2.
    EXPECT_TRUE(TwTestVars("Object Spawner")[2].readOnly);
}

TEST_F(TweakBarTest, AskingAgainGivesANewEmptyBar)
{
    float x = 0;
    manager.GetBar("Physics Settings")->AddVar("X", TW_TYPE_FLOAT, &x, false);
    teTweakBar* again = manager.GetBar("Physics Settings");
    EXPECT_EQ(again->GetVariableCount(), 0u);
    // The library's variables must go as well as the wrappers, or X would still be shown and write
    // to its old address.
    EXPECT_TRUE(TwTestVars("Physics Settings").empty());
    // The new bar works in the library under the same name.
    again->AddVar("Y", TW_TYPE_FLOAT, &x, false);
    ASSERT_EQ(TwTestVars("Physics Settings").size(), 1u);
    EXPECT_EQ(TwTestVars("Physics Settings")[0].name, "Y");
    EXPECT_EQ(TwTestBarNames(), std::vector<std::string>{"Physics Settings"});
}

TEST_F(TweakBarTest, ASecondVariableOfTheSameNameReplacesTheWrapper)
{
    teTweakBar* bar = manager.GetBar("B");
    float a = 0, b = 0;
    bar->AddVar("V", TW_TYPE_FLOAT, &a, false);
    // The first wrapper is deleted here (the leak check sees it otherwise); its address may well
    // come back for the second, so only the second is looked at.
    teTweakable* second = bar->AddVar("V", TW_TYPE_FLOAT, &b, false);
    EXPECT_EQ(bar->GetVariableCount(), 1u);
    // Clears what creating the bar and variables sent, so that only the label string remains to
    // compare.
    TwTestTakeDefines();
    second->SetLabel("Speed");
    EXPECT_EQ(TwTestTakeDefines(), std::vector<std::string>{"'B'/'V' label='Speed'"});
}

TEST_F(TweakBarTest, WrongTypesAreReportedAndSentAnyway)
{
    // With this answer the failed type check returns and the setter goes on, so its strings are
    // still sent.
    WinSetHeadlessMessageBoxAnswer(IDRETRY);
    teTweakBar* bar = manager.GetBar("B");
    teTweakable* button = bar->AddButton("Go", Count, nullptr, nullptr);
    TwTestTakeDefines();
    int before = WinMessageBoxCount();
    button->SetMinMax(1, 2);
    EXPECT_EQ(WinMessageBoxCount(), before + 1);
    EXPECT_EQ(WinLastMessageBox().caption, L"Tupa is Angry");
    EXPECT_NE(WinLastMessageBox().text.find(L"Setting Min/Max is only supported for numerical variables!"),
              std::wstring::npos);
    // One string for min and one for max, although a button has no number to limit.
    EXPECT_EQ(TwTestTakeDefines().size(), 2u);

    int whole = 1;
    teTweakable* integer = bar->AddVar("I", TW_TYPE_INT32, &whole, false);
    integer->SetPrecision(2);
    EXPECT_NE(WinLastMessageBox().text.find(L"Setting precision is only supported for float and double variables!"),
              std::wstring::npos);
    // The fixture does not reset the answer, so it is put back here for the tests that follow.
    WinSetHeadlessMessageBoxAnswer(0);
}

TEST(TweakBarLibrary, DefinitionsForUnknownTargetsFail)
{
    EXPECT_EQ(TwDefine("'Nobody'/'x' min='1'"), 0);
    // GLOBAL names no bar, so it is accepted even when none exists.
    EXPECT_EQ(TwDefine(" GLOBAL help='x' "), 1);
    EXPECT_EQ(TwDefine(nullptr), 0);
    EXPECT_EQ(TwDraw(), 0); // never initialised: nothing is drawn
}

} // namespace

// The registry is a static object whose destructor calls into the library at exit; the library
// must still be there whichever was made first. A child process makes the registry first and exits.
TEST(TweakBarLifetimeDeathTest, TheRegistryMadeFirstStillExitsCleanly)
{
    // This style runs the test program again for the child instead of forking the current process,
    // so the child starts without the registry and library state that earlier tests built up.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Leaving through std::exit runs the destructors of static objects, which is the step under
    // test. A crash in them would end the child with something other than code 0.
    EXPECT_EXIT(
        {
            teGetTweakBarManager().GetBar("Exit Bar");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
