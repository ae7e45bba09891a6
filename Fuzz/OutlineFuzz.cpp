// libFuzzer target for polygon outline files (.csd): the input is an outline, read as the
// platforms, tube corners and props read theirs. Besides crashes and sanitizer reports, a find is
// a vertex that is not finite or beyond the reader's range, or more vertices than a polygon holds.
#include <cstdlib>
#include <memory>

#include "Engine/Physics/Shapes.h"
#include "Fuzz/Checks.h"
#include "Fuzz/FuzzFolder.h"
#include "Vexil/Levels/CollisionPolygonFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnterFolder("outline");
    fuzz::WriteFile("outline.csd", data, size);
    std::unique_ptr<teShapePolygon> polygon(LoadCollisionPolygon(L"outline.csd"));
    if (!polygon || polygon->count < 0 || polygon->count > teShapePolygon::MaxVertices)
        std::abort();
    for (int i = 0; i < polygon->count; ++i)
        fuzz::CheckFinite({polygon->vertices[i].x, polygon->vertices[i].y}, 1.0e6f);
    fuzz::LeaveRun();
    return 0;
}
