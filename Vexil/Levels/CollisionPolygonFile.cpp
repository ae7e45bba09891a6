#include "Vexil/Levels/CollisionPolygonFile.h"

#include <cstdio>
#include <new>
#include <vector>

#include "Engine/Core/WindowManager.h"
#include "Engine/Physics/Shapes.h"
#include "Platform/D3DX9/Math.h"
#include "Platform/Win32/Path.h"

bool teReadCollisionPolygon(const std::wstring& path, teShapePolygon& polygon)
{
    const std::string resolved = WinResolveConfinedPath(path);
    FILE* file = resolved.empty() ? nullptr : std::fopen(resolved.c_str(), "rt");
    if (!file)
    {
        WindowManager::ConsolePrint(L"{f=14;}Warning:{end} outline <{f=10;}%s{end}> cannot be read; the shape "
                                    L"gets no vertices.\n",
                                    path.c_str());
        return false;
    }
    std::vector<D3DXVECTOR2> points;
    bool cut = false;
    float x = 0.f, y = 0.f, z = 0.f;
    while (std::fscanf(file, "%f %f %f\n", &x, &y, &z) == 3)
    {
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
