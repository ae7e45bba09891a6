// The Darkness level built from its level save file in the running frame shell, as the game plays
// it and with the level editor on: every record line builds its object both ways.
#include <gtest/gtest.h>

#include <fstream>

#include "Editor/Editor.h"
#include "Engine/Core/InputCodes.h"
#include "Tests/Support/GameRun.h"
#include "Tests/Support/NoDevice.h"
#include "Vexil/States/LevelDarkness.h"
#include "Vexil/States/RoadLinks.h"

namespace
{
struct Shot
{
    std::vector<uint32_t> pixels;
    size_t records = 0;
};

Shot PlayDarkness(bool editing, const char* name)
{
    Shot shot;
    teLevelEditor::Get().SetActive(editing);
    teGameRun run(640, 360);
    if (!run.Start([] { return &vxGSLevelDarkness::Get(); }))
        return shot;
    run.core.frameSeconds = 0.05;
    for (int i = 0; i < 130; ++i)
        run.Frame();
    unsigned w = 0, h = 0;
    shot.pixels = run.Grab(&w, &h);
    shot.records = teLevelEditor::Get().GetRecords().GetRecords().size();
    run.Save(name);
    teLevelEditor::Get().GetRecords().ClearAll();
    teLevelEditor::Get().SetActive(false);
    return shot;
}
} // namespace

TEST(EditorView, TheDarknessLevelIsBuiltWholeFromItsFileWithAndWithoutTheEditor)
{
    std::ifstream file(TE_SOURCE_DIR "/Resources/Levels/DARKNESS/data/v35");
    size_t lines = 0;
    for (std::string line; std::getline(file, line);)
        ++lines;
    ASSERT_GT(lines, 1u);

    const Shot played = PlayDarkness(false, "darkness_played");
    if (played.pixels.empty())
        TE_SKIP_WITHOUT_DEVICE() << "no device";
    EXPECT_EQ(played.records, lines - 1);
    EXPECT_GT(teGameRun::Colours(played.pixels), 8u);

    const Shot edited = PlayDarkness(true, "darkness_edited");
    EXPECT_EQ(edited.records, lines - 1);
    EXPECT_GT(teGameRun::Colours(edited.pixels), 8u);
}

// "0" in the running Darkness level: the editor's panel of buttons and its type label are drawn
// over the level (the first object button's cell changes and shows its word), and a second "0"
// takes them away again.
TEST(EditorView, ZeroInTheDarknessLevelDrawsThePanelOverTheLevel)
{
    teGameRun run(640, 360);
    if (!run.Start([] { return &vxGSLevelDarkness::Get(); }))
        TE_SKIP_WITHOUT_DEVICE() << "no device";
    run.core.frameSeconds = 0.05;
    for (int i = 0; i < 60; ++i)
        run.Frame();
    unsigned w = 0, h = 0;
    const std::vector<uint32_t> before = run.Grab(&w, &h);
    run.Frame({}, {TEK_0});
    for (int i = 0; i < 3; ++i)
        run.Frame();
    ASSERT_TRUE(teLevelEditor::Get().IsActive());
    const std::vector<uint32_t> editing = run.Grab(&w, &h);
    run.Save("darkness_editor");
    ASSERT_EQ(before.size(), editing.size());
    ASSERT_EQ(w, 640u);
    // The first cell of the object grid: (20, 20), 150 x 30.
    size_t changed = 0;
    std::vector<uint32_t> cell;
    for (unsigned y = 22; y < 48; ++y)
        for (unsigned x = 22; x < 168; ++x)
        {
            changed += before[y * w + x] != editing[y * w + x];
            cell.push_back(editing[y * w + x]);
        }
    EXPECT_GT(changed, 1000u);
    EXPECT_GT(teGameRun::Colours(cell), 3u) << "the button shows its word";

    run.Frame({}, {TEK_0});
    for (int i = 0; i < 3; ++i)
        run.Frame();
    EXPECT_FALSE(teLevelEditor::Get().IsActive());
    const std::vector<uint32_t> after = run.Grab(&w, &h);
    size_t still = 0;
    for (unsigned y = 22; y < 48; ++y)
        for (unsigned x = 22; x < 168; ++x)
            still += after[y * w + x] == editing[y * w + x];
    EXPECT_LT(still, 1000u) << "the panel went with editor mode";
}
