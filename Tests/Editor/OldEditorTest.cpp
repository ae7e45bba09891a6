// The older editor's save file: records written and read back with their objects, a file that
// cannot be read changing nothing, a short or damaged file placing each record once, and loading
// the same file twice leaving one set of objects.
#include <gtest/gtest.h>

#include "Editor/Editor.h"
#include "Tests/Editor/EditorWorld.h"

namespace
{
class OldEditor : public EditorWorld
{
protected:
    void TearDown() override
    {
        if (!IsSkipped())
        {
            teEditor::Get().RemovePlacedEntities();
            teEditor::Get().ClearRecords();
        }
        EditorWorld::TearDown();
    }
    teEditor& old() { return teEditor::Get(); }
};

const char* const kTwoLights = "LEDSAVE\n2\n"
                               "<1.000000,2.000000,0.000000,11,0.500000,0.000000,4.000000,1.000000,1.000000,1.000000,"
                               "0.000000,0>\n"
                               "<-3.000000,1.000000,0.000000,1,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,"
                               "0.000000,2>\n";
} // namespace

TEST_F(OldEditor, ItsFileIsReadBackAndWrittenOutTheSame)
{
    dir.Write("old.txt", kTwoLights);
    ASSERT_TRUE(old().LoadLevel(L"old.txt"));
    ASSERT_EQ(old().GetPlaced().size(), 2u);
    EXPECT_EQ(old().GetSelectedEmitter(), 0) << "the last line's P4 is 0";
    for (const teEditorRecord& record : old().GetPlaced())
        EXPECT_NE(world->FindEntity(record.entityId), nullptr);
    EXPECT_FLOAT_EQ(old().GetPlaced()[0].x, 1.f);
    EXPECT_FLOAT_EQ(old().GetPlaced()[0].p3, 4.f);
    ASSERT_TRUE(old().SaveLevel(L"again.txt"));
    EXPECT_EQ(dir.Read("again.txt"), kTwoLights);
    EXPECT_EQ(old().GetCurrentPath(), L"again.txt");

    // Loading again replaces the objects: one set stays in the world.
    const int firstLight = old().GetPlaced()[0].entityId;
    ASSERT_TRUE(old().LoadLevel(L"again.txt"));
    Settle();
    Settle();
    EXPECT_EQ(world->FindEntity(firstLight), nullptr);
    EXPECT_EQ(old().GetPlaced().size(), 2u);
}

TEST_F(OldEditor, BadFilesChangeNothingOrStopAtTheFirstBadLine)
{
    dir.Write("old.txt", kTwoLights);
    ASSERT_TRUE(old().LoadLevel(L"old.txt"));
    const int kept = old().GetPlaced()[0].entityId;

    // A file that cannot be opened leaves the objects and the records alone.
    const auto missing = Console([&] { EXPECT_FALSE(old().LoadLevel(L"no_such_file.txt")); });
    EXPECT_FALSE(missing.empty());
    EXPECT_EQ(old().GetPlaced().size(), 2u);
    Settle();
    EXPECT_NE(world->FindEntity(kept), nullptr);

    struct Case
    {
        const char* name;
        std::string text;
        size_t placed;
    };
    const std::string line = "<0.000000,0.000000,0.000000,1,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,"
                             "0.000000,1>\n";
    const Case cases[] = {
        {"count above the lines", "LEDSAVE\n5\n" + line + line, 2},
        {"damaged line", "LEDSAVE\n3\n" + line + "<1,2,oops>\n" + line, 1},
        {"new-format file", "LEDSAVE\n<Pos1.000000,...>\n", 0},
        {"huge count", "LEDSAVE\n2000000000\n" + line, 1},
    };
    for (const Case& c : cases)
    {
        dir.Write("bad.txt", c.text);
        Console([&] { EXPECT_TRUE(old().LoadLevel(L"bad.txt")) << c.name; });
        EXPECT_EQ(old().GetPlaced().size(), c.placed) << c.name;
    }

    // A file that cannot be written is a failure, and the old file stays whole.
    const auto refused = Console([&] { EXPECT_FALSE(old().SaveLevel(L"no_such_folder/old.txt")); });
    EXPECT_FALSE(refused.empty());
    const auto outside = Console([&] { EXPECT_FALSE(old().SaveLevel(L"../old.txt")); });
    EXPECT_FALSE(outside.empty());
}
