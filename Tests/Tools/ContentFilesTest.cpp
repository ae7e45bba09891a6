// The content generator never writes over a file the user changed: its file writing against each
// state a file can be in (missing, as last made, edited, never made by it, a scratch file), and the
// generator itself run twice over a level save file edited in between.
#include <gtest/gtest.h>

#include <string>

#include "Tests/Support/RunCommand.h"
#include "Tests/Support/TempDir.h"
#include "Tools/ContentGen/Content.h"

namespace
{
/// WriteFile with what it prints on standard error.
std::string WriteCapturingErrors(const TempDir& root, const std::string& relative, const std::string& text)
{
    // The capture wraps just the one write, so the returned text holds only what that call
    // printed. A true result does not mean the file was changed: keeping a user's file also counts
    // as success, and callers tell the two apart by the text.
    testing::internal::CaptureStderr();
    const bool written = content::WriteText(root.Path(), relative, text);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(written) << relative << ": a kept file is no failure";
    return errors;
}

// The root is quoted so that spaces in it do not split the argument, while areas stays bare so
// that "levels no_such_area" arrives as two. Standard error is joined to the output because
// teRunCommand collects only standard output.
teCommandRun RunGenerator(const std::string& root, const std::string& areas)
{
    return teRunCommand(std::string("\"") + TE_BINARY_DIR + "/bin/tool_contentgen\" \"" + root + "\" " + areas +
                        " 2>&1");
}

size_t Lines(const std::string& text)
{
    // Counts line ends, so an unfinished last line is not included: "a\nb" gives 1.
    size_t count = 0;
    for (char c : text)
        count += c == '\n';
    return count;
}
} // namespace

// Each case sets up a file's history, writes "new output" over it and checks the content and the
// report. The history is an optional first write through the generator's own function, followed by
// a direct change that the record does not learn of.
TEST(ContentFiles, WritesOnlyWhatItMadeAndNobodyChangedSince)
{
    struct Case
    {
        const char* name;
        const char* before;        ///< what the file holds before the second write; null: removed
        bool recordedBefore;       ///< the first write made the file (else the user wrote it first)
        const char* expected;      ///< what the file holds after the second write
        bool reported;             ///< the second write names the file on standard error
        bool recordKept = true;    ///< the root has a record (empty at first)
    };
    // For "file edited since is kept", the first write records "old output", the file is then
    // changed to "edited by hand", and the second write must leave that text and print one line.
    // "user's own" differs in having no first write, so the record has no entry for it.
    const Case cases[] = {
        {"missing file is made", nullptr, false, "new output", false},
        {"unchanged file takes the new output", "old output", true, "new output", false},
        {"file edited since is kept", "edited by hand", true, "edited by hand", true},
        {"file the generator never wrote is kept", "user's own", false, "user's own", true},
        {"removed file is made again", nullptr, true, "new output", false},
        {"user's file that already holds the output is taken over", "new output", false, "new output", false},
        {"tree filled before there was a record: its files are the generator's", "old output", false, "new output",
         false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh root for each case keeps one case's record from vouching for another's file.
        TempDir root;
        const std::string file = "Resources/Levels/DARKNESS/data/v35";
        // Having a record without an entry for the file is different from having no record at all:
        // in the first situation an unknown file belongs to the user, in the second it is
        // replaced.
        if (c.recordKept)
            root.Write(".contentgen-record", "");
        if (c.recordedBefore)
        {
            EXPECT_EQ(WriteCapturingErrors(root, file, "old output"), "");
        }
        // The unchanged case rewrites the same bytes here, so a file that was merely saved again
        // must still count as unchanged.
        if (c.before)
            root.Write(file, c.before);
        else
            std::remove(root.File(file).c_str());
        const std::string errors = WriteCapturingErrors(root, file, "new output");
        EXPECT_EQ(root.Read(file), c.expected);
        if (c.reported)
        {
            EXPECT_EQ(Lines(errors), 1u) << errors;
            EXPECT_NE(errors.find("kept " + file), std::string::npos) << errors;
        }
        else
        {
            EXPECT_EQ(errors, "");
        }
    }
}

TEST(ContentFiles, TakenOverFileFollowsLaterOutputs)
{
    TempDir root;
    root.Write(".contentgen-record", "");
    root.Write("citylevel4", "LEDSAVE\r\n");
    // The user's bytes equal the output, so this write has nothing to report but must enter the
    // file in the record. Without that entry the next, different output would find an unknown file
    // and keep it.
    EXPECT_EQ(WriteCapturingErrors(root, "citylevel4", "LEDSAVE\r\n"), "");
    EXPECT_EQ(WriteCapturingErrors(root, "citylevel4", "LEDSAVE\r\n<Pos1,2,3>\r\n"), "");
    EXPECT_EQ(root.Read("citylevel4"), "LEDSAVE\r\n<Pos1,2,3>\r\n");
}

TEST(ContentFiles, ScratchFilesAreWrittenOverAndNeverRecorded)
{
    TempDir root;
    root.Write("Resources/Sound/Music/.Power.ogg.part", "left by a run that stopped");
    EXPECT_EQ(WriteCapturingErrors(root, "Resources/Sound/Music/.Power.ogg.part", ""), "");
    EXPECT_EQ(root.Read("Resources/Sound/Music/.Power.ogg.part"), "");
    // An entry for a scratch file would outlive the file itself.
    EXPECT_EQ(root.Read(".contentgen-record").find(".part"), std::string::npos);
}

TEST(ContentFiles, FileThatCannotBeWrittenIsAFailureAndLeavesNothing)
{
    TempDir root;
    // A plain file in the folder's place stops the write even for root, whom permission bits would
    // not hold back.
    root.Write("Resources", "a file where the folder should be");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(content::WriteText(root.Path(), "Resources/Textures/unknown.png", "png"));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("cannot write"), std::string::npos) << errors;
    // A record entry for a file that was not written would make a false claim about its content.
    EXPECT_EQ(root.Read(".contentgen-record").find("unknown.png"), std::string::npos);
    EXPECT_EQ(root.Read("Resources"), "a file where the folder should be");
}

TEST(ContentFiles, DamagedRecordKeepsFilesItNoLongerVouchesFor)
{
    TempDir root;
    root.Write("v35", "edited");
    // The third line names v35 but has a stray X after its hexadecimal digits, so it must not pass
    // as an entry. The reader also has to get past free text and bytes that are not valid UTF-8.
    // As a record is present, the file without a good entry is treated as the user's.
    root.Write(".contentgen-record", "zz\nnot a line at all\n0123456789abcdefX v35\n\xff\xfe\n");
    const std::string errors = WriteCapturingErrors(root, "v35", "generated");
    EXPECT_EQ(root.Read("v35"), "edited");
    EXPECT_NE(errors.find("kept v35"), std::string::npos) << errors;
}

TEST(ContentFiles, RegeneratingKeepsEditedLevelSaveFiles)
{
    TempDir root;
    const std::string level = "Resources/Levels/DARKNESS/data/v35";
    const teCommandRun first = RunGenerator(root.Path(), "levels");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_EQ(first.output.find("kept "), std::string::npos) << first.output;
    const std::string generated = root.Read(level);
    // rfind with position 0 matches only at the start, which makes this a prefix test.
    ASSERT_EQ(generated.rfind("LEDSAVE", 0), 0u) << "a fresh root gets the level";
    const std::string city = root.Read("citylevel4");
    ASSERT_FALSE(city.empty());

    // The edit only appends, so the file still begins like a generated one and only a comparison
    // of the whole content can reveal it.
    const std::string edited = generated + "<Pos1.000000,2.000000,0.000000>an object placed in the editor\r\n";
    root.Write(level, edited);
    root.Write("citylevel4", "");
    const teCommandRun second = RunGenerator(root.Path(), "levels");
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_EQ(root.Read(level), edited);
    // The exact count also proves that no other file of the area was reported as kept.
    EXPECT_EQ(Lines(second.output), 2u) << "one line for each kept file:\n" << second.output;
    EXPECT_NE(second.output.find("kept " + level), std::string::npos) << second.output;
    EXPECT_NE(second.output.find("kept citylevel4"), std::string::npos) << second.output;
    EXPECT_EQ(root.Read("citylevel4"), "") << "emptied is edited too";

}

TEST(ContentFiles, UnknownAreaIsRefusedBeforeAnythingIsWritten)
{
    TempDir root;
    // The valid area comes first on purpose: a generator that checked names one at a time would
    // have written the levels before reaching the unknown one.
    const teCommandRun run = RunGenerator(root.Path(), "levels no_such_area");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("no area named \"no_such_area\""), std::string::npos) << run.output;
    // Read gives an empty string for a missing file, which is how the absence shows.
    EXPECT_EQ(root.Read("citylevel4"), "");
}
