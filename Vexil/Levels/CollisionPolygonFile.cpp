/*
 * Turns a text outline into the vertices of a polygon shape. The reader resolves and opens the
 * file under a size limit, gathers its points in a local list, closes it and only then appends
 * them to the polygon, so a refused file leaves the polygon as it was. The loader allocates a
 * shape, passes it to the reader and ignores the result, so a failed read still yields a shape.
 */
#include "Vexil/Levels/CollisionPolygonFile.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>
#include <vector>

#include "Engine/Core/WindowManager.h"
#include "Engine/Physics/Shapes.h"
#include "Platform/D3DX9/Math.h"
#include "Platform/Win32/Path.h"

namespace
{
/// Largest outline file: far more lines than a polygon takes, each far longer than a point needs.
constexpr uint64_t kMostOutlineBytes = 1u << 20;
/// Largest coordinate of an outline point, in world units: far beyond any level.
constexpr float kMostOutlineCoordinate = 1.0e6f;

bool Usable(float value)
{
    return std::isfinite(value) && std::fabs(value) <= kMostOutlineCoordinate;
}
} // namespace

bool teReadCollisionPolygon(const std::wstring& path, teShapePolygon& polygon)
{
    const std::string resolved = WinResolveConfinedPath(path);
    FILE* file = nullptr;
    // An empty path skips the open and leaves file null, so both kinds of refusal end in the one
    // test below.
    const WinFileRefusal refusal =
        resolved.empty() ? WinFileRefusal::Missing : WinOpenRegularFile(resolved, kMostOutlineBytes, &file, nullptr);
    if (!file)
    {
        WindowManager::ConsolePrint(L"{f=14;}Warning:{end} outline <{f=10;}%s{end}> cannot be read (%S); the shape "
                                    L"gets no vertices.\n",
                                    path.c_str(), resolved.empty() ? "outside the game folder" : WinFileRefusalText(refusal));
        return false;
    }
    std::vector<D3DXVECTOR2> points;
    bool cut = false;
    float x = 0.f, y = 0.f, z = 0.f;
    // The conversions skip white space, line breaks included: blank lines do no harm, but a fourth
    // number on a line becomes the x of the next point.
    while (std::fscanf(file, "%f %f %f\n", &x, &y, &z) == 3)
    {
        if (!Usable(x) || !Usable(y) || !Usable(z))
        {
            // As a line that does not parse: the outline ends before it.
            WindowManager::ConsolePrint(L"{f=14;}Warning:{end} outline <{f=10;}%s{end}>: point %u is not finite or "
                                        L"beyond %g; the outline ends before it.\n",
                                        path.c_str(), static_cast<unsigned>(points.size() + 1),
                                        static_cast<double>(kMostOutlineCoordinate));
            break;
        }
        // Tested after a successful read, so a file of exactly 16 points ends without the warning.
        if (points.size() == static_cast<size_t>(teShapePolygon::MaxVertices))
        {
            cut = true;
            break;
        }
        points.emplace_back(x, y);
    }
    std::fclose(file);
    if (cut)
        WindowManager::ConsolePrint(L"{f=14;}Warning:{end} outline <{f=10;}%s{end}> has more than %d points; the "
                                    L"rest is cut.\n",
                                    path.c_str(), teShapePolygon::MaxVertices);
    // Points A, B, C go in as C, B, A; after a cut the file's sixteenth point is the first one
    // added.
    for (auto it = points.rbegin(); it != points.rend(); ++it)
        polygon.AddVertex(*it);
    return true;
}

teShapePolygon* LoadCollisionPolygon(const std::wstring& path)
{
    teShapePolygon* polygon = nullptr;
    try
    {
        polygon = new teShapePolygon();
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
    teReadCollisionPolygon(path, *polygon);
    return polygon;
}
