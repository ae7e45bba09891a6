// libFuzzer target for line-segment files (level outlines): the input is the file, read the way a
// level's physics script has it read - into static segment bodies of a fresh physics world - and
// line by line through the point parser. A find is any crash or sanitizer report, more points
// than the reader's limit, or a point outside its coordinate limit.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "Engine/Physics/LineSegmentFile.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Scene/World.h"
#include "Fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnterFolder("line_segments");
    fuzz::WriteFile("outline.txt", data, size);
    const teLineSegmentFile file = teLineSegmentFile::Read("outline.txt");
    if (file.points.size() > teLineSegmentFile::MaxPoints)
        std::abort();
    for (const D3DXVECTOR2& p : file.points)
        if (!(std::fabs(p.x) <= teLineSegmentFile::MaxCoordinate && std::fabs(p.y) <= teLineSegmentFile::MaxCoordinate))
            std::abort();
    {
        auto world = std::make_unique<teWorld>();
        teWorld::SetActive(world.get());
        tePhysicsWorld* physics = world->CreatePhysicsWorld();
        if (file.points.size() <= 4096) // the bodies of a huge outline only cost time
            physics->CreateLineSegmentsFromFile("outline.txt", D3DXVECTOR3(0.f, 0.f, 0.f));
        world.reset();
        teWorld::SetActive(nullptr);
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    for (int lines = 0; start <= text.size() && lines < 64; ++lines)
    {
        const size_t end = std::min(text.find('\n', start), text.size());
        D3DXVECTOR2 point;
        teLineSegmentFile::ParseLine(text.substr(start, end - start).c_str(), point);
        start = end + 1;
    }
    fuzz::LeaveRun();
    return 0;
}
