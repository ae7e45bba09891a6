// The GUI layout editor in the running frame shell: buttons made and moved, saved to a layout
// file and loaded back into a fresh visit of the editor with the same buttons and bars; loading
// twice does not double them; names outside the game folder and missing files are reported.
#include <gtest/gtest.h>

#include <algorithm>

#include "Editor/GuiLayoutEditor.h"
#include "Engine/Core/ConsoleLog.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Gui/GuiButton.h"
#include "Platform/TweakBar/AntTweakBar.h"
#include "Tests/Support/GameFixture.h"

namespace
{
// A state that does nothing. Changing to it makes the editor the state being left, which takes
// down its bars, and the next visit then starts without buttons.
class Elsewhere : public GameState
{
public:
    void Load() override {}
    void Init() override {}
    void Resume() override {}
    void HandleInput() override {}
    void Update(float) override {}
    void Draw() override {}
    void Pause() override {}
    void Free() override {}
    void Unload() override {}
};

class GuiLayoutEditor : public GameFixture
{
protected:
    // Applies the queued change at once, so a test can check bars and buttons right after the call
    // without running a frame.
    void Enter(GameState* state)
    {
        teGetGameStateManager()->ChangeState(state);
        teGetGameStateManager()->ApplyPendingChanges();
    }
    teGameStateGuiEditor& editor() { return teGameStateGuiEditor::Get(); }
    static bool HasBar(const std::string& name)
    {
        const std::vector<std::string> names = TwTestBarNames();
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    /// The console lines fn prints.
    template <class Fn> std::vector<std::wstring> Console(Fn fn)
    {
        // Capture goes on and is drained before fn runs, so lines left from earlier are not
        // counted as fn's. The result is taken before capture goes off.
        teConsoleCapture(true);
        teConsoleTakeCaptured();
        fn();
        std::vector<std::wstring> lines = teConsoleTakeCaptured();
        teConsoleCapture(false);
        return lines;
    }
    // A member and not a local of the test, because it is still the current state when the test
    // body ends.
    Elsewhere elsewhere;
};

// Values copied out of a button, so they can still be compared after the editor has dropped or
// replaced the button itself.
struct Seen
{
    float x, y;
    std::string up;
};

std::vector<Seen> Buttons(const teGameStateGuiEditor& editor)
{
    // Keeps the editor's order, so comparing two results index by index also checks that order.
    std::vector<Seen> seen;
    for (teGuiButton* button : editor.GetButtons())
        seen.push_back({button->GetX(), button->GetY(), *button->GetUpTextureFilePtr()});
    return seen;
}
} // namespace

TEST_F(GuiLayoutEditor, ALayoutSavedLoadsBackIntoAFreshEditorWithTheSameButtons)
{
    Enter(&editor());
    EXPECT_TRUE(HasBar("GUI Elements"));
    editor().CreateButton();
    editor().CreateButton();
    ASSERT_EQ(editor().GetButtons().size(), 2u);
    // Only the second button is changed, so the two differ and a swapped or repeated entry would
    // show.
    teGuiButton* second = editor().GetButtons().back();
    *second->GetXPtr() = 300.f;
    *second->GetYPtr() = 140.f;
    *second->GetUpTextureFilePtr() = "Resources\\Gui\\back_up.png";
    Frame();
    EXPECT_TRUE(HasBar("Button " + std::to_string(second->GetID())));
    // Taken before leaving, since the editor's list is empty on the next visit.
    const std::vector<Seen> saved = Buttons(editor());
    editor().SaveName() = "my_layout";
    ASSERT_TRUE(editor().SaveLayout());

    // A second visit starts empty; the file gives the same buttons back, once however often it
    // is loaded.
    Enter(&elsewhere);
    EXPECT_FALSE(HasBar("GUI Elements"));
    Enter(&editor());
    EXPECT_TRUE(editor().GetButtons().empty());
    editor().LoadName() = "my_layout";
    // The first pass loads into an empty editor, the second over the two buttons already there. A
    // load that appended would give 4 instead of 2.
    for (int load = 0; load < 2; ++load)
    {
        ASSERT_TRUE(editor().LoadLayout()) << load;
        const std::vector<Seen> loaded = Buttons(editor());
        // Stops the test on a mismatch, as the loop below indexes loaded by saved's size.
        ASSERT_EQ(loaded.size(), saved.size()) << load;
        for (size_t i = 0; i < saved.size(); ++i)
        {
            EXPECT_FLOAT_EQ(loaded[i].x, saved[i].x) << i;
            EXPECT_FLOAT_EQ(loaded[i].y, saved[i].y) << i;
            EXPECT_EQ(loaded[i].up, saved[i].up) << i;
        }
        for (teGuiButton* button : editor().GetButtons())
            EXPECT_TRUE(HasBar("Button " + std::to_string(button->GetID())));
    }
    Frame();
    Enter(&elsewhere);
}

TEST_F(GuiLayoutEditor, SaveAndLoadErrorsAreReportedAndChangeNothing)
{
    Enter(&editor());
    // One button to lose: a failed load that cleared the list first would leave 0, not 1.
    editor().CreateButton();
    struct Case
    {
        const char* name;
        bool save;
    };
    const Case cases[] = {{"../outside", true}, {"/tmp/absolute", true}, {"", true},
                          {"../outside", false}, {"no_such_layout", false}, {"", false}};
    for (const Case& c : cases)
    {
        // Starts true, so the false expected below can come only from the save or load call.
        bool done = true;
        const auto printed = Console([&] {
            if (c.save)
            {
                editor().SaveName() = c.name;
                done = editor().SaveLayout();
            }
            else
            {
                editor().LoadName() = c.name;
                done = editor().LoadLayout();
            }
        });
        EXPECT_FALSE(done) << c.name;
        EXPECT_FALSE(printed.empty()) << c.name;
        EXPECT_EQ(editor().GetButtons().size(), 1u) << c.name;
    }
    Enter(&elsewhere);
}
