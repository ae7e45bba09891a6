// The Darkness level built from its level save file in the running frame shell, as the game plays
// it and with the level editor on: every record line builds its object both ways.
#include <gtest/gtest.h>

#include <fstream>

#include "Editor/Editor.h"
#include "Tests/Support/GameRun.h"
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
        GTEST_SKIP() << "no device";
    EXPECT_EQ(played.records, lines - 1);
    EXPECT_GT(teGameRun::Colours(played.pixels), 8u);

    const Shot edited = PlayDarkness(true, "darkness_edited");
    EXPECT_EQ(edited.records, lines - 1);
    EXPECT_GT(teGameRun::Colours(edited.pixels), 8u);
}
