// The polyline's text form: exact output, appending reads, and refused malformed input.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Engine/Core/ConsoleLog.h"
#include "Engine/Scene/UseLine.h"

namespace
{

class Path : public teUseLine
{
public:
    std::vector<D3DXVECTOR3>& GetPoints() override { return m_points; }
    void AddPoint(const D3DXVECTOR3& point) override { m_points.push_back(point); }
};

// The stream grows its own heap buffer and sets buffer and size only on a flush or close, so the
// file is closed before the text is copied, and the buffer is freed after that.
std::string WriteToText(teUseLine& line)
{
    char* buffer = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&buffer, &size);
    EXPECT_TRUE(line.WriteText(file));
    std::fclose(file);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// Takes the text by value because fmemopen wants a writable pointer; the copy lives until the
// stream is closed.
bool ReadFromText(teUseLine& line, std::string text)
{
    FILE* file = fmemopen(text.data(), text.size(), "r");
    const bool read = line.ReadText(file);
    std::fclose(file);
    return read;
}

} // namespace

TEST(UseLine, WritesCountThenPointsAndReadsAppend)
{
    Path path;
    EXPECT_EQ(WriteToText(path), "<Size0>");
    path.AddPoint(D3DXVECTOR3(1, 2, 0));
    path.AddPoint(D3DXVECTOR3(3.5f, -1, 0));
    const std::string text = WriteToText(path);
    EXPECT_EQ(text, "<Size2,1.000000,2.000000,0.000000,3.500000,-1.000000,0.000000>");

    ASSERT_TRUE(ReadFromText(path, text)); // appended to the points already there
    // Two points were there and two more were read, so index 3 is the second point of the text.
    ASSERT_EQ(path.GetPoints().size(), 4u);
    EXPECT_EQ(path.GetPoints()[3], D3DXVECTOR3(3.5f, -1, 0));
    path.ClearPoints();
    EXPECT_TRUE(path.GetPoints().empty());
    EXPECT_TRUE(ReadFromText(path, "<Size0>"));
}

TEST(UseLine, MalformedTextAppendsNothing)
{
    const char* cases[] = {
        "",
        "junk",
        "<Size-1>",
        "<Size2000000000,1,2,3>", // a count no file holds: not trusted
        "<Size3,1,2,3,4,5,6>",     // short
        "<Size1,1,2>",
        "<Size1,1,2,3",            // no ">"
        "<Size1,1,2,3,>",
        // Points that are not finite or beyond any level, the reproducer's among them.
        "<Size2,nan,nan,nan,inf,-inf,1e39>",
        "<Size1,nan,0,0>",
        "<Size2,0,0,0,0,-inf,0>",
        "<Size1,0,1e30,0>",
        "<Size1,0,0,1000001>",
    };
    teConsoleCapture(true);
    for (const char* text : cases)
    {
        Path path;
        // A point already present makes both wrong outcomes visible: a partial append would raise
        // the size above 1, a cleared list would drop it to 0.
        path.AddPoint(D3DXVECTOR3(9, 9, 9));
        EXPECT_FALSE(ReadFromText(path, text)) << text;
        EXPECT_EQ(path.GetPoints().size(), 1u) << text;
    }
    // Each refused text must log exactly one line, so 13 cases give 13 captured lines.
    EXPECT_EQ(teConsoleTakeCaptured().size(), sizeof cases / sizeof cases[0]);
    teConsoleCapture(false);
}
