// The engine demonstrations' stand-ins: the engine logo, the pearl and health-bar pictures, the
// lost valley's cube sky, the meshes of the platform test scene, the ball and the tarmac block,
// the asteroid field's rocks, the collision test ground, the test corridor, the asteroid demo's
// ring and the particle level's state-machine file. Text content (maps, scripts, entity files,
// effects) is written by hand under Resources/. The menu's buttons, the crate, the bricks, the
// orientation gizmo and the demos' music come from the generators of the levels and the editors,
// which use them too. Everything is deterministic.
#include <algorithm>
#include <array>
#include <utility>
#include <cmath>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Tools/ContentGen/Content.h"

namespace content
{
namespace
{

const char* const kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr float kPi = 3.14159265f;

struct Rgba
{
    float r, g, b, a;
};

/// BGRA pixels, rows top-down.
struct Picture
{
    int width, height;
    std::vector<uint8_t> bgra;
    Picture(int w, int h) : width(w), height(h), bgra(static_cast<size_t>(w) * h * 4, 0) {}
    static uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }
    void Set(int x, int y, Rgba c)
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        uint8_t* p = &bgra[(static_cast<size_t>(y) * width + x) * 4];
        p[0] = Byte(c.b);
        p[1] = Byte(c.g);
        p[2] = Byte(c.r);
        p[3] = Byte(c.a);
    }
    void Blend(int x, int y, Rgba c, float coverage)
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        uint8_t* p = &bgra[(static_cast<size_t>(y) * width + x) * 4];
        const float a = c.a * coverage;
        p[0] = Byte(c.b * a + p[0] / 255.f * (1.f - a));
        p[1] = Byte(c.g * a + p[1] / 255.f * (1.f - a));
        p[2] = Byte(c.r * a + p[2] / 255.f * (1.f - a));
        p[3] = Byte(a + p[3] / 255.f * (1.f - a));
    }
};

Rgba Mix(Rgba a, Rgba b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

/// Text centred on (cx, cy) in the bold face; false when the face cannot be opened.
bool DrawText(Picture& picture, int size, const std::string& text, float cx, float cy, Rgba colour)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    FT_Face face = nullptr;
    if (FT_New_Face(library, kBoldFont, 0, &face) != 0)
    {
        FT_Done_FreeType(library);
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
    long width = 0;
    for (unsigned char ch : text)
        if (FT_Load_Char(face, ch, FT_LOAD_DEFAULT) == 0)
            width += face->glyph->advance.x;
    const float ascender = face->size->metrics.ascender / 64.f;
    const float descender = face->size->metrics.descender / 64.f;
    float pen = cx - width / 128.f;
    const float baseline = cy + (ascender + descender) / 2.f;
    for (unsigned char ch : text)
    {
        if (FT_Load_Char(face, ch, FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot glyph = face->glyph;
        const FT_Bitmap& bitmap = glyph->bitmap;
        const int x0 = static_cast<int>(std::lround(pen)) + glyph->bitmap_left;
        const int y0 = static_cast<int>(std::lround(baseline)) - glyph->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row)
            for (unsigned col = 0; col < bitmap.width; ++col)
                if (const uint8_t coverage = bitmap.buffer[row * bitmap.pitch + col])
                    picture.Blend(x0 + static_cast<int>(col), y0 + static_cast<int>(row), colour, coverage / 255.f);
        pen += glyph->advance.x / 64.f;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return true;
}

/// The engine's logo: a night-blue sweep with a gold ring, the engine's name and the game's.
Picture EngineLogo(bool& ok)
{
    Picture p(640, 360);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
        {
            const float t = static_cast<float>(y) / p.height;
            Rgba c = Mix({0.03f, 0.05f, 0.18f, 1.f}, {0.25f, 0.08f, 0.30f, 1.f}, t);
            const float dx = x - 320.f, dy = y - 150.f;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float ring = std::max(0.f, 1.f - std::fabs(d - 110.f) / 8.f);
            c = Mix(c, {1.f, 0.78f, 0.25f, 1.f}, ring);
            p.Set(x, y, c);
        }
    ok = DrawText(p, 64, "TUPA", 320.f, 150.f, {1.f, 0.92f, 0.6f, 1.f}) && ok;
    ok = DrawText(p, 30, "VivoVuruzo", 320.f, 300.f, {0.8f, 0.9f, 1.f, 1.f}) && ok;
    return p;
}

/// A soft pearl on deep blue (the test screen's effect texture).
Picture Pearl(int size)
{
    Picture p(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float dx = (x - size / 2.f) / (size / 2.f), dy = (y - size / 2.f) / (size / 2.f);
            const float d = std::sqrt(dx * dx + dy * dy);
            Rgba c{0.05f, 0.08f, 0.3f + 0.2f * dy, 1.f};
            if (d < 0.7f)
            {
                const float shade = std::sqrt(1.f - (d / 0.7f) * (d / 0.7f));
                c = Mix(c, {0.95f, 0.9f, 0.95f, 1.f}, shade);
            }
            p.Set(x, y, c);
        }
    return p;
}

/// A speckled surface of the colour (rock, concrete, painted panels), with darker seams every
/// cell pixels when cell > 0.
Picture Speckle(int size, Rgba colour, uint32_t seed, int cell)
{
    Picture p(size, size);
    Noise noise(seed);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            float shade = 0.7f + 0.45f * noise.Unit();
            if (cell > 0 && (x % cell == 0 || y % cell == 0))
                shade *= 0.45f;
            p.Set(x, y, {colour.r * shade, colour.g * shade, colour.b * shade, 1.f});
        }
    return p;
}

/// A health bar part: the dark base or the red-to-green fill.
Picture Bar(bool fill)
{
    Picture p(256, 32);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
        {
            const bool rim = x < 2 || y < 2 || x >= p.width - 2 || y >= p.height - 2;
            if (fill)
                p.Set(x, y, Mix({0.9f, 0.1f, 0.1f, 1.f}, {0.1f, 0.9f, 0.2f, 1.f}, static_cast<float>(x) / p.width));
            else
                p.Set(x, y, rim ? Rgba{0.7f, 0.7f, 0.7f, 1.f} : Rgba{0.1f, 0.1f, 0.12f, 0.85f});
        }
    return p;
}

/// The lost valley: six faces of a sky over green hills (the down face grass), a sun on +x.
std::vector<uint8_t> LostValley(int size)
{
    std::vector<uint8_t> faces;
    for (int face = 0; face < 6; ++face)
    {
        Picture p(size, size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                const float u = static_cast<float>(x) / size, v = static_cast<float>(y) / size;
                Rgba c;
                if (face == 2)
                    c = Mix({0.25f, 0.45f, 0.85f, 1.f}, {0.45f, 0.65f, 0.95f, 1.f}, v); // up
                else if (face == 3)
                    c = {0.15f, 0.45f + 0.1f * std::sin(u * 20.f), 0.12f, 1.f}; // down
                else
                {
                    const float hill = 0.65f - 0.12f * std::sin(u * kPi * 2.f + face) - 0.05f * std::sin(u * 17.f + face);
                    c = v > hill ? Rgba{0.12f, 0.42f - 0.2f * (v - hill), 0.10f, 1.f}
                                 : Mix({0.35f, 0.55f, 0.95f, 1.f}, {0.85f, 0.85f, 0.75f, 1.f}, v / hill);
                    if (face == 0)
                    {
                        const float d = std::hypot(u - 0.5f, v - 0.3f);
                        if (d < 0.1f)
                            c = {1.f, 0.95f, 0.6f, 1.f};
                    }
                }
                p.Set(x, y, c);
            }
        faces.insert(faces.end(), p.bgra.begin(), p.bgra.end());
    }
    return faces;
}

/// A box of the half extents, centred on the offset, in one colour (no texture unless given).
XMesh Box(float hx, float hy, float hz, float ox, float oy, float oz, Rgba colour, const std::string& texture = "")
{
    XMesh box = MakeBox(1.f);
    for (size_t i = 0; i < box.positions.size(); i += 3)
    {
        box.positions[i] = box.positions[i] * hx + ox;
        box.positions[i + 1] = box.positions[i + 1] * hy + oy;
        box.positions[i + 2] = box.positions[i + 2] * hz + oz;
    }
    for (XMaterial& material : box.materials)
        material = {colour.r, colour.g, colour.b, 1.f, texture};
    return box;
}

/// Meshes joined into one (each keeps its materials).
XMesh Join(const std::vector<XMesh>& parts)
{
    XMesh all;
    for (const XMesh& part : parts)
    {
        const uint32_t base = static_cast<uint32_t>(all.positions.size() / 3);
        const uint32_t materialBase = static_cast<uint32_t>(all.materials.size());
        all.positions.insert(all.positions.end(), part.positions.begin(), part.positions.end());
        all.normals.insert(all.normals.end(), part.normals.begin(), part.normals.end());
        all.uvs.insert(all.uvs.end(), part.uvs.begin(), part.uvs.end());
        for (uint32_t index : part.faces)
            all.faces.push_back(base + index);
        for (uint32_t material : part.faceMaterials)
            all.faceMaterials.push_back(materialBase + material);
        all.materials.insert(all.materials.end(), part.materials.begin(), part.materials.end());
    }
    return all;
}

/// A rock: a sphere of the radius, squashed and dented by the seed, moved to the centre.
XMesh Rock(float radius, float cx, float cy, float cz, uint32_t seed, const std::string& texture)
{
    XMesh rock = MakeSphere(radius, 12, 8);
    Noise noise(seed);
    const float sx = 0.7f + 0.6f * noise.Unit(), sy = 0.6f + 0.5f * noise.Unit(), sz = 0.7f + 0.6f * noise.Unit();
    const float dent = 3.f + 4.f * noise.Unit();
    for (size_t i = 0; i < rock.positions.size(); i += 3)
    {
        const float x = rock.positions[i], y = rock.positions[i + 1], z = rock.positions[i + 2];
        const float bump = 1.f + 0.12f * std::sin(dent * x / radius) * std::cos(dent * z / radius);
        rock.positions[i] = x * sx * bump + cx;
        rock.positions[i + 1] = y * sy * bump + cy;
        rock.positions[i + 2] = z * sz * bump + cz;
    }
    for (XMaterial& material : rock.materials)
        material = {1.f, 1.f, 1.f, 1.f, texture};
    return rock;
}

/// The asteroid test field: rocks of many sizes ahead of the free camera (which looks along -z
/// from the origin), in two layers, brown near ones and grey far ones.
XMesh AsteroidField(uint32_t seed, float depth, const std::string& texture, int count)
{
    Noise noise(seed);
    std::vector<XMesh> rocks;
    for (int i = 0; i < count; ++i)
    {
        const float x = -18.f + 36.f * noise.Unit();
        const float y = -6.f + 12.f * noise.Unit();
        const float z = -depth - 20.f * noise.Unit();
        rocks.push_back(Rock(0.8f + 2.2f * noise.Unit(), x, y, z, noise.Next(), texture));
    }
    return Join(rocks);
}

/// A state-machine file ("TUPAKOLM", little-endian): the header with the counts, the script's
/// name and the initial state, then the state records (id, name) and the transition records
/// (id, from, to).
std::vector<uint8_t> MachineFile(const std::string& script, int initial, const std::vector<std::pair<int, std::string>>& states,
                                 const std::vector<std::array<int, 3>>& transitions)
{
    std::vector<uint8_t> bytes;
    auto raw = [&](const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    };
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto text = [&](const std::string& value, size_t field) {
        std::vector<uint8_t> padded(field, 0);
        std::copy(value.begin(), value.begin() + std::min(value.size(), field - 1), padded.begin());
        raw(padded.data(), field);
    };
    raw("TUPAKOLM", 8);
    bytes.resize(bytes.size() + 48, 0);
    u32(static_cast<uint32_t>(states.size()));
    u32(static_cast<uint32_t>(transitions.size()));
    text(script, 64);
    u32(static_cast<uint32_t>(initial));
    u32(0);
    for (const auto& state : states)
    {
        u32(static_cast<uint32_t>(state.first));
        text(state.second, 44);
    }
    for (const auto& transition : transitions)
    {
        u32(static_cast<uint32_t>(transition[0]));
        u32(static_cast<uint32_t>(transition[1]));
        u32(static_cast<uint32_t>(transition[2]));
        u32(0);
    }
    return bytes;
}

/// A ring tone: two bell partials that ring out.
std::vector<int16_t> Ring(int rate)
{
    std::vector<int16_t> samples(static_cast<size_t>(rate * 0.8));
    for (size_t i = 0; i < samples.size(); ++i)
    {
        const float t = static_cast<float>(i) / rate;
        const float v = std::exp(-5.f * t) * (0.6f * std::sin(2.f * kPi * 1318.5f * t) + 0.3f * std::sin(2.f * kPi * 2637.f * t));
        samples[i] = static_cast<int16_t>(v * 20000.f);
    }
    return samples;
}

} // namespace

int GenerateDemos(const std::string& root)
{
    int failures = 0;
    bool textOk = true;
    auto put = [&](const char* path, const std::vector<uint8_t>& bytes) { failures += WriteFile(root, path, bytes) ? 0 : 1; };
    auto png = [](const Picture& p) { return EncodePng(p.width, p.height, p.bgra); };
    auto mesh = [&](const std::string& path, const XMesh& m) { failures += WriteText(root, path, EncodeXFile(m)) ? 0 : 1; };

    put("Resources/Textures/VivoVuruzo.png", png(EngineLogo(textOk)));
    put("Resources/Textures/shinju.png", png(Pearl(128)));
    put("Resources/Gui/bar_base.png", png(Bar(false)));
    put("Resources/Gui/bar_fill.png", png(Bar(true)));
    put("Resources/Skyboxes/LostValley/lostValley.dds", EncodeDds(64, 64, 1, true, LostValley(64)));

    // The tarmac block of the buoyancy demo.
    put("Resources/Meshes/Crate/tarmac.png", png(Speckle(64, {0.32f, 0.32f, 0.34f, 1}, 0x7A5C, 0)));
    mesh("Resources/Meshes/Crate/tarmac.x", Box(0.5f, 0.5f, 0.5f, 0, 0, 0, {1, 1, 1, 1}, "tarmac.png"));
    mesh("Resources/Meshes/Ball/ball.x", MakeSphere(1.f, 24, 16));

    // The platform test scene: a far backdrop and eight areas of floors, backdrops and props
    // stepping along x (the deferred test's camera looks along +x from x = -100).
    // Each part carries a texture of its colour (the scene's effect draws the texture).
    put("Resources/Meshes/Plataform_Test/backdrop.png", png(Speckle(64, {0.3f, 0.35f, 0.5f, 1}, 0x5100, 16)));
    put("Resources/Meshes/Plataform_Test/floor.png", png(Speckle(64, {0.45f, 0.4f, 0.3f, 1}, 0x5101, 16)));
    put("Resources/Meshes/Plataform_Test/ceiling.png", png(Speckle(64, {0.7f, 0.7f, 0.75f, 1}, 0x5102, 32)));
    put("Resources/Meshes/Plataform_Test/crate.png", png(Speckle(64, {0.9f, 0.6f, 0.2f, 1}, 0x5103, 32)));
    put("Resources/Meshes/Plataform_Test/pillar.png", png(Speckle(64, {0.3f, 0.8f, 0.4f, 1}, 0x5104, 0)));
    for (int k : {1, 3, 4, 5, 6, 7, 8})
    {
        const float hue = k / 8.f;
        put(("Resources/Meshes/Plataform_Test/wall_" + std::to_string(k) + ".png").c_str(),
            png(Speckle(64, {0.4f + 0.5f * hue, 0.5f, 0.9f - 0.6f * hue, 1}, 0x5110 + k, 16)));
    }
    mesh("Resources/Meshes/Plataform_Test/background.x", Box(2.f, 150.f, 400.f, 250.f, 50.f, 0, {1, 1, 1, 1}, "backdrop.png"));
    struct Area
    {
        const char* name;
        float z;
    };
    const Area areas[] = {{"01", 0.f}, {"03", 60.f}, {"04", 120.f}, {"05", -60.f}, {"06", -120.f}, {"07", 180.f}, {"08", -180.f}};
    for (const Area& area : areas)
    {
        const std::string base = std::string("Resources/Meshes/Plataform_Test/area_") + area.name;
        const Rgba white{1, 1, 1, 1};
        const std::string wall = "wall_" + std::to_string(area.name[1] - '0') + ".png";
        mesh(base + "_bg.x", Box(2.f, 30.f, 28.f, 120.f, 25.f, area.z, white, wall));
        mesh(base + "_floor.x", Box(60.f, 2.f, 28.f, 40.f, -2.f, area.z, white, "floor.png"));
        mesh(base + "_fc.x", Box(40.f, 1.5f, 10.f, 40.f, 12.f, area.z, white, "ceiling.png"));
        mesh(base + "_obj.x", Join({Box(4.f, 4.f, 4.f, 20.f, 4.f, area.z - 10.f, white, "crate.png"),
                                    Box(3.f, 8.f, 3.f, 60.f, 8.f, area.z + 8.f, white, "pillar.png")}));
    }

    put("Resources/Levels/orveks_test/brown_rock.png", png(Speckle(64, {0.55f, 0.38f, 0.22f, 1}, 0x0A57, 0)));
    put("Resources/Levels/orveks_test/grey_rock.png", png(Speckle(64, {0.5f, 0.5f, 0.55f, 1}, 0x0B58, 0)));
    mesh("Resources/Levels/orveks_test/near_rocks.x", AsteroidField(0x0A57, 6.f, "brown_rock.png", 14));
    mesh("Resources/Levels/orveks_test/far_rocks.x", AsteroidField(0x0B58, 26.f, "grey_rock.png", 20));

    // The technology demo's collision test ground (its outline.txt gives the same shape to the
    // physics): floor, a ramp up to a plateau and down again, the two end walls.
    put("Resources/Levels/collisionTest/ground.png", png(Speckle(64, {0.55f, 0.5f, 0.42f, 1}, 0xC011, 16)));
    {
        const Rgba white{1, 1, 1, 1};
        std::vector<XMesh> parts = {Box(12.5f, 1.f, 4.f, -27.5f, -1.f, 0, white, "ground.png"),
                                    Box(5.f, 2.5f, 4.f, 0.f, 0.5f, 0, white, "ground.png"),
                                    Box(16.f, 1.f, 4.f, 24.f, -1.f, 0, white, "ground.png"),
                                    Box(1.f, 11.f, 4.f, -41.f, 9.f, 0, white, "ground.png"),
                                    Box(1.f, 11.f, 4.f, 41.f, 9.f, 0, white, "ground.png")};
        for (int step = 0; step < 5; ++step) // the ramps as steps
        {
            parts.push_back(Box(1.f, 0.3f * step + 0.3f, 4.f, -14.f + 2.f * step, 0.3f * step - 0.7f, 0, white, "ground.png"));
            parts.push_back(Box(0.3f, 0.3f * (4 - step) + 0.3f, 4.f, 5.6f + 0.6f * step, 0.3f * (4 - step) - 0.7f, 0, white,
                                "ground.png"));
        }
        mesh("Resources/Levels/collisionTest/ground.x", Join(parts));
    }
    // The test level's corridor: 5000 units of floor with a post every 50.
    put("Resources/Levels/zizizid/corridor.png", png(Speckle(64, {0.35f, 0.38f, 0.45f, 1}, 0x2121, 32)));
    {
        std::vector<XMesh> parts = {Box(2500.f, 11.f, 6.f, 0.f, -9.f, 0, {1, 1, 1, 1}, "corridor.png")};
        for (int post = 0; post <= 100; ++post)
            parts.push_back(Box(0.4f, 3.f, 0.4f, -2500.f + 50.f * post, 5.f, -4.f, {1, 1, 1, 1}, "corridor.png"));
        mesh("Resources/Levels/zizizid/corridor.x", Join(parts));
    }

    // The particle level's machine: "Gather" and "Burst" taking turns (Particles_data.lua).
    put("Resources/LUAScript/Particles_data.tsd",
        MachineFile("Particles_data.lua", 1, {{1, "Gather"}, {2, "Burst"}}, {{1, 1, 2}, {2, 2, 1}}));

    put("Resources/Sound/Music/ring.wav", EncodeWav(22050, 1, Ring(22050)));
    if (!textOk)
        ++failures;
    return failures;
}

} // namespace content
