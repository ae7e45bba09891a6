// The sphere-grid bonus level's floor: one quadrant's background, a flat 80 x 80 square of
// 16 x 16 checkered cells (blue and orange, as the bonus stage's floor is known), seen from both
// sides, its normals written for the flipped y scale the game gives it. The spheres, ring and
// section file come from elsewhere (Objects.cpp; Resources/Levels/Special/levels_data.txt).
#include "Tools/ContentGen/Content.h"

namespace content
{

namespace
{

std::vector<uint8_t> CheckerPicture(int size, int cells)
{
    std::vector<uint8_t> bgra(static_cast<size_t>(size) * size * 4);
    const int cell = size / cells;
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            const bool dark = ((x / cell) + (y / cell)) % 2 == 0;
            const bool edge = x % cell == 0 || y % cell == 0;
            uint8_t* p = &bgra[(static_cast<size_t>(y) * size + x) * 4];
            if (edge)
            {
                p[0] = 40, p[1] = 30, p[2] = 20;
            }
            else if (dark)
            {
                p[0] = 200, p[1] = 80, p[2] = 30; // blue
            }
            else
            {
                p[0] = 40, p[1] = 150, p[2] = 240; // orange
            }
            p[3] = 255;
        }
    }
    return bgra;
}

XMesh FloorSquare(float half)
{
    XMesh mesh;
    const float corners[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
    for (int side = 0; side < 2; ++side)
    {
        for (const auto& c : corners)
        {
            mesh.positions.insert(mesh.positions.end(), {c[0], 0.f, c[1]});
            // The game flips the square's y scale, which turns its normals over but leaves the
            // flat square where it is: the side seen from above carries the downward normal.
            mesh.normals.insert(mesh.normals.end(), {0.f, side == 0 ? -1.f : 1.f, 0.f});
            mesh.uvs.insert(mesh.uvs.end(), {(c[0] + half) / (2.f * half), (c[1] + half) / (2.f * half)});
        }
    }
    mesh.faces = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7};
    mesh.faceMaterials = {0, 0, 0, 0};
    mesh.materials = {{1.f, 1.f, 1.f, 1.f, "quadrant_back.png"}};
    return mesh;
}

} // namespace

int GenerateBlueSphere(const std::string& root)
{
    int failures = 0;
    failures += WriteText(root, "Resources/Levels/Special/quadrant_back.x", EncodeXFile(FloorSquare(40.f))) ? 0 : 1;
    failures += WriteFile(root, "Resources/Levels/Special/quadrant_back.png",
                          EncodePng(256, 256, CheckerPicture(256, 16)))
                    ? 0
                    : 1;
    return failures;
}

} // namespace content
