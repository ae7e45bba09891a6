// The level editor's stand-in content: the marker meshes it hangs on objects that have no look of
// their own while editing (a light bulb, a black hole, path points and segments, the see-through
// box of a brick wall, one lettered box per trigger kind), and the palette props the palette
// files list (a crate for the physics palette, a window pane of four pieces for the shatter
// palette). Each mesh is a text .x with its texture; the mesh descriptions, outlines and piece
// list beside them are written by hand.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Tools/ContentGen/Content.h"

namespace content
{
namespace
{
/// A BGRA picture with the few drawing steps the markers need.
struct Canvas
{
    int size;
    std::vector<uint8_t> bgra;
    explicit Canvas(int s) : size(s), bgra(static_cast<size_t>(s * s * 4), 255) {}
    void Set(int x, int y, int r, int g, int b)
    {
        if (x < 0 || y < 0 || x >= size || y >= size)
            return;
        uint8_t* p = &bgra[static_cast<size_t>((y * size + x) * 4)];
        p[0] = static_cast<uint8_t>(b);
        p[1] = static_cast<uint8_t>(g);
        p[2] = static_cast<uint8_t>(r);
        p[3] = 255;
    }
    void Fill(int r, int g, int b)
    {
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                Set(x, y, r, g, b);
    }
    void Border(int width, int r, int g, int b)
    {
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (x < width || y < width || x >= size - width || y >= size - width)
                    Set(x, y, r, g, b);
    }
    /// One letter of the 5 x 7 font, each dot scale x scale pixels, centred.
    void Letter(char letter, int scale, int r, int g, int b)
    {
        static const struct
        {
            char letter;
            const char* rows[7];
        } font[] = {
            {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
            {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
            {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
            {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."}},
            {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
            {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
        };
        for (const auto& glyph : font)
            if (glyph.letter == letter)
            {
                const int left = (size - 5 * scale) / 2, top = (size - 7 * scale) / 2;
                for (int row = 0; row < 7; ++row)
                    for (int col = 0; col < 5; ++col)
                        if (glyph.rows[row][col] == '#')
                            for (int dy = 0; dy < scale; ++dy)
                                for (int dx = 0; dx < scale; ++dx)
                                    Set(left + col * scale + dx, top + row * scale + dy, r, g, b);
            }
    }
    std::vector<uint8_t> Png() const { return EncodePng(size, size, bgra); }
};

XMesh WithTexture(XMesh mesh, const std::string& texture)
{
    for (XMaterial& material : mesh.materials)
    {
        material.r = material.g = material.b = material.a = 1.f;
        material.texture = texture;
    }
    return mesh;
}

/// The mesh moved by (dx, dy, dz) and scaled by (sx, sy, sz) first.
XMesh Shaped(XMesh mesh, float sx, float sy, float sz, float dx, float dy, float dz)
{
    for (size_t v = 0; v + 2 < mesh.positions.size(); v += 3)
    {
        mesh.positions[v] = mesh.positions[v] * sx + dx;
        mesh.positions[v + 1] = mesh.positions[v + 1] * sy + dy;
        mesh.positions[v + 2] = mesh.positions[v + 2] * sz + dz;
    }
    return mesh;
}
} // namespace

int GenerateEditorMarkers(const std::string& root)
{
    int failures = 0;
    auto put = [&](const std::string& path, const std::vector<uint8_t>& bytes) {
        failures += WriteFile(root, path, bytes) ? 0 : 1;
    };
    auto mesh = [&](const std::string& path, const XMesh& m) { failures += WriteText(root, path, EncodeXFile(m)) ? 0 : 1; };

    // The light bulb: a glowing yellow ball with a darker screw base band.
    {
        Canvas c(64);
        c.Fill(255, 230, 90);
        for (int y = 44; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                c.Set(x, y, (y / 4) % 2 ? 150 : 110, (y / 4) % 2 ? 150 : 110, 120);
        put("Resources/Meshes/Editor/light.png", c.Png());
        mesh("Resources/Meshes/Editor/light.x", WithTexture(MakeSphere(0.5f, 16, 10), "light.png"));
    }
    // The black hole: a dark purple ball with a bright swirl.
    {
        Canvas c(64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
            {
                const float a = std::atan2(float(y - 32), float(x - 32));
                const float d = std::sqrt(float((x - 32) * (x - 32) + (y - 32) * (y - 32)));
                const bool arm = std::fabs(std::sin(2.f * a + d * 0.35f)) > 0.85f;
                c.Set(x, y, arm ? 190 : 40, arm ? 80 : 10, arm ? 255 : 60);
            }
        put("Resources/Meshes/Editor/black_hole.png", c.Png());
        mesh("Resources/Meshes/Editor/black_hole.x", WithTexture(MakeSphere(1.f, 16, 10), "black_hole.png"));
    }
    // A path point: a small red ball; a path segment: a green bar from its origin along +x.
    {
        Canvas point(32);
        point.Fill(230, 40, 40);
        point.Border(3, 120, 10, 10);
        put("Resources/Meshes/Editor/point.png", point.Png());
        mesh("Resources/Meshes/Editor/Point.x", WithTexture(MakeSphere(0.5f, 12, 8), "point.png"));
        Canvas line(32);
        line.Fill(60, 220, 90);
        line.Border(2, 20, 100, 40);
        put("Resources/Meshes/Editor/line.png", line.Png());
        mesh("Resources/Meshes/Editor/Line.x", WithTexture(Shaped(MakeBox(0.5f), 1.f, 1.f, 1.f, 0.5f, 0.f, 0.f), "line.png"));
    }
    // The see-through box of a brick wall: pale blue glass with a white frame and grid.
    {
        Canvas c(64);
        c.Fill(170, 210, 240);
        for (int i = 0; i < 64; i += 16)
            for (int k = 0; k < 64; ++k)
            {
                c.Set(i, k, 235, 245, 255);
                c.Set(k, i, 235, 245, 255);
            }
        c.Border(3, 255, 255, 255);
        put("Resources/Meshes/transparent.png", c.Png());
        mesh("Resources/Meshes/transparent.x", WithTexture(MakeBox(0.5f), "transparent.png"));
    }
    // The trigger kinds: a unit box each, coloured and lettered after the kind.
    {
        const struct
        {
            const char* name;
            char letter;
            int r, g, b;
        } kinds[] = {
            {"checkpoint", 'C', 60, 200, 80},       {"bounce_pad", 'B', 240, 140, 30},
            {"gravity_trigger", 'G', 80, 120, 240}, {"slow_mo_trigger", 'S', 60, 220, 230},
            {"death_trigger", 'D', 220, 30, 30},    {"magnet_trigger", 'M', 200, 60, 220},
        };
        for (const auto& kind : kinds)
        {
            Canvas c(64);
            c.Fill(kind.r, kind.g, kind.b);
            c.Border(4, kind.r / 3, kind.g / 3, kind.b / 3);
            c.Letter(kind.letter, 6, 255, 255, 255);
            const std::string base = std::string("Resources/Meshes/Editor_Trigger_Types/") + kind.name;
            put(base + ".png", c.Png());
            mesh(base + ".x", WithTexture(MakeBox(0.5f), std::string(kind.name) + ".png"));
        }
    }
    // The physics palette's crate: a 2 x 2 x 2 box of planks.
    {
        Canvas c(64);
        c.Fill(160, 110, 60);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (y % 16 == 0 || x == y || x == 63 - y)
                    c.Set(x, y, 90, 60, 30);
        c.Border(5, 100, 65, 30);
        put("Resources/Meshes/Crate/crate.png", c.Png());
        mesh("Resources/Meshes/Crate/crate.x", WithTexture(MakeBox(1.f), "crate.png"));
    }
    // The shatter palette's window pane: four quarter panes of a 4 x 4 window, 0.2 thick.
    {
        Canvas c(64);
        c.Fill(150, 200, 235);
        for (int i = 0; i < 64; ++i)
            c.Set(i, (i * 3) % 64, 240, 250, 255);
        c.Border(3, 90, 90, 110);
        put("Resources/Meshes/Shatter/pane.png", c.Png());
        const float offsets[4][2] = {{-1.f, 1.f}, {1.f, 1.f}, {-1.f, -1.f}, {1.f, -1.f}};
        for (int i = 0; i < 4; ++i)
            mesh("Resources/Meshes/Shatter/pane_" + std::to_string(i + 1) + ".x",
                 WithTexture(Shaped(MakeBox(1.f), 1.f, 1.f, 0.1f, offsets[i][0], offsets[i][1], 0.f), "pane.png"));
    }
    return failures;
}

} // namespace content
