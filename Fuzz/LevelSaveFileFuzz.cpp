// libFuzzer target for the level save file reader: the input is read as a whole file by the
// reader with a sink that builds most kinds (refusing some, as a factory refuses an unknown
// variant), reads each built object's own text the way a directive trigger and a path component
// read theirs, and checks that every accepted record's values survive being written and read again.
// Any crash, sanitizer report, hang or a record that does not round trip is a find.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Editor/LevelSaveFile.h"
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

class Sink : public teLevelFileSink
{
public:
    bool PlaceRecord(const teLevelRecord& values) override
    {
        if (values.TypeToPlace == TRK_PLAYER || values.Type < 0)
            return false;
        // Written, read and written again, a record gives the same text.
        const std::string text = teFormatRecordPart(values);
        teLevelRecord back;
        std::string error;
        if (teParseRecordPart(text, back, error) != text.size() || teFormatRecordPart(back) != text)
            std::abort();
        return true;
    }
    void ReadObjectText(FILE* stream) override
    {
        Path own;
        own.ReadText(stream);
        Path component;
        int tag = 0;
        if (std::fscanf(stream, "<CT%d>", &tag) == 1)
            component.ReadText(stream);
    }
    void SetMarkers(const std::vector<D3DXVECTOR3>& points) override
    {
        if (points.size() > static_cast<size_t>(teLevelMaxMarkers))
            std::abort();
        for (const D3DXVECTOR3& p : points)
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                std::abort();
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = (teConsoleMirrorToStdout(false), true);
    (void)quiet;
    FILE* file = std::tmpfile();
    if (!file)
        return 0;
    if (size > 0)
        std::fwrite(data, 1, size, file);
    std::rewind(file);
    Sink sink;
    const teLevelFileReport report = teReadLevelSaveFile(file, sink, L"fuzz");
    std::fclose(file);
    if (report.placed + report.skipped != report.lines || report.placed > teLevelMaxRecords)
        std::abort();
    return 0;
}
