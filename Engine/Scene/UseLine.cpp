/*
 * Saves and loads a polyline of control points as one bracketed run of text in a stdio stream.
 * Writing and reading mirror each other: a count, the coordinates, a closing mark. Reading checks
 * each part as it arrives and gathers points in a local vector, handing them to AddPoint only once
 * the closing mark has been seen.
 */
#include "Engine/Scene/UseLine.h"

#include "Engine/Core/MathHelpers.h"
#include "Engine/Core/WindowManager.h"

namespace
{
bool Usable(const D3DXVECTOR3& point)
{
    // Reads the vector as three adjacent floats, the order in which D3DXVECTOR3 lays out x, y and
    // z.
    return teIsBounded(reinterpret_cast<const float*>(&point), 3, teUseLineMaxCoordinate);
}
} // namespace

teUseLine::~teUseLine() = default;

// A single point (1, 2, 3) becomes "<Size1,1.000000,2.000000,3.000000>".
bool teUseLine::WriteText(FILE* file)
{
    if (file == nullptr)
        return false;
    const std::vector<D3DXVECTOR3>& points = GetPoints();
    bool written = std::fprintf(file, "<Size%d", static_cast<int>(points.size())) > 0;
    for (const D3DXVECTOR3& point : points)
        written = std::fprintf(file, ",%f,%f,%f", point.x, point.y, point.z) > 0 && written;
    // The call stands before "&& written", so it runs even after an earlier failure, and one
    // failed write keeps the result false.
    written = std::fputc('>', file) != EOF && written;
    return written;
}

bool teUseLine::ReadText(FILE* file)
{
    if (file == nullptr)
        return false;
    int count = 0;
    if (std::fscanf(file, "<Size%d", &count) != 1)
    {
        WindowManager::ConsolePrintA("{f=12;}Error:{end} a path has no point count");
        return false;
    }
    // Checked before reserve, so a damaged count cannot ask for a huge allocation.
    if (count < 0 || count > teUseLineMaxPoints)
    {
        WindowManager::ConsolePrintA("{f=12;}Error:{end} a path claims %d points (at most %d are read)",
                                     count, teUseLineMaxPoints);
        return false;
    }
    std::vector<D3DXVECTOR3> read;
    read.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        D3DXVECTOR3 point;
        if (std::fscanf(file, ",%f,%f,%f", &point.x, &point.y, &point.z) != 3)
        {
            WindowManager::ConsolePrintA("{f=12;}Error:{end} a path ends after %d of its %d points", i,
                                         count);
            return false;
        }
        if (!Usable(point))
        {
            WindowManager::ConsolePrintA("{f=12;}Error:{end} point %d of a path is not finite or beyond %g", i + 1,
                                         static_cast<double>(teUseLineMaxCoordinate));
            return false;
        }
        read.push_back(point);
    }
    if (std::fgetc(file) != '>')
    {
        WindowManager::ConsolePrintA("{f=12;}Error:{end} a path does not end with \">\"");
        return false;
    }
    for (const D3DXVECTOR3& point : read)
        AddPoint(point);
    return true;
}

void teUseLine::ClearPoints() { GetPoints().clear(); }
