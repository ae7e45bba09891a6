// The live list and the level save file in a level's world: placement through the template, a
// save and a load into a fresh world, the road's own level files, the respawn after play, a save
// that cannot be written, the empty path, markers with and without the rebuild flag, and the
// console commands reaching the editor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <typeinfo>

#include "Editor/LevelSaveFile.h"
#include "Editor/Palettes.h"
#include "Engine/Core/CommandInterpreter.h"
#include "Engine/Scene/BezierComponent.h"
#include "Tests/Editor/EditorWorld.h"
#include "Tests/Editor/RecordValues.h"
#include "Vexil/Entities/Item.h"

namespace
{
// Fixture for the save and load tests: Place fills the shared template and lets the record list
// build the record and its entity, BuildLevel strings such placements into one level, and Lines
// reads a written file back as text so that tests can check it without going through the loader.
class LevelRecordsTest : public EditorWorld
{
protected:
    /// Places a record of the kind and variant at the position through the template.
    teLevelRecord& Place(int kind, int type, const D3DXVECTOR3& at, const D3DXVECTOR3& scale = {1.f, 1.f, 1.f})
    {
        // An existing template is reused, so values a test set on it beforehand, such as ExtraOne
        // or Val, go into the placed record; only kind, type and scale are overwritten here.
        teLevelRecord& templ = records().GetTemplate() ? *records().GetTemplate() : records().MakeTemplate();
        templ.TypeToPlace = kind;
        templ.Type = type;
        templ.Scale = scale;
        const size_t before = records().GetRecords().size();
        records().PlaceTemplate(at);
        EXPECT_EQ(records().GetRecords().size(), before + 1) << "kind " << kind << " type " << type;
        // The reference points into the live vector, so a later placement can leave it dangling;
        // use it before placing again or copy out what is needed.
        return records().GetRecords().back();
    }
    std::vector<std::string> Lines(const std::string& file) const
    {
        // A file that cannot be opened gives no lines, and the newline that ends the last line
        // adds no empty entry, so a saved level has one line per record plus the header.
        std::ifstream in(dir.File(file));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    /// A level of several kinds: pick-ups, a light, a checkpoint, a static block, a spawner and a
    /// platform with a path and its markers.
    void BuildLevel()
    {
        LoadStaticPalette();
        Place(TRK_PICKABLE, 0, {-10.f, 4.f, 0.f});
        Place(TRK_PICKABLE, 3, {-5.f, 4.f, 0.f});
        {
            // These values are set right before the placement that needs them, because placing
            // resets ExtraOne to zero. Val is not reset, so the 3 set here stays in the template
            // until it becomes 2 for the spawner.
            teLevelRecord& templ = *records().GetTemplate();
            templ.ExtraOne = D3DXVECTOR3(30.f, 0.f, 0.f);
            templ.ExtraTwo = D3DXVECTOR3(0.6f, 0.2f, 1.f);
            templ.Val = 3.f;
        }
        Place(TRK_LIGHT, 0, {0.f, 10.f, -4.f});
        Place(TRK_TRIGGER, 0, {5.f, 20.f, 0.f}, {10.f, 40.f, 1.f});
        // RECT is changed on the placed record, not on the template, so this one record carries
        // the 9 through the save and the later placements do not.
        Place(TRK_STATIC_OBJECT, 0, {0.f, -2.f, 0.f}, {30.f, 2.f, 4.f}).RECT[2] = 9;
        {
            teLevelRecord& templ = *records().GetTemplate();
            templ.ExtraOne = D3DXVECTOR3(90.f, 25.f, 2.f);
            templ.Val = 2.f;
        }
        Place(TRK_ENEMY, 1, {20.f, 12.f, 0.f}, {20.f, 40.f, 1.f});
        // The platform goes last on purpose: the reference stays valid while path and markers are
        // added, and the tests find it with back() in both the list and the file.
        teLevelRecord& platform = Place(TRK_PLATFORM, 0, {40.f, 5.f, 0.f});
        // The path points live in the entity's component, not in the record, so a save has to
        // collect them from the world.
        auto* path = dynamic_cast<teBezierComponent*>(world->FindEntity(platform.EntityId)->GetComponent(CT_BEZIER));
        ASSERT_NE(path, nullptr);
        path->AddPoint(D3DXVECTOR3(0.f, 0.f, 0.f));
        path->AddPoint(D3DXVECTOR3(5.f, 0.f, 0.f));
        // The record owns its markers. They stand at world positions while the path is relative to
        // the platform: path point (5, 0, 0) on a platform at (40, 5, 0) gives the marker at (45,
        // 5, 0).
        platform.Markers.reset(new teEditorDraw);
        platform.Markers->AddPoint(D3DXVECTOR3(40.f, 5.f, 0.f));
        platform.Markers->AddPoint(D3DXVECTOR3(45.f, 5.f, 0.f));
        platform.Markers->AddLine(platform.Markers->PreviousPoint(), D3DXVECTOR3(45.f, 5.f, 0.f));
    }
};

/// The lines the level file reader printed (content the objects miss is reported elsewhere).
int LevelFileWarnings(const std::vector<std::wstring>& printed)
{
    int count = 0;
    for (const std::wstring& line : printed)
        if (line.find(L"level file") != std::wstring::npos)
        {
            // Each matching line is reported as a failure with its own text, so the log shows
            // which warning came up and not just a wrong count. The narrowing goes character by
            // character and suits plain ASCII messages only.
            ADD_FAILURE() << std::string(line.begin(), line.end());
            ++count;
        }
    return count;
}

} // namespace

TEST_F(LevelRecordsTest, PlacementNumbersRecordsAndResetsTheTemplatesPlacement)
{
    teLevelRecord& templ = records().MakeTemplate();
    templ.TypeToPlace = TRK_PICKABLE;
    templ.Type = 1;
    templ.Val = 2.f;
    templ.Rot = D3DXVECTOR3(0.f, 0.f, 1.f);
    templ.Scale = D3DXVECTOR3(2.f, 2.f, 2.f);
    templ.ExtraOne = D3DXVECTOR3(1.f, 1.f, 1.f);
    records().PlaceTemplate(D3DXVECTOR3(3.f, 4.f, 0.f));
    ASSERT_EQ(records().GetRecords().size(), 1u);
    const teLevelRecord& placed = records().GetRecords()[0];
    EXPECT_EQ(placed.ID, 1u);
    EXPECT_EQ(placed.Pos, D3DXVECTOR3(3.f, 4.f, 0.f));
    EXPECT_EQ(placed.Rot, D3DXVECTOR3(0.f, 0.f, 1.f));
    EXPECT_TRUE(placed.rePlace) << "pick-ups are used up in play";
    ASSERT_NE(world->FindEntity(placed.EntityId), nullptr);
    // Rotation, scale and ExtraOne return to their defaults after a placement, while kind and Val
    // stay, so the next placement repeats the same kind of object.
    EXPECT_EQ(templ.Scale, D3DXVECTOR3(1.f, 1.f, 1.f));
    EXPECT_EQ(templ.Rot, D3DXVECTOR3(0.f, 0.f, 0.f));
    EXPECT_EQ(templ.ExtraOne, D3DXVECTOR3(0.f, 0.f, 0.f));
    EXPECT_EQ(templ.TypeToPlace, TRK_PICKABLE);
    EXPECT_EQ(templ.Val, 2.f);

    templ.TypeToPlace = TRK_PLAYER;
    records().PlaceTemplate(D3DXVECTOR3(0.f, 0.f, 0.f));
    EXPECT_EQ(records().GetRecords().size(), 1u) << "the player is not built from records";
    // The refused placement uses up no number: the template still holds the 1 of the record placed
    // before.
    EXPECT_EQ(templ.ID, 1u);
}

TEST_F(LevelRecordsTest, SaveThenLoadIntoAFreshWorldGivesTheSameRecordsAndEntities)
{
    BuildLevel();
    // An ASSERT inside a helper only leaves the helper, so the test has to check for itself before
    // it goes on with a half-built level.
    if (HasFatalFailure())
        return;
    std::vector<teLevelRecord> saved;
    std::vector<std::string> classes;
    for (const teLevelRecord& r : records().GetRecords())
    {
        // Values and class names are copied out now because both the list and the world are
        // replaced before the comparison.
        saved.push_back(r.CopyValues());
        // Dereferencing the pointer makes typeid name the entity's actual class rather than
        // Entity, which shows whether the load builds the same class again.
        classes.push_back(typeid(*world->FindEntity(r.EntityId)).name());
    }
    ASSERT_TRUE(editor().QuickSave(L"level.txt"));
    const std::vector<std::string> lines = Lines("level.txt");
    ASSERT_EQ(lines.size(), saved.size() + 1);
    EXPECT_EQ(lines[0], "LEDSAVE");
    // The last line is the platform's. Size2 is followed by the two path points and Lines2 by the
    // two marker positions, three coordinates each.
    EXPECT_NE(lines.back().find("rePlace0><CT16><Size2,0.000000,0.000000,0.000000,5.000000,0.000000,0.000000>"
                                "<Lines2,40.000000,5.000000,0.000000,45.000000,5.000000,0.000000>"),
              std::string::npos)
        << lines.back();
    // The save goes through a second file with this suffix, and a successful save must not leave
    // it behind.
    EXPECT_FALSE(std::filesystem::exists(dir.File("level.txt.saving")));

    ReplaceWorld();
    // Without the old template the load has to make its own, so the template checks below see only
    // what the load produced.
    records().DropTemplate();
    const auto printed = Console([&] { EXPECT_TRUE(editor().QuickLoad(L"level.txt", false)); });
    EXPECT_EQ(LevelFileWarnings(printed), 0);
    const std::vector<teLevelRecord>& loaded = records().GetRecords();
    ASSERT_EQ(loaded.size(), saved.size());
    for (size_t i = 0; i < loaded.size(); ++i)
    {
        SCOPED_TRACE(i);
        ExpectSameValues(loaded[i], saved[i]);
        EXPECT_EQ(loaded[i].ID, saved[i].ID + 1) << "a load numbers each record one higher";
        Entity* entity = world->FindEntity(loaded[i].EntityId);
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(typeid(*entity).name(), classes[i]);
    }
    auto* path = dynamic_cast<teBezierComponent*>(world->FindEntity(loaded.back().EntityId)->GetComponent(CT_BEZIER));
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->GetPoints().size(), 2u);
    EXPECT_EQ(path->GetPoints()[1], D3DXVECTOR3(5.f, 0.f, 0.f));
    ASSERT_TRUE(loaded.back().Markers) << "markers are rebuilt without the rebuild flag";
    EXPECT_EQ(loaded.back().Markers->GetPoints().size(), 2u);
    EXPECT_EQ(loaded.back().Markers->GetLineIds().size(), 1u);
    EXPECT_EQ(records().GetTemplate()->TypeToPlace, TRK_PLATFORM) << "the template repeats the last kind";
    // With seven records numbered 1 to 7, the loaded ones run from 2 to 8 and the template ends on
    // 8, the number of the last record.
    EXPECT_EQ(records().GetTemplate()->ID, saved.back().ID + 1);

    // Saving again writes the same lines, the numbers one higher.
    ASSERT_TRUE(editor().QuickSave(L"level2.txt"));
    const std::vector<std::string> again = Lines("level2.txt");
    ASSERT_EQ(again.size(), lines.size());
    // Index 0 is the header, so index 1 is the first record: saved as 1, loaded as 2 and now
    // written as 2.
    EXPECT_NE(again[1].find("ID2,"), std::string::npos) << again[1];
}

TEST_F(LevelRecordsTest, ALoadWithRebuildMakesNoMarkersButReadsPastThem)
{
    BuildLevel();
    if (HasFatalFailure())
        return;
    // This pick-up follows the platform, so its line comes right after the one with markers. If
    // the reader lost its place in the marker text it skips, this record would come out wrong.
    Place(TRK_PICKABLE, 1, {60.f, 4.f, 0.f});
    const size_t palette = StaticPalette().size();
    ASSERT_TRUE(editor().QuickSave(L"level.txt"));
    ReplaceWorld();
    ASSERT_TRUE(editor().QuickLoad(L"level.txt", true));
    ASSERT_EQ(records().GetRecords().size(), 8u);
    for (const teLevelRecord& r : records().GetRecords())
        EXPECT_FALSE(r.Markers);
    EXPECT_EQ(records().GetRecords().back().Type, 1) << "the line after the markers is read whole";
    EXPECT_EQ(StaticPalette().size(), 2 * palette) << "a rebuild loads the palettes again, behind the first";
}

TEST_F(LevelRecordsTest, TheRoadsLevelFilesLoadWhole)
{
    // Copied into the test folder so that Lines and QuickLoad can both reach it by its bare name.
    std::filesystem::copy_file(std::filesystem::path(TE_SOURCE_DIR) / "citylevel4", dir.File("citylevel4"));
    for (const char* level : {"Resources\\Levels\\DARKNESS\\data\\v35", "citylevel4"})
    {
        SCOPED_TRACE(level);
        std::string narrow = level;
        // The loader is given the path with backslashes, as levels name it, while the plain file
        // stream in Lines needs forward slashes to open it on every platform.
        std::replace(narrow.begin(), narrow.end(), '\\', '/');
        const size_t lines = Lines(narrow).size();
        ASSERT_GT(lines, 1u);
        const std::wstring path(level, level + std::strlen(level));
        const auto printed = Console([&] { EXPECT_TRUE(editor().QuickLoad(path, true)); });
        EXPECT_EQ(LevelFileWarnings(printed), 0);
        EXPECT_EQ(records().GetRecords().size(), lines - 1) << "every record line builds its object";
        for (const teLevelRecord& r : records().GetRecords())
            EXPECT_NE(world->FindEntity(r.EntityId), nullptr);
        // Each level starts in a fresh world, so entities of the previous one cannot satisfy the
        // lookup.
        ReplaceWorld();
    }
}

TEST_F(LevelRecordsTest, RespawnAfterPlayRestoresCollectedItemsAndMovesTheRestBack)
{
    Place(TRK_PICKABLE, 0, {-10.f, 4.f, 0.f});
    Place(TRK_PICKABLE, 2, {-5.f, 4.f, 0.f});
    teLevelRecord& light = Place(TRK_LIGHT, 0, {0.f, 10.f, 0.f});
    // The id is copied out because the respawn rebuilds records, after which the reference must
    // not be relied on.
    const int lightId = light.EntityId;
    // Play: the health item is collected (it asks the world to remove it), the light is moved.
    const int healthId = records().GetRecords()[0].EntityId;
    const int ringId = records().GetRecords()[1].EntityId;
    world->RemoveEntity(healthId);
    world->FindEntity(lightId)->SetPosition(D3DXVECTOR3(99.f, 99.f, 0.f));
    // The removal has to be carried through before the save, which leaves a record out when its
    // entity is gone: two records and the header make the three lines expected below.
    Settle();
    ASSERT_EQ(world->FindEntity(healthId), nullptr);

    const auto printed = Console([&] { ASSERT_TRUE(editor().QuickSave(L"before.txt")); });
    EXPECT_EQ(Lines("before.txt").size(), 3u) << "the collected item is left out";
    EXPECT_FALSE(printed.empty()) << "and the save says so";

    editor().RespawnAll();
    Settle();
    const std::vector<teLevelRecord>& after = records().GetRecords();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0].TypeToPlace, TRK_PICKABLE);
    // The item had number 1 before the respawn, so a 2 shows that its record was made again and
    // not merely kept.
    EXPECT_EQ(after[0].ID, 2u) << "rebuilt records are numbered anew";
    Entity* health = world->FindEntity(after[0].EntityId);
    ASSERT_NE(health, nullptr);
    EXPECT_NE(dynamic_cast<HealthItem*>(health), nullptr);
    EXPECT_EQ(*health->GetPosition(), D3DXVECTOR3(-10.f, 4.f, 0.f));
    EXPECT_NE(after[1].EntityId, ringId) << "the ring is built anew too";
    EXPECT_EQ(after[2].EntityId, lightId) << "a light is not used up: it is moved back";
    EXPECT_EQ(*world->FindEntity(lightId)->GetPosition(), D3DXVECTOR3(0.f, 10.f, 0.f));
    EXPECT_EQ(records().GetTemplate()->TypeToPlace, TRK_NONE);
    ASSERT_TRUE(editor().QuickSave(L"after.txt"));
    EXPECT_EQ(Lines("after.txt").size(), 4u) << "the respawn puts the item back into the file";
}

TEST_F(LevelRecordsTest, ASaveThatCannotBeWrittenLeavesTheOldFileWholeAndSaysSo)
{
    Place(TRK_PICKABLE, 1, {0.f, 0.f, 0.f});
    dir.Write("level.txt", "LEDSAVE\nthe old level\n");
    // A directory sitting on the temporary name makes opening that file fail whatever the user's
    // permissions are, and the old level must then stay untouched.
    std::filesystem::create_directory(dir.File("level.txt.saving")); // the new file cannot be made
    const auto printed = Console([&] { EXPECT_FALSE(editor().QuickSave(L"level.txt")); });
    EXPECT_EQ(dir.Read("level.txt"), "LEDSAVE\nthe old level\n");
    ASSERT_FALSE(printed.empty());
    EXPECT_NE(printed[0].find(L"old file is kept"), std::wstring::npos);

    const auto missing = Console([&] { EXPECT_FALSE(editor().QuickSave(L"no\\such\\folder\\level.txt")); });
    EXPECT_FALSE(missing.empty());
    // This path climbs out of the test folder; the save must refuse it and print something.
    const auto outside = Console([&] { EXPECT_FALSE(editor().QuickSave(L"..\\..\\escape.txt")); });
    EXPECT_FALSE(outside.empty());
    EXPECT_EQ(records().GetRecords().size(), 1u);
}

TEST_F(LevelRecordsTest, EmptyPathsAndUnreadableFilesChangeNothing)
{
    Place(TRK_PICKABLE, 1, {0.f, 0.f, 0.f});
    const auto save = Console([&] { EXPECT_FALSE(editor().QuickSave(L"")); });
    ASSERT_FALSE(save.empty());
    EXPECT_EQ(save[0], L"Can't quick save now!!!\n");
    const auto load = Console([&] { EXPECT_FALSE(editor().QuickLoad(L"", false)); });
    ASSERT_FALSE(load.empty());
    EXPECT_EQ(load[0], L"Can't quick load now!!!\n");
    EXPECT_TRUE(records().GetCurrentPath().empty());
    EXPECT_FALSE(editor().QuickLoad(L"missing.txt", false));
    EXPECT_EQ(records().GetRecords().size(), 1u) << "a failed load clears nothing";
    // The path is remembered even though the load failed, whereas the empty path above left it
    // unset.
    EXPECT_EQ(records().GetCurrentPath(), L"missing.txt");
}

TEST_F(LevelRecordsTest, EmptyListSavesAnEmptyFileThatLoadsAsNoObjects)
{
    ASSERT_TRUE(editor().QuickSave(L"empty.txt"));
    // With no records not even the LEDSAVE header is written, and the loader must accept a file of
    // zero bytes.
    EXPECT_EQ(dir.Read("empty.txt"), "");
    // A record is placed first so that the empty result proves the load cleared the list.
    Place(TRK_PICKABLE, 1, {0.f, 0.f, 0.f});
    ASSERT_TRUE(editor().QuickLoad(L"empty.txt", false));
    EXPECT_TRUE(records().GetRecords().empty());
}

TEST_F(LevelRecordsTest, ABadLineIsSkippedAndTheRestOfTheFileLoads)
{
    teLevelRecord good;
    good.TypeToPlace = TRK_PICKABLE;
    good.Type = 1;
    const std::string line = teFormatRecordPart(good) + "<Lines0>";
    teLevelRecord unknown = good.CopyValues();
    unknown.TypeToPlace = 3;
    unknown.Type = 9; // no such marble
    // Four record lines follow the header: a good one, one of an unknown type, one cut off after
    // 40 characters and the good one again. The outer two load and the inner two print one message
    // each, hence two records and two messages. The line ends are CRLF, so the reader must cope
    // with those as well.
    dir.Write("bad.txt", "LEDSAVE\r\n" + line + "\r\n" + teFormatRecordPart(unknown) + "<Size1,1,1,1><Lines0>\r\n" +
                             line.substr(0, 40) + "\r\n" + line + "\r\n");
    const auto printed = Console([&] { EXPECT_TRUE(editor().QuickLoad(L"bad.txt", false)); });
    EXPECT_EQ(records().GetRecords().size(), 2u);
    EXPECT_EQ(printed.size(), 2u);
}

TEST_F(LevelRecordsTest, ConsoleCommandsReachTheRecords)
{
    // The commands have to be connected before the interpreter runs them.
    teConnectLevelSaveFiles();
    Place(TRK_PICKABLE, 1, {0.f, 0.f, 0.f});
    teCommandInterpreter interpreter;
    interpreter.Parse("SaveLevel console.txt");
    ASSERT_EQ(interpreter.Execute(), 0);
    EXPECT_EQ(Lines("console.txt").size(), 2u);
    // The list is emptied so that the one record counted at the end can only come from the file.
    records().ClearAll();
    records().DropTemplate(); // not in editor mode: the load makes its own template
    interpreter.Parse("LoadLevel console.txt");
    ASSERT_EQ(interpreter.Execute(), 0);
    EXPECT_EQ(records().GetRecords().size(), 1u);
}
