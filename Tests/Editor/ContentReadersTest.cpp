// The editors' readers of content: button files name their textures inside the game folder only,
// and older-editor records take only numbers a level can hold.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Editor/Editor.h"
#include "Editor/EditorPanel.h"
#include "Engine/Core/ConsoleLog.h"
#include "Engine/Gui/GuiButton.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/CorpusFile.h"
#include "Tests/Support/TempDir.h"

namespace
{

class ContentReaders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir.Enter();
        console = std::make_unique<teCapturedConsole>();
    }
    void TearDown() override { console.reset(); }

    /// The console lines printed since the last call.
    std::wstring Printed()
    {
        std::wstring all;
        for (const std::wstring& line : console->Take())
            all += line + L"\n";
        return all;
    }

    /// The texture files (up, down, over) of the button file's one button.
    std::vector<std::string> ReadOneButton(const std::string& text)
    {
        dir.Write("buttons.tup", text);
        teEditorPanel panel;
        const std::map<std::string, int> names = {{"LIGHT", 1}, {"OBJECT", 13}};
        EXPECT_EQ(teReadButtonFile(L"buttons.tup", panel, teButtonKeys(), names, teButtonPlacement::ByGroup, 1280),
                  teButtonFileResult::Read);
        EXPECT_EQ(panel.GetButtons().size(), 1u);
        if (panel.GetButtons().empty())
            return {};
        teGuiButton* button = panel.GetButtons()[0].button;
        return {*button->GetUpTextureFilePtr(), *button->GetDownTextureFilePtr(), *button->GetOverTextureFilePtr()};
    }

    /// The records of an older-editor file holding text.
    std::vector<teEditorRecord> ReadRecords(const std::string& text)
    {
        dir.Write("old.txt", text);
        FILE* file = std::fopen("old.txt", "r");
        EXPECT_NE(file, nullptr);
        std::vector<teEditorRecord> records = teReadEditorRecords(file, L"old.txt");
        if (file)
            std::fclose(file);
        return records;
    }

    TempDir dir;
    std::unique_ptr<teCapturedConsole> console; ///< the capture, on from SetUp to TearDown
};

// A button's textures come from inside the game folder: absolute paths, ".." above it, devices and
// names holding a NUL leave that state without a texture, with a line naming the file and key.
TEST_F(ContentReaders, ButtonTexturesOutsideTheGameFolderAreRefused)
{
    dir.Write("Resources/Gui/down.png", "not decoded here");
    dir.Write("Resources/Gui/over.png", "not decoded here");
    const std::string hostile[] = {"/etc/passwd", "/dev/zero", "..\\outside\\secret.png",
                                   "Resources/../../secret.png", std::string("..\0", 3)};
    for (const std::string& path : hostile)
    {
        SCOPED_TRACE(path.c_str());
        const std::vector<std::string> files = ReadOneButton("*EDBUTTONS*\nUp     = {" + path +
                                                             "}\nDown   = {Resources\\Gui\\down.png}\n"
                                                             "Over   = {Resources\\Gui\\over.png}\nType   = {LIGHT}\n"
                                                             "BUTTON = {OBJECT}\n");
        ASSERT_EQ(files.size(), 3u);
        EXPECT_EQ(files[0], "");
        EXPECT_EQ(files[1], "Resources\\Gui\\down.png") << "the other states keep theirs";
        EXPECT_EQ(files[2], "Resources\\Gui\\over.png");
        const std::wstring printed = Printed();
        EXPECT_NE(printed.find(L"Path is outside the game folder"), std::wstring::npos) << printed;
        EXPECT_NE(printed.find(L"buttons.tup, Up"), std::wstring::npos) << printed;
    }
    for (const char* name : {"button_file-texture-path-outside-game-folder.tup", "button_file-dev-zero-unbounded-memory.tup"})
    {
        SCOPED_TRACE(name);
        for (const std::string& path : ReadOneButton(teCorpusFile("button_file", name)))
            EXPECT_EQ(path, "");
    }
}

// A button file that is a FIFO or a folder is not a file: it reads as missing, at once.
TEST_F(ContentReaders, ButtonFilesThatAreNoRegularFileReadAsMissing)
{
    ASSERT_EQ(::mkfifo("pipe.tup", 0600), 0);
    dir.Write("folder.tup/x", "");
    for (const wchar_t* path : {L"pipe.tup", L"folder.tup", L"/dev/zero"})
    {
        teEditorPanel panel;
        EXPECT_EQ(teReadButtonFile(path, panel, teButtonKeys(), {}, teButtonPlacement::ByGroup, 1280),
                  teButtonFileResult::Missing);
        EXPECT_TRUE(panel.GetButtons().empty());
    }
}

// Every number of an older-editor record becomes a position or an int: a record holding one that
// is not finite or beyond any level is skipped with a line naming the file, record and field; the
// records around it are read.
TEST_F(ContentReaders, OlderEditorRecordsWithUnboundedNumbersAreSkipped)
{
    struct Case
    {
        const char* record;
        const wchar_t* field;
    };
    const Case cases[] = {
        {"<0,0,0,1,0,0,0,1e30,0,0,0,0>", L"P4"},   {"<0,0,0,1,0,0,0,4e12,0,0,0,0>", L"P4"},
        {"<0,0,0,1,0,0,0,nan,0,0,0,0>", L"P4"},    {"<inf,0,0,1,0,0,0,0,0,0,0,0>", L"X"},
        {"<0,-1e30,0,1,0,0,0,0,0,0,0,0>", L"Y"},   {"<0,0,0,2,1e7,0,0,0,0,0,0,0>", L"P1"},
        {"<0,0,0,2,0,0,0,0,0,0,-nan,0>", L"P7"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.record);
        const std::vector<teEditorRecord> records = ReadRecords(
            std::string("LEDSAVE\n3\n<1,2,3,4,5,6,7,8,9,10,11,12>\n") + c.record + "\n<-5,0,0,1,0,0,0,2,0,0,0,3>\n");
        ASSERT_EQ(records.size(), 2u);
        EXPECT_FLOAT_EQ(records[0].p7, 11.f);
        EXPECT_EQ(records[1].subKind, 3);
        const std::wstring printed = Printed();
        EXPECT_NE(printed.find(L"old.txt"), std::wstring::npos) << printed;
        EXPECT_NE(printed.find(std::wstring(L"record 2: ") + c.field + L" is not finite"), std::wstring::npos)
            << printed;
    }
    // The reproducer, and the largest values a level holds, negative ones included.
    EXPECT_TRUE(ReadRecords(teCorpusFile("old_editor", "old_editor-ubsan-float-cast-overflow-1e30.txt.in")).empty());
    const std::vector<teEditorRecord> kept = ReadRecords("LEDSAVE\n1\n<-250000,99999,-20,6,1000000,-1000000,0,11,0,0,0,1>\n");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_FLOAT_EQ(kept[0].x, -250000.f);
    EXPECT_FLOAT_EQ(kept[0].p2, -1000000.f);
    EXPECT_FLOAT_EQ(kept[0].p4, 11.f);
}

} // namespace
