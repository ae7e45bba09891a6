// The level save file's syntax, without a world: the record part written and read back, the
// marker part, and the reader's handling of whole files - good lines, CR LF lines, and malformed
// lines (unknown kind, truncated record, a count larger than the points that follow, NaN, an
// unbuilt object's tail), each skipped with a warning while the rest of the file loads (the
// warnings of one file capped, the rest counted).
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Editor/LevelSaveFile.h"
#include "Engine/Core/ConsoleLog.h"
#include "Tests/Editor/RecordValues.h"

namespace
{
/// Lists what the reader hands over; refuses kinds listed in refuse (as the factory would).
class RecordingSink : public teLevelFileSink
{
public:
    // Refused kinds return false before anything is stored, so placed holds accepted records only
    // and its size can be compared with the count in the reader's report.
    bool PlaceRecord(const teLevelRecord& values) override
    {
        for (int kind : refuse)
            if (values.TypeToPlace == kind)
                return false;
        placed.push_back(values.CopyValues());
        return true;
    }
    // Reads to the end of the stream, so the stored text is exactly what the reader chose to
    // expose. One entry is added per call, even for an object with no text of its own, which lets
    // a test match objectTexts to placed by index.
    void ReadObjectText(FILE* stream) override
    {
        std::string text;
        // The character stays an int until it has been compared with EOF; as a char, a 0xFF byte
        // could be mistaken for the end.
        for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream))
            text.push_back(static_cast<char>(c));
        objectTexts.push_back(text);
    }
    void SetMarkers(const std::vector<D3DXVECTOR3>& points) override { markers.push_back(points); }

    // Empty unless a test fills it, so by default no kind is refused.
    std::vector<int> refuse;
    std::vector<teLevelRecord> placed;
    std::vector<std::string> objectTexts;
    std::vector<std::vector<D3DXVECTOR3>> markers;
};

struct ReadResult
{
    teLevelFileReport report;
    std::vector<std::wstring> warnings;
};

// Runs the reader on text as if it were a file and returns its report together with the console
// warnings it caused. What was built, or refused, is left in the caller's sink.
ReadResult Read(const std::string& text, RecordingSink& sink)
{
    // glibc refuses an empty memory stream: an empty file is a real (temporary) one.
    std::string buffer = text;
    // The memory stream works directly on buffer, which therefore has to live until fclose. Its
    // length leaves out the terminating zero, so the reader sees the bytes of the text and nothing
    // more.
    FILE* file = text.empty() ? std::tmpfile() : fmemopen(&buffer[0], buffer.size(), "r");
    // Capture is switched on just before the read and its lines are taken before it is switched
    // off, so result.warnings belongs to this one file.
    teConsoleCapture(true);
    ReadResult result;
    result.report = teReadLevelSaveFile(file, sink, L"level");
    result.warnings = teConsoleTakeCaptured();
    teConsoleCapture(false);
    std::fclose(file);
    return result;
}

// A record with values unlike the defaults, for round trips. Its floats have at most two decimals,
// so the six decimals of the text format lose nothing.
teLevelRecord Sample()
{
    teLevelRecord r;
    r.Pos = D3DXVECTOR3(1.5f, -2.f, 0.25f);
    r.Scale = D3DXVECTOR3(2.f, 3.f, 4.f);
    r.Rot = D3DXVECTOR3(0.f, 0.5f, -1.25f);
    // Four different numbers, so that any change of order shows: the text lists indexes 3, 0, 2,
    // 1, which gives -4,1,3,2.
    r.RECT[0] = 1;
    r.RECT[1] = 2;
    r.RECT[2] = 3;
    r.RECT[3] = -4;
    r.ExtraOne = D3DXVECTOR3(30.f, 0.f, 2.f);
    r.ExtraTwo = D3DXVECTOR3(0.6f, 0.2f, 1.f);
    r.Val = 3.5f;
    r.TypeToPlace = TRK_LIGHT;
    r.Type = 2;
    r.ID = 7;
    r.rePlace = true;
    return r;
}

// A pickable's record part, used both as expected output and as the good line that other tests
// damage. Those tests search it for "1.500000", "TypeToPlace0" and "Val0.000000"; if one of these
// disappeared, find would return npos and replace would throw.
const std::string kPickable = "<Pos1.500000,-2.000000,0.000000,Scale1.000000,1.000000,1.000000,Rot0.000000,0.000000,"
                              "0.000000,RECT0,0,0,0,ExtraOne0.000000,0.000000,0.000000,ExtraTwo0.000000,0.000000,"
                              "0.000000,Val0.000000,TypeToPlace0,Type1,ID1,rePlace1>";
} // namespace

TEST(LevelSaveFile, RecordPartIsTheFilesOwnText)
{
    // Only the fields that differ from a fresh record are set, so the comparison also pins the
    // defaults, such as a scale of 1 on each axis and a Val of 0.
    teLevelRecord r;
    r.Pos = D3DXVECTOR3(1.5f, -2.f, 0.f);
    r.TypeToPlace = TRK_PICKABLE;
    r.Type = 1;
    r.ID = 1;
    r.rePlace = true;
    EXPECT_EQ(teFormatRecordPart(r), kPickable);
    EXPECT_EQ(teFormatMarkerPart({}), "<Lines0>");
    // The count is in points, not numbers: two points give Lines2 followed by six values.
    EXPECT_EQ(teFormatMarkerPart({D3DXVECTOR3(0.f, 0.f, 0.f), D3DXVECTOR3(5.f, 0.f, 0.f)}),
              "<Lines2,0.000000,0.000000,0.000000,5.000000,0.000000,0.000000>");
}

TEST(LevelSaveFile, RecordPartRoundTripsEverySavedFieldWithRectInItsOrder)
{
    const teLevelRecord r = Sample();
    const std::string text = teFormatRecordPart(r);
    EXPECT_NE(text.find("RECT-4,1,3,2,"), std::string::npos) << "fourth, first, third, second";
    teLevelRecord back;
    // A mark set before parsing. Finding 99 afterwards proves that the parser leaves the field
    // alone instead of resetting it.
    back.EntityId = 99;
    std::string error;
    // The parser returns how many characters it used. With a marker part appended, a result of
    // text.size() means that it stopped right behind the record's closing mark, where the next
    // part begins.
    ASSERT_EQ(teParseRecordPart(text + "<Lines0>", back, error), text.size()) << error;
    ExpectSameValues(back, r);
    EXPECT_EQ(back.ID, r.ID);
    EXPECT_TRUE(back.rePlace);
    EXPECT_EQ(back.EntityId, 99) << "the run-time id is not part of the text";
}

TEST(LevelSaveFile, ReadsGoodFilesWithLfOrCrLf)
{
    const std::string platform = teFormatRecordPart([] {
        teLevelRecord r;
        r.TypeToPlace = TRK_PLATFORM;
        return r;
    }());
    for (const char* end : {"\n", "\r\n"})
    {
        SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
        // Three lines: the header, a pickable with nothing between record and markers, and a
        // platform with its own text in between. The same content is read with both line endings,
        // so a stray CR would show up as a warning or in a compared text.
        const std::string file = std::string("LEDSAVE") + end + kPickable + "<Lines0>" + end + platform +
                                 "<CT16><Size2,0.000000,0.000000,0.000000,5.000000,0.000000,0.000000>"
                                 "<Lines2,0.000000,0.000000,0.000000,5.000000,0.000000,0.000000>" +
                                 end;
        RecordingSink sink;
        const ReadResult result = Read(file, sink);
        EXPECT_TRUE(result.warnings.empty());
        EXPECT_EQ(result.report.placed, 2);
        ASSERT_EQ(sink.placed.size(), 2u);
        EXPECT_EQ(sink.placed[0].Type, 1);
        EXPECT_EQ(sink.placed[1].TypeToPlace, TRK_PLATFORM);
        // Two texts for two objects: the pickable is asked to read as well, although its line
        // holds no text for it.
        ASSERT_EQ(sink.objectTexts.size(), 2u);
        EXPECT_EQ(sink.objectTexts[1], "<CT16><Size2,0.000000,0.000000,0.000000,5.000000,0.000000,0.000000>")
            << "the object reads the text between its record and its markers";
        ASSERT_EQ(sink.markers.size(), 2u);
        EXPECT_TRUE(sink.markers[0].empty());
        ASSERT_EQ(sink.markers[1].size(), 2u);
        EXPECT_EQ(sink.markers[1][1], D3DXVECTOR3(5.f, 0.f, 0.f));
    }
}

TEST(LevelSaveFile, EmptyFileAndHeaderOnlyPlaceNothing)
{
    // Nothing at all, a header with its line end, and a header that ends with the file. None of
    // them may count as a damaged line.
    for (const char* text : {"", "LEDSAVE\n", "LEDSAVE"})
    {
        RecordingSink sink;
        const ReadResult result = Read(text, sink);
        EXPECT_EQ(result.report.placed, 0);
        EXPECT_TRUE(result.warnings.empty()) << text;
    }
}

TEST(LevelSaveFile, MalformedLinesAreSkippedWithAWarningAndTheRestLoads)
{
    const std::string good = kPickable + "<Lines0>";
    std::string nan = kPickable;
    // Eight is the length of "1.500000", the x of the position, so only that number changes and
    // the rest of the line stays valid.
    nan.replace(nan.find("1.500000"), 8, "nan");
    std::string unknownKind = kPickable;
    unknownKind.replace(unknownKind.find("TypeToPlace0"), 12, "TypeToPlace42");
    // Each line goes wrong in one way and must not contain a line feed, which would split it and
    // change the counts below. The truncated record, for example, keeps 60 characters and ends
    // inside the third scale number, and Lines3 would need nine values but has three.
    struct Case
    {
        const char* what;
        std::string line;
    } cases[] = {
        {"unknown kind", unknownKind + "<Lines0>"},
        {"negative kind", [&] {
             std::string s = kPickable;
             s.replace(s.find("TypeToPlace0"), 12, "TypeToPlace-1");
             return s + "<Lines0>";
         }()},
        {"truncated record", kPickable.substr(0, 60)},
        {"record without its closing mark", kPickable.substr(0, kPickable.size() - 1) + "<Lines0>"},
        {"NaN position", nan + "<Lines0>"},
        {"infinite value", [&] {
             std::string s = kPickable;
             s.replace(s.find("Val0.000000"), 11, "Valinf");
             return s + "<Lines0>";
         }()},
        {"marker count larger than the points that follow", kPickable + "<Lines3,1.0,2.0,3.0>"},
        {"marker count beyond the limit", kPickable + "<Lines999999999>"},
        {"negative marker count", kPickable + "<Lines-2>"},
        {"NaN marker point", kPickable + "<Lines1,nan,0,0>"},
        {"no marker part", kPickable},
        {"marker part without its closing mark", kPickable + "<Lines1,1,2,3"},
        {"the old editor's count line", "3"},
        {"the old editor's record line", "<1.000000,2.000000,0.000000,1,0.0,0.0,0.0,0.0,0.0,0.0,0.0,2>"},
        {"garbage", "\x01\x02 hello <Pos"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RecordingSink sink;
        const ReadResult result =
            Read("LEDSAVE\n" + good + "\n" + c.line + "\n" + good + "\r\n", sink);
        EXPECT_EQ(result.report.placed, 2) << "the good lines around it still load";
        EXPECT_EQ(result.report.skipped, 1);
        ASSERT_EQ(result.warnings.size(), 1u);
        EXPECT_NE(result.warnings[0].find(L"line 3"), std::wstring::npos) << "the warning names the line";
    }
}

// A file of damaged lines once printed a warning for each and filled the console's history: the
// first teLevelMaxWarnings are told line by line, the rest as one count, and all are counted.
TEST(LevelSaveFile, ManyDamagedLinesAreCountedAndOnlyTheFirstAreWarnedAbout)
{
    // One below the cap, exactly at it, one above, and far above. The cap has to be at least 2,
    // because the first case still looks at warnings[0].
    for (int damaged : {teLevelMaxWarnings - 1, teLevelMaxWarnings, teLevelMaxWarnings + 1, 5000})
    {
        SCOPED_TRACE(damaged);
        std::string text = "LEDSAVE\n";
        for (int i = 0; i < damaged; ++i)
            text += "damaged " + std::to_string(i) + "\n";
        text += kPickable + "<Lines0>\n";
        RecordingSink sink;
        const ReadResult result = Read(text, sink);
        EXPECT_EQ(result.report.skipped, damaged);
        EXPECT_EQ(result.report.placed, 1) << "a good line after them still loads";
        const bool summed = damaged > teLevelMaxWarnings;
        // With a cap of N, N damaged lines give N warnings and no sum, while N + 1 lines give N
        // warnings plus one that says "1 more lines".
        ASSERT_EQ(result.warnings.size(), static_cast<size_t>(std::min(damaged, teLevelMaxWarnings) + (summed ? 1 : 0)));
        EXPECT_NE(result.warnings[0].find(L"line 2"), std::wstring::npos);
        if (summed)
        {
            EXPECT_NE(result.warnings.back().find(std::to_wstring(damaged - teLevelMaxWarnings) + L" more lines"),
                      std::wstring::npos);
        }
    }
}

TEST(LevelSaveFile, AnUnbuiltObjectsTailIsSkippedWithIt)
{
    teLevelRecord platform;
    platform.TypeToPlace = TRK_PLATFORM;
    // The tail carries a marker point of its own, so a leak into the next object would be visible
    // in its text or in its markers.
    const std::string unbuilt = teFormatRecordPart(platform) + "<CT16><Size1,1.0,1.0,1.0><Lines1,1.0,1.0,1.0>";
    RecordingSink sink;
    sink.refuse = {TRK_PLATFORM};
    // The unbuilt line comes first: no earlier object may read its tail.
    const ReadResult result = Read("LEDSAVE\n" + unbuilt + "\n" + kPickable + "<Lines0>\n", sink);
    EXPECT_EQ(result.report.placed, 1);
    EXPECT_EQ(result.report.skipped, 1);
    ASSERT_EQ(sink.objectTexts.size(), 1u);
    // An object with nothing between its record and its markers is given a single blank to read.
    EXPECT_EQ(sink.objectTexts[0], " ") << "the pickable's own (empty) text only";
    // One empty list, from the pickable's Lines0: the refused platform's point never reached
    // SetMarkers.
    ASSERT_EQ(sink.markers.size(), 1u);
    EXPECT_TRUE(sink.markers[0].empty());
    EXPECT_EQ(result.warnings.size(), 1u);
}

TEST(LevelSaveFile, AFileWithoutHeaderStillReadsItsRecords)
{
    RecordingSink sink;
    // The first line is a record here, so it must not be swallowed as if it were the header.
    const ReadResult result = Read(kPickable + "<Lines0>\n", sink);
    EXPECT_EQ(result.report.placed, 1);
}

TEST(LevelSaveFile, HugeValuesAreWrittenWholeAndReadBack)
{
    // Every float at its most negative and every integer at its widest.
    const float low = -3.4e38f;
    teLevelRecord r = Sample();
    // Written with six decimals, such a float takes 47 characters: the sign, 39 digits, the point
    // and the decimals. The sixteen floats alone need 752, far more than an ordinary line.
    r.Pos = r.Scale = r.Rot = r.ExtraOne = r.ExtraTwo = D3DXVECTOR3(low, low, low);
    r.Val = low;
    for (int32_t& v : r.RECT)
        v = INT32_MIN;
    r.Type = INT32_MIN;
    // 4294967295 does not fit a signed 32-bit integer, so the ID has to be written and parsed as
    // unsigned.
    r.ID = UINT32_MAX;
    const std::string text = teFormatRecordPart(r);
    // The closing mark is the last thing written, so finding it shows that the text was not cut
    // off.
    EXPECT_EQ(text.back(), '>');
    teLevelRecord back;
    std::string error;
    ASSERT_EQ(teParseRecordPart(text, back, error), text.size()) << error;
    EXPECT_EQ(back.Pos, r.Pos);
    EXPECT_EQ(back.Val, r.Val);
    EXPECT_EQ(back.RECT[1], INT32_MIN);
    EXPECT_EQ(back.ID, UINT32_MAX);
}
