#include "Engine/Physics/LineSegmentFile.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Engine/Core/WindowManager.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Platform/Win32/Path.h"

namespace
{
bool IsBlank(const char* s)
{
    for (; *s; ++s)
        if (!std::isspace(static_cast<unsigned char>(*s)))
            return false;
    return true;
}

/// One decimal number at *s within the coordinate limit; *s moves past it.
bool ReadNumber(const char*& s, float& value)
{
    while (*s == ' ' || *s == '\t')
        ++s;
    if (!*s)
        return false;
    char* end = nullptr;
    errno = 0;
    const float v = std::strtof(s, &end);
    if (end == s || errno == ERANGE || !std::isfinite(v) || std::fabs(v) > teLineSegmentFile::MaxCoordinate)
        return false;
    // A number ends at white space or the end of the line ("1.5x" is not a number).
    if (*end && !std::isspace(static_cast<unsigned char>(*end)))
        return false;
    s = end;
    value = v;
    return true;
}
} // namespace

bool teLineSegmentFile::ParseLine(const char* line, D3DXVECTOR2& point)
{
    if (!line)
        return false;
    const char* s = line;
    float x, y, z;
    if (!ReadNumber(s, x) || !ReadNumber(s, y) || !ReadNumber(s, z))
        return false;
    // Nothing but white space (the line end) may follow the third number.
    if (!IsBlank(s))
        return false;
    point = D3DXVECTOR2(x, y);
    return true;
}

teLineSegmentFile teLineSegmentFile::Read(const char* path)
{
    teLineSegmentFile file;
    if (!path || !*path || !WinIsConfinedPath(std::string(path)))
        return file;
    FILE* f = WinFopen(path, "rt");
    if (!f)
        return file;
    file.opened = true;

    std::string line;
    bool overlong = false, binary = false;
    for (int c = std::fgetc(f);; c = std::fgetc(f))
    {
        if (c != '\n' && c != EOF)
        {
            // A NUL makes the line binary, not shorter; a long line is read to its end and dropped.
            binary = binary || c == 0;
            if (line.size() < size_t(MaxLineLength))
                line.push_back(char(c));
            else
                overlong = true;
            continue;
        }
        if (c == EOF && line.empty() && !overlong && !binary)
            break;
        D3DXVECTOR2 point;
        if (overlong || binary || (!IsBlank(line.c_str()) && !ParseLine(line.c_str(), point)))
            ++file.badLines;
        else if (!IsBlank(line.c_str()))
        {
            if (file.points.size() >= MaxPoints)
            {
                file.truncated = true;
                break;
            }
            file.points.push_back(point);
        }
        line.clear();
        overlong = binary = false;
        if (c == EOF)
            break;
    }
    std::fclose(f);
    return file;
}

void tePrintLineSegmentWarning(const char* path)
{
    WindowManager::ConsolePrintA("{f=14;}Warning:{end} <{f=10;}%s{end}> not found or is corrupt", path ? path : "");
}

namespace
{
constexpr float kSegmentFriction = 0.6f;
constexpr float kSegmentRestitution = 0.4f;
constexpr int kSegmentCollisionID = 31;
} // namespace

// The loop: P(n-1) -> P0, then P0 -> P1, ..., P(n-2) -> P(n-1). Two points are one segment, not
// the same one twice; a segment between equal points is left out.
int tePhysicsWorld::CreateLineSegmentsFromFile(const char* path, const D3DXVECTOR3& /*offset*/)
{
    const teLineSegmentFile file = teLineSegmentFile::Read(path);
    if (!file.IsSound())
        tePrintLineSegmentWarning(path);
    const std::vector<D3DXVECTOR2>& p = file.points;
    const size_t n = p.size();
    if (n < 2)
        return 0;
    int made = 0;
    auto segment = [&](const D3DXVECTOR2& a, const D3DXVECTOR2& b) {
        if (a.x == b.x && a.y == b.y)
            return;
        CreateSegmentBody(a, b, kSegmentFriction, kSegmentRestitution, kSegmentCollisionID);
        ++made;
    };
    if (n > 2)
        segment(p[n - 1], p[0]);
    for (size_t i = 0; i + 1 < n; ++i)
        segment(p[i], p[i + 1]);
    return made;
}
