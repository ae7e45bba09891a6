/*
 * Writes level records as text lines and reads them back. On reading, a line is cut from the file,
 * its head is parsed as a record and its tail, from the last "<Lines", as marker points. Once both
 * parts have parsed, the sink is asked to build the object, then receives the text between them
 * and finally the points. The parsers return a reason on failure, which the reading loop counts
 * and turns into a console warning before it goes on to the next line.
 */
#include "Editor/LevelSaveFile.h"

#include <cmath>
#include <cstring>

#include "Engine/Core/WindowManager.h"

namespace
{
// One format serves both snprintf and sscanf, which keeps written and read lines alike. It holds
// 24 conversions: a change here must be matched in both argument lists and in the count that
// teParseRecordPart checks.
const char* const kRecordFormat =
    "<Pos%f,%f,%f,Scale%f,%f,%f,Rot%f,%f,%f,RECT%d,%d,%d,%d,ExtraOne%f,%f,%f,ExtraTwo%f,%f,%f,"
    "Val%f,TypeToPlace%d,Type%d,ID%u,rePlace%d>";

bool Finite(const D3DXVECTOR3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Empty text counts as blank, so a header with nothing after it and an empty line both pass.
bool OnlyBlanks(const char* text)
{
    for (; *text; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n')
            return false;
    return true;
}

/// One line without its line end (LF or CR LF). False at the end of the file with nothing read;
/// overlong is set (and the rest of the line dropped) when the line is longer than the limit.
bool ReadLine(FILE* file, std::string& line, bool& overlong)
{
    line.clear();
    overlong = false;
    int c = std::fgetc(file);
    if (c == EOF)
        return false;
    // The line feed is consumed but not stored. A last line without one is still returned, and an
    // empty line returns true with empty text, which keeps it apart from the end of the file.
    for (; c != EOF && c != '\n'; c = std::fgetc(file))
    {
        // Bytes past the limit are still read, so the next call starts at the next line and not in
        // the middle of this one.
        if (line.size() < teLevelMaxLineBytes)
            line.push_back(static_cast<char>(c));
        else
            overlong = true;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

void Warn(const std::wstring& name, int line, const std::string& why)
{
    // The wide name goes to %s and the narrow reason to %S, so the two arguments cannot trade
    // places.
    WindowManager::ConsolePrint(L"{f=14;}Warning:{end} level file <{f=10;}%s{end}> line %d: %S; the line is "
                                L"skipped.\n",
                                name.c_str(), line, why.c_str());
}

/// A read-only stream over text (a one-byte blank for empty text, which glibc refuses).
FILE* OpenText(std::string& text)
{
    if (text.empty())
        text = " ";
    // The stream reads straight from the string's buffer, so the string must stay alive and
    // unchanged until the stream is closed.
    return fmemopen(&text[0], text.size(), "r");
}
} // namespace

std::string teFormatRecordPart(const teLevelRecord& r)
{
    // "%f" of a large value runs to dozens of digits: the text is measured, then written.
    const auto print = [&r](char* out, size_t size) {
        // A RECT of {1, 2, 3, 4} is written as "RECT4,1,3,2"; teParseRecordPart stores the four
        // numbers back by the same index order.
        return std::snprintf(out, size, kRecordFormat, r.Pos.x, r.Pos.y, r.Pos.z, r.Scale.x, r.Scale.y, r.Scale.z,
                             r.Rot.x, r.Rot.y, r.Rot.z, r.RECT[3], r.RECT[0], r.RECT[2], r.RECT[1], r.ExtraOne.x,
                             r.ExtraOne.y, r.ExtraOne.z, r.ExtraTwo.x, r.ExtraTwo.y, r.ExtraTwo.z, r.Val,
                             r.TypeToPlace, r.Type, r.ID, r.rePlace ? 1 : 0);
    };
    const int length = print(nullptr, 0);
    if (length <= 0)
        return std::string();
    // snprintf also writes a terminating zero, so the buffer is one longer than the text and is
    // cut back afterwards.
    std::string line(static_cast<size_t>(length) + 1, '\0');
    print(&line[0], line.size());
    line.resize(static_cast<size_t>(length));
    return line;
}

std::string teFormatMarkerPart(const std::vector<D3DXVECTOR3>& points)
{
    // The count comes first so the reader knows how many points to expect; an empty list gives
    // "<Lines0>".
    std::string out = "<Lines" + std::to_string(points.size());
    char point[160]; // three "%f" of floats: at most 3 x 48 characters
    for (const D3DXVECTOR3& p : points)
    {
        std::snprintf(point, sizeof(point), ",%f,%f,%f", p.x, p.y, p.z);
        out += point;
    }
    return out + ">";
}

size_t teParseRecordPart(const std::string& text, teLevelRecord& out, std::string& error)
{
    // Values are parsed into a local record, so out is unchanged when a check fails.
    teLevelRecord r;
    int rect[4] = {0, 0, 0, 0};
    int rePlace = 0;
    int used = 0;
    // The added %n stores the characters consumed and is reached only if the closing ">" matched.
    // It does not count towards sscanf's result, so 24 values with used still 0 mean the end of
    // the record is missing.
    std::string format = std::string(kRecordFormat) + "%n";
    const int got = std::sscanf(text.c_str(), format.c_str(), &r.Pos.x, &r.Pos.y, &r.Pos.z, &r.Scale.x, &r.Scale.y,
                                &r.Scale.z, &r.Rot.x, &r.Rot.y, &r.Rot.z, &rect[3], &rect[0], &rect[2], &rect[1],
                                &r.ExtraOne.x, &r.ExtraOne.y, &r.ExtraOne.z, &r.ExtraTwo.x, &r.ExtraTwo.y,
                                &r.ExtraTwo.z, &r.Val, &r.TypeToPlace, &r.Type, &r.ID, &rePlace, &used);
    if (got != 24 || used <= 0)
    {
        error = got <= 0 ? "no record" : "the record ends after " + std::to_string(got) + " of its 24 values";
        return 0;
    }
    // "%f" also accepts "nan" and "inf" when reading, so a line can match the format and still
    // hold such values.
    if (!Finite(r.Pos) || !Finite(r.Scale) || !Finite(r.Rot) || !Finite(r.ExtraOne) || !Finite(r.ExtraTwo) ||
        !std::isfinite(r.Val))
    {
        error = "a value is not a finite number";
        return 0;
    }
    if (r.TypeToPlace < 0 || r.TypeToPlace >= TRK_COUNT)
    {
        error = "unknown kind " + std::to_string(r.TypeToPlace);
        return 0;
    }
    for (int i = 0; i < 4; ++i)
        r.RECT[i] = rect[i];
    r.rePlace = rePlace != 0;
    teLevelRecord& target = out;
    // The id is kept aside and put back, so the copy cannot change which entity the target refers
    // to.
    const int entityId = target.EntityId;
    r.CopyValuesTo(target);
    target.EntityId = entityId;
    return static_cast<size_t>(used);
}

bool teParseMarkerPart(const std::string& text, std::vector<D3DXVECTOR3>& points, std::string& error)
{
    points.clear();
    const char* at = text.c_str();
    int count = 0;
    int used = 0;
    // For "<Lines2,..." used becomes 7, which leaves at on the comma before the first point.
    if (std::sscanf(at, "<Lines%d%n", &count, &used) != 1 || used <= 0)
    {
        error = "no marker part";
        return false;
    }
    // The count is checked before the loop, so a damaged number cannot ask for a huge list.
    if (count < 0 || count > teLevelMaxMarkers)
    {
        error = "a marker count of " + std::to_string(count) + " (at most " + std::to_string(teLevelMaxMarkers) +
                ")";
        return false;
    }
    at += used;
    for (int i = 0; i < count; ++i)
    {
        D3DXVECTOR3 p;
        used = 0;
        if (std::sscanf(at, ",%f,%f,%f%n", &p.x, &p.y, &p.z, &used) != 3 || used <= 0)
        {
            error = "the markers end after " + std::to_string(i) + " of their " + std::to_string(count) + " points";
            points.clear();
            return false;
        }
        if (!Finite(p))
        {
            error = "a marker point is not a finite number";
            points.clear();
            return false;
        }
        points.push_back(p);
        at += used;
    }
    // A count smaller than the points that follow is caught here: at then stands on a comma
    // instead of ">".
    if (*at != '>' || !OnlyBlanks(at + 1))
    {
        error = "the marker part does not end with \">\"";
        points.clear();
        return false;
    }
    return true;
}

// The caller keeps the file and closes it; a null file gives a report of zeros. On return, lines
// equals placed plus skipped.
teLevelFileReport teReadLevelSaveFile(FILE* file, teLevelFileSink& sink, const std::wstring& name)
{
    teLevelFileReport report;
    if (!file)
        return report;
    std::string line;
    bool overlong = false;
    int number = 0;
    bool first = true;
    // Each skipped line is counted; the first teLevelMaxWarnings are also told on the console, so
    // a file of damaged lines cannot fill the console's history.
    const auto skip = [&](const std::string& why) {
        if (++report.skipped <= teLevelMaxWarnings)
            Warn(name, number, why);
    };
    while (ReadLine(file, line, overlong))
    {
        // Header and blank lines are numbered too, so a warning names the line as a text editor
        // shows it.
        ++number;
        // The header is accepted on the first line alone. A first line that is a record is read as
        // one, and a later "LEDSAVE" is skipped as malformed.
        const bool header = first && line.compare(0, 7, "LEDSAVE") == 0 && OnlyBlanks(line.c_str() + 7);
        first = false;
        if (header || OnlyBlanks(line.c_str()))
            continue;
        ++report.lines;
        if (overlong)
        {
            skip("the line is longer than " + std::to_string(teLevelMaxLineBytes) + " bytes");
            continue;
        }
        // Reading goes on past the limit, so the report still counts the lines that were left out.
        if (report.placed >= teLevelMaxRecords)
        {
            skip("the file holds more than " + std::to_string(teLevelMaxRecords) + " records");
            continue;
        }
        teLevelRecord values;
        std::string error;
        const size_t recordEnd = teParseRecordPart(line, values, error);
        if (recordEnd == 0)
        {
            skip(error);
            continue;
        }
        // The marker part is the line's last "<Lines"; the object's own text lies before it.
        const size_t markers = line.rfind("<Lines");
        std::vector<D3DXVECTOR3> points;
        // The second test also keeps the length markers - recordEnd below from wrapping around.
        if (markers == std::string::npos || markers < recordEnd)
        {
            skip("no marker part");
            continue;
        }
        if (!teParseMarkerPart(line.substr(markers), points, error))
        {
            skip(error);
            continue;
        }
        // Both parts have been parsed by now, so a line with a damaged tail builds no object.
        if (!sink.PlaceRecord(values))
        {
            skip("nothing could be built for kind " + std::to_string(values.TypeToPlace) + ", type " +
                 std::to_string(values.Type));
            continue;
        }
        ++report.placed;
        std::string objectText = line.substr(recordEnd, markers - recordEnd);
        // If no stream can be opened, the object goes without its text but still gets its markers.
        if (FILE* stream = OpenText(objectText))
        {
            sink.ReadObjectText(stream);
            std::fclose(stream);
        }
        sink.SetMarkers(points);
    }
    // With 130 skipped lines, 100 have been warned about and this line reports the other 30.
    if (report.skipped > teLevelMaxWarnings)
        WindowManager::ConsolePrint(L"{f=14;}Warning:{end} level file <{f=10;}%s{end}>: %d more lines are skipped.\n",
                                    name.c_str(), report.skipped - teLevelMaxWarnings);
    return report;
}
