// The level objects' stand-ins: the meshes of the pick-ups (a green cross for health, a purple
// clock for slow motion, a gold ring, the evil soul with its two eyes), the five marbles, the
// bricks' box, the moving platform, the tube pieces, the wall enemy and its gun, the three enemy
// bodies and the window pane; the instruction boards (each shows its words) and the sounds of a
// laser hit and four bomb explosions. Every mesh carries its own flat or patterned picture, so
// the objects are told apart by colour and shape. Everything is deterministic.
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

constexpr float Pi = 3.14159265f;
const char* const kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// --- Meshes ---------------------------------------------------------------------------------------

/// Appends part, scaled by (sx, sy, sz) and moved to (cx, cy, cz), with every face in material.
void Append(XMesh& into, const XMesh& part, float sx, float sy, float sz, float cx, float cy, float cz,
            uint32_t material)
{
    const uint32_t base = static_cast<uint32_t>(into.positions.size() / 3);
    const float scale[3] = {sx, sy, sz}, centre[3] = {cx, cy, cz};
    for (size_t i = 0; i < part.positions.size(); ++i)
        into.positions.push_back(part.positions[i] * scale[i % 3] + centre[i % 3]);
    for (size_t i = 0; i < part.normals.size(); i += 3)
    {
        // Normals of a scaled part: divided by the scale, then unit length again.
        float n[3] = {part.normals[i] / sx, part.normals[i + 1] / sy, part.normals[i + 2] / sz};
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (float& c : n)
            into.normals.push_back(length > 0.f ? c / length : 0.f);
    }
    into.uvs.insert(into.uvs.end(), part.uvs.begin(), part.uvs.end());
    for (uint32_t index : part.faces)
        into.faces.push_back(base + index);
    into.faceMaterials.insert(into.faceMaterials.end(), part.faces.size() / 3, material);
}

/// An empty mesh with materials of the pictures (white material colour, the picture decides).
XMesh WithMaterials(std::initializer_list<const char*> pictures)
{
    XMesh mesh;
    for (const char* picture : pictures)
        mesh.materials.push_back({1.f, 1.f, 1.f, 1.f, picture});
    return mesh;
}

void Box(XMesh& mesh, float hx, float hy, float hz, float cx, float cy, float cz, uint32_t material)
{
    static const XMesh unit = MakeBox(1.f);
    Append(mesh, unit, hx, hy, hz, cx, cy, cz, material);
}

void Ball(XMesh& mesh, float rx, float ry, float rz, float cx, float cy, float cz, uint32_t material)
{
    static const XMesh unit = MakeSphere(1.f, 20, 14);
    Append(mesh, unit, rx, ry, rz, cx, cy, cz, material);
}

/// A torus about the z axis: ring radius R, tube radius r.
XMesh MakeTorus(float R, float r, int segments, int sides)
{
    XMesh mesh;
    for (int i = 0; i <= segments; ++i)
        for (int j = 0; j <= sides; ++j)
        {
            const float u = 2.f * Pi * i / segments, v = 2.f * Pi * j / sides;
            const float cu = std::cos(u), su = std::sin(u), cv = std::cos(v), sv = std::sin(v);
            mesh.positions.insert(mesh.positions.end(), {(R + r * cv) * cu, (R + r * cv) * su, r * sv});
            mesh.normals.insert(mesh.normals.end(), {cv * cu, cv * su, sv});
            mesh.uvs.insert(mesh.uvs.end(), {static_cast<float>(i) / segments, static_cast<float>(j) / sides});
        }
    for (int i = 0; i < segments; ++i)
        for (int j = 0; j < sides; ++j)
        {
            const uint32_t a = i * (sides + 1) + j, b = (i + 1) * (sides + 1) + j;
            mesh.faces.insert(mesh.faces.end(), {a, b, a + 1, a + 1, b, b + 1});
            mesh.faceMaterials.insert(mesh.faceMaterials.end(), {0, 0});
        }
    return mesh;
}

// --- Pictures -------------------------------------------------------------------------------------

/// A 64 x 64 picture from a colour function of (u, v) in [0, 1), as BGRA rows top-down.
template <typename F> std::vector<uint8_t> Paint(F colour)
{
    const int size = 64;
    std::vector<uint8_t> bgra(size * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            float rgb[3];
            colour((x + 0.5f) / size, (y + 0.5f) / size, rgb);
            uint8_t* p = &bgra[(y * size + x) * 4];
            for (int c = 0; c < 3; ++c)
                p[2 - c] = static_cast<uint8_t>(std::fmin(std::fmax(rgb[c], 0.f), 1.f) * 255.f + 0.5f);
            p[3] = 255;
        }
    return bgra;
}

std::vector<uint8_t> Flat(float r, float g, float b)
{
    return EncodePng(64, 64, Paint([=](float, float, float* c) {
                         c[0] = r;
                         c[1] = g;
                         c[2] = b;
                     }));
}

/// The colour with a soft sheen toward v = 0.3 (glowing spheres and pick-ups).
std::vector<uint8_t> Glossy(float r, float g, float b)
{
    return EncodePng(64, 64, Paint([=](float u, float v, float* c) {
                         const float sheen = 0.35f * std::exp(-40.f * ((v - 0.3f) * (v - 0.3f) + 0.2f * (u - 0.5f) * (u - 0.5f)));
                         c[0] = r + sheen;
                         c[1] = g + sheen;
                         c[2] = b + sheen;
                     }));
}

/// Diagonal warning stripes of two colours.
std::vector<uint8_t> Stripes(float r0, float g0, float b0, float r1, float g1, float b1)
{
    return EncodePng(64, 64, Paint([=](float u, float v, float* c) {
                         const bool first = std::fmod((u + v) * 4.f, 1.f) < 0.5f;
                         c[0] = first ? r0 : r1;
                         c[1] = first ? g0 : g1;
                         c[2] = first ? b0 : b1;
                     }));
}

/// A crate face: the colour with a dark frame and a dark cross.
std::vector<uint8_t> Crate(float r, float g, float b)
{
    return EncodePng(64, 64, Paint([=](float u, float v, float* c) {
                         const bool frame = u < 0.1f || u > 0.9f || v < 0.1f || v > 0.9f;
                         const bool cross = std::fabs(u - v) < 0.06f || std::fabs(u + v - 1.f) < 0.06f;
                         const float k = frame || cross ? 0.35f : 1.f;
                         c[0] = r * k;
                         c[1] = g * k;
                         c[2] = b * k;
                     }));
}

/// White with grey dots: the bump marble.
std::vector<uint8_t> Dotted()
{
    return EncodePng(64, 64, Paint([](float u, float v, float* c) {
                         const float du = std::fmod(u * 6.f, 1.f) - 0.5f, dv = std::fmod(v * 6.f, 1.f) - 0.5f;
                         const float k = du * du + dv * dv < 0.06f ? 0.55f : 0.97f;
                         c[0] = c[1] = c[2] = k;
                     }));
}

// --- Boards ---------------------------------------------------------------------------------------

/// A BGRA picture being drawn, rows top-down.
struct Canvas
{
    int width;
    int height;
    std::vector<uint8_t> bgra;

    Canvas(int w, int h) : width(w), height(h), bgra(static_cast<size_t>(w) * h * 4, 0) {}
    /// Source over with the coverage.
    void Blend(int x, int y, const float rgba[4], float coverage)
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        uint8_t* p = &bgra[(static_cast<size_t>(y) * width + x) * 4];
        const float a = rgba[3] * coverage, da = p[3] / 255.f, outA = a + da * (1.f - a);
        if (outA <= 0.f)
            return;
        for (int c = 0; c < 3; ++c)
        {
            const float mixed = (rgba[2 - c] * a + p[c] / 255.f * da * (1.f - a)) / outA;
            p[c] = static_cast<uint8_t>(std::fmin(1.f, std::fmax(0.f, mixed)) * 255.f + 0.5f);
        }
        p[3] = static_cast<uint8_t>(outA * 255.f + 0.5f);
    }
};

/// The width of the words at the pixel size, in 1/64 pixels.
long WordsWidth(FT_Face face, const std::string& text, int size)
{
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
    long width = 0;
    for (unsigned char ch : text)
        if (FT_Load_Char(face, ch, FT_LOAD_DEFAULT) == 0)
            width += face->glyph->advance.x;
    return width;
}

/// The words centred on (cx, cy) at the pixel size, made smaller until they fit maxWidth pixels;
/// false without the face.
bool DrawWords(Canvas& canvas, FT_Library library, const std::string& text, int size, float cx, float cy,
               const float rgba[4], float maxWidth)
{
    FT_Face face = nullptr;
    if (!library || FT_New_Face(library, kBoldFont, 0, &face) != 0)
        return false;
    long width = WordsWidth(face, text, size);
    while (size > 8 && width / 64.f > maxWidth)
        width = WordsWidth(face, text, --size);
    const float baseline = cy + (face->size->metrics.ascender + face->size->metrics.descender) / 128.f;
    float pen = cx - width / 128.f;
    for (unsigned char ch : text)
    {
        if (FT_Load_Char(face, ch, FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot glyph = face->glyph;
        const int x0 = static_cast<int>(std::lround(pen)) + glyph->bitmap_left;
        const int y0 = static_cast<int>(std::lround(baseline)) - glyph->bitmap_top;
        for (unsigned row = 0; row < glyph->bitmap.rows; ++row)
            for (unsigned col = 0; col < glyph->bitmap.width; ++col)
            {
                const uint8_t coverage = glyph->bitmap.buffer[row * glyph->bitmap.pitch + col];
                if (coverage)
                    canvas.Blend(x0 + static_cast<int>(col), y0 + static_cast<int>(row), rgba, coverage / 255.f);
            }
        pen += glyph->advance.x / 64.f;
    }
    FT_Done_Face(face);
    return true;
}

/// A rounded dark-blue panel with a gold rim over the whole canvas (transparent corners).
void Panel(Canvas& canvas)
{
    const float radius = canvas.height * 0.18f;
    const float fill[4] = {0.05f, 0.08f, 0.22f, 0.88f};
    const float rim[4] = {0.95f, 0.75f, 0.25f, 1.f};
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x)
        {
            // Distance outside the rounded rectangle inset by the radius.
            const float qx = std::fmax(std::fabs(x + 0.5f - canvas.width / 2.f) - (canvas.width / 2.f - radius), 0.f);
            const float qy = std::fmax(std::fabs(y + 0.5f - canvas.height / 2.f) - (canvas.height / 2.f - radius), 0.f);
            const float d = std::sqrt(qx * qx + qy * qy) - radius; // < 0 inside
            const float inside = std::fmin(1.f, std::fmax(0.f, -d));
            if (inside <= 0.f)
                continue;
            canvas.Blend(x, y, d > -6.f ? rim : fill, inside);
        }
}

struct Board
{
    const char* file;
    const char* title;
    const char* hint;
};

const Board kBoards[] = {
    {"dodge", "DODGE!", "keep moving: A / D"},
    {"fight", "FIGHT!", "shoot them before they shoot you"},
    {"crush", "CRUSH", "tank ball + right mouse button"},
    {"bulletTime", "BULLET TIME", "hold left Shift"},
    {"collect", "COLLECT", "touch the pick-ups"},
    {"collectBlueSpheres", "COLLECT BLUE SPHERES", "roll over every blue sphere"},
    {"destroy", "DESTROY", "break the boxes at full speed"},
    {"doubleJump", "DOUBLE JUMP", "Space twice"},
    {"jump", "JUMP", "press Space"},
    {"lookOut", "LOOK OUT!", "something is coming"},
    {"morph", "MORPH", "Q and E change your form"},
    {"shoot", "SHOOT", "left mouse button"},
};

std::vector<uint8_t> BoardPicture(FT_Library library, const Board& board, bool& ok)
{
    Canvas canvas(512, 128);
    Panel(canvas);
    const float gold[4] = {1.f, 0.84f, 0.3f, 1.f};
    const float pale[4] = {0.85f, 0.9f, 1.f, 1.f};
    ok = DrawWords(canvas, library, board.title, 48, 256.f, 52.f, gold, 460.f) && ok;
    ok = DrawWords(canvas, library, board.hint, 20, 256.f, 100.f, pale, 460.f) && ok;
    return EncodePng(canvas.width, canvas.height, canvas.bgra);
}

/// The transparent picture a board holds while it has nothing to show (the tutorial's checklist
/// rows before and after the checklist, the message triggers' board before its first message):
/// white with no cover at all, so the board draws nothing over the level.
std::vector<uint8_t> AlphaPicture()
{
    Canvas canvas(512, 128);
    for (size_t i = 0; i < canvas.bgra.size(); i += 4)
    {
        canvas.bgra[i] = canvas.bgra[i + 1] = canvas.bgra[i + 2] = 255;
        canvas.bgra[i + 3] = 0;
    }
    return EncodePng(canvas.width, canvas.height, canvas.bgra);
}

// --- Sounds ---------------------------------------------------------------------------------------

/// A short metallic zap of a shot hitting an enemy.
std::vector<float> LaserHit(int rate)
{
    const int count = rate / 6;
    std::vector<float> samples(count);
    double phase = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const double t = static_cast<double>(i) / count;
        phase += 2.0 * 3.14159265358979 * (2400.0 - 1800.0 * t) / rate;
        samples[i] = static_cast<float>(0.5 * std::exp(-7.0 * t) * (std::sin(phase) + 0.5 * std::sin(2.7 * phase)));
    }
    return samples;
}

/// A bomb: low noise with a thump; each variant a little deeper and longer.
std::vector<float> BombBlast(int rate, int variant)
{
    const double length = 0.7 + 0.15 * variant;
    const int count = static_cast<int>(rate * length);
    std::vector<float> samples(count);
    Noise noise(777u + variant);
    double low = 0.0;
    const double cutoff = 0.12 - 0.02 * variant;
    for (int i = 0; i < count; ++i)
    {
        const double t = static_cast<double>(i) / rate;
        low += cutoff * ((noise.Unit() * 2.0 - 1.0) - low);
        const double thump = std::sin(2.0 * 3.14159265358979 * (70.0 - 10.0 * variant - 30.0 * t) * t);
        samples[i] = static_cast<float>(std::exp(-4.0 * t / length) * (1.5 * low + 0.6 * thump));
    }
    return samples;
}

} // namespace

int GenerateObjects(const std::string& root)
{
    int failures = 0;
    const auto text = [&](const std::string& path, const XMesh& mesh) {
        failures += WriteText(root, path, EncodeXFile(mesh)) ? 0 : 1;
    };
    const auto file = [&](const std::string& path, const std::vector<uint8_t>& bytes) {
        failures += WriteFile(root, path, bytes) ? 0 : 1;
    };

    // The evil soul: a dark purple ball with two glowing yellow eyes.
    {
        XMesh soul = WithMaterials({"soul.png", "soul_eye.png"});
        Ball(soul, 1.f, 1.2f, 1.f, 0.f, 0.f, 0.f, 0);
        Ball(soul, 0.2f, 0.25f, 0.1f, -0.35f, 0.3f, -0.95f, 1);
        Ball(soul, 0.2f, 0.25f, 0.1f, 0.35f, 0.3f, -0.95f, 1);
        text("Resources/Meshes/evil_soul/evil_soul_01.x", soul);
        file("Resources/Meshes/evil_soul/soul.png", Glossy(0.25f, 0.02f, 0.3f));
        file("Resources/Meshes/evil_soul/soul_eye.png", Flat(1.f, 0.9f, 0.2f));
    }
    // Health: a green cross on a white disc. Slow motion: a purple clock with white hands.
    {
        XMesh health = WithMaterials({"health.png", "health_disc.png"});
        Box(health, 0.25f, 0.8f, 0.25f, 0.f, 0.f, 0.f, 0);
        Box(health, 0.8f, 0.25f, 0.25f, 0.f, 0.f, 0.f, 0);
        Ball(health, 1.f, 1.f, 0.12f, 0.f, 0.f, 0.2f, 1);
        text("Resources/Levels/zizizid/health.x", health);
        file("Resources/Levels/zizizid/health.png", Glossy(0.05f, 0.8f, 0.35f));
        file("Resources/Levels/zizizid/health_disc.png", Flat(0.95f, 0.95f, 0.95f));

        XMesh clock = WithMaterials({"bulletTime.png", "bulletTime_hand.png"});
        Ball(clock, 1.f, 1.f, 0.25f, 0.f, 0.f, 0.f, 0);
        Box(clock, 0.06f, 0.6f, 0.05f, 0.f, 0.3f, -0.28f, 1);
        Box(clock, 0.4f, 0.06f, 0.05f, 0.2f, 0.f, -0.28f, 1);
        Box(clock, 0.15f, 0.12f, 0.12f, 0.f, 1.1f, 0.f, 1);
        text("Resources/Levels/zizizid/bulletTime.x", clock);
        file("Resources/Levels/zizizid/bulletTime.png", Glossy(0.45f, 0.1f, 0.75f));
        file("Resources/Levels/zizizid/bulletTime_hand.png", Flat(1.f, 1.f, 1.f));
    }
    // The ring: a gold torus.
    {
        XMesh ring = MakeTorus(0.8f, 0.22f, 32, 12);
        ring.materials = {{1.f, 1.f, 1.f, 1.f, "ring.png"}};
        text("Resources/Meshes/Ring/ring.x", ring);
        file("Resources/Meshes/Ring/ring.png", Glossy(0.85f, 0.65f, 0.1f));
    }
    // The marbles: unit spheres in their colours (the marble scales them to its radius).
    {
        struct Marble
        {
            const char* name;
            std::vector<uint8_t> picture;
        };
        const Marble marbles[] = {
            {"sphere_blue", Glossy(0.2f, 0.25f, 1.f)},  {"sphere_red", Glossy(1.f, 0.2f, 0.2f)},
            {"sphere_yellow", Glossy(1.f, 0.95f, 0.2f)}, {"sphere_bump", Dotted()},
            {"sphere_green", Glossy(0.1f, 0.9f, 0.15f)},
        };
        for (const Marble& marble : marbles)
        {
            XMesh sphere = MakeSphere(1.f, 24, 16);
            sphere.materials = {{1.f, 1.f, 1.f, 1.f, std::string(marble.name) + ".png"}};
            text(std::string("Resources/Meshes/Sphere/") + marble.name + ".x", sphere);
            file(std::string("Resources/Meshes/Sphere/") + marble.name + ".png", marble.picture);
        }
    }
    // The common box of bricks, pieces and bombs: an orange crate of one unit.
    {
        XMesh box = MakeBox(0.5f);
        box.materials = {{1.f, 1.f, 1.f, 1.f, "gorb.png"}};
        text("Resources/Meshes/gorb/gorb.x", box);
        file("Resources/Meshes/gorb/gorb.png", Crate(0.95f, 0.55f, 0.15f));
    }
    // The moving platform: a 4 x 1 slab (its outline) with yellow and black edges. Its crate is a
    // dark grey, so that strong coloured lights close in front of it shade it instead of washing
    // it out to their colour.
    {
        XMesh platform = WithMaterials({"platform.png", "platform_edge.png"});
        Box(platform, 1.9f, 0.45f, 1.5f, 0.f, 0.f, 0.f, 0);
        Box(platform, 0.1f, 0.5f, 1.5f, -1.9f, 0.f, 0.f, 1);
        Box(platform, 0.1f, 0.5f, 1.5f, 1.9f, 0.f, 0.f, 1);
        text("Resources/Levels/platforms/platform_02.x", platform);
        file("Resources/Levels/platforms/platform.png", Crate(0.2f, 0.2f, 0.23f));
        file("Resources/Levels/platforms/platform_edge.png", Stripes(1.f, 0.85f, 0.f, 0.08f, 0.08f, 0.08f));
    }
    // The tube: a grey back wall with rails (the body) and a pale blue glass front; the corner
    // pieces bend up to the right.
    {
        XMesh body = WithMaterials({"tube_body.png"});
        Box(body, 1.f, 0.1f, 1.f, 0.f, 0.9f, 0.f, 0);
        Box(body, 1.f, 0.1f, 1.f, 0.f, -0.9f, 0.f, 0);
        Box(body, 1.f, 1.f, 0.05f, 0.f, 0.f, 0.95f, 0);
        text("Resources/Levels/tube/tube1.x", body);
        XMesh front = WithMaterials({"tube_front.png"});
        Box(front, 1.f, 0.9f, 0.05f, 0.f, 0.f, -0.95f, 0);
        text("Resources/Levels/tube/tube2.x", front);

        XMesh cornerBody = WithMaterials({"tube_body.png"});
        Box(cornerBody, 1.f, 0.1f, 1.f, 0.f, -0.9f, 0.f, 0);
        Box(cornerBody, 0.1f, 1.f, 1.f, 0.9f, 0.f, 0.f, 0);
        Box(cornerBody, 1.f, 1.f, 0.05f, 0.f, 0.f, 0.95f, 0);
        text("Resources/Levels/tube/corner.x", cornerBody);
        XMesh cornerFront = WithMaterials({"tube_front.png"});
        Box(cornerFront, 0.9f, 0.9f, 0.05f, 0.f, 0.f, -0.95f, 0);
        text("Resources/Levels/tube/corner1.x", cornerFront);
        file("Resources/Levels/tube/tube_body.png", Crate(0.55f, 0.58f, 0.62f));
        file("Resources/Levels/tube/tube_front.png", Glossy(0.55f, 0.8f, 1.f));
    }
    // The wall enemy: a dark red block with a black eye; its gun a grey barrel along -x.
    {
        XMesh body = WithMaterials({"wall_body.png", "wall_eye.png"});
        Box(body, 1.f, 1.4f, 0.6f, 0.f, 0.f, 0.f, 0);
        Ball(body, 0.35f, 0.35f, 0.2f, 0.f, 0.6f, -0.6f, 1);
        text("Resources/Meshes/Enemy/wall_body.x", body);
        XMesh gun = WithMaterials({"wall_gun.png", "wall_muzzle.png"});
        Box(gun, 0.4f, 0.4f, 0.4f, 0.f, 0.f, 0.f, 0);
        Box(gun, 0.9f, 0.15f, 0.15f, -1.2f, 0.f, 0.f, 0);
        Box(gun, 0.1f, 0.2f, 0.2f, -2.1f, 0.f, 0.f, 1);
        text("Resources/Meshes/Enemy/wall_gun.x", gun);
        file("Resources/Meshes/Enemy/wall_body.png", Crate(0.6f, 0.08f, 0.08f));
        file("Resources/Meshes/Enemy/wall_eye.png", Flat(0.02f, 0.02f, 0.02f));
        file("Resources/Meshes/Enemy/wall_gun.png", Flat(0.4f, 0.42f, 0.45f));
        file("Resources/Meshes/Enemy/wall_muzzle.png", Flat(1.f, 0.5f, 0.1f));
    }
    // The spawned enemies: spiked balls, blue (ice), red (fire) and purple (darkness).
    {
        struct Enemy
        {
            const char* name;
            float r, g, b;
        };
        for (const Enemy& enemy : {Enemy{"ice_enemy", 0.3f, 0.55f, 1.f}, Enemy{"fire_enemy", 1.f, 0.3f, 0.05f},
                                   Enemy{"darkness_enemy", 0.45f, 0.05f, 0.55f}})
        {
            XMesh mesh = WithMaterials({"enemy_skin.png"});
            mesh.materials[0].texture = std::string(enemy.name) + ".png";
            Ball(mesh, 1.f, 1.f, 1.f, 0.f, 0.f, 0.f, 0);
            for (int k = 0; k < 6; ++k)
            {
                const float a = Pi * k / 3.f;
                Box(mesh, 0.18f, 0.18f, 0.18f, 1.05f * std::cos(a), 1.05f * std::sin(a), 0.f, 0);
            }
            text(std::string("Resources/Meshes/Enemy/") + enemy.name + ".x", mesh);
            file(std::string("Resources/Meshes/Enemy/") + enemy.name + ".png", Glossy(enemy.r, enemy.g, enemy.b));
        }
    }
    // The window: a pale blue pane 5 high across the path (its body is 0.1 x 5), deep into the
    // picture, in a white frame with a cross bar.
    {
        XMesh window = WithMaterials({"window_glass.png", "window_frame.png"});
        Box(window, 0.12f, 2.4f, 1.5f, 0.f, 0.f, 0.f, 0);
        Box(window, 0.16f, 0.1f, 1.6f, 0.f, 2.45f, 0.f, 1);
        Box(window, 0.16f, 0.1f, 1.6f, 0.f, -2.45f, 0.f, 1);
        Box(window, 0.16f, 2.5f, 0.1f, 0.f, 0.f, -1.55f, 1);
        Box(window, 0.16f, 0.08f, 1.6f, 0.f, 0.f, 0.f, 1);
        text("Resources/Levels/City/window.x", window);
        file("Resources/Levels/City/window_glass.png", Glossy(0.6f, 0.85f, 1.f));
        file("Resources/Levels/City/window_frame.png", Flat(0.95f, 0.95f, 0.95f));
    }
    // The instruction boards and their shape.
    {
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0)
            library = nullptr;
        bool ok = library != nullptr;
        for (const Board& board : kBoards)
            file(std::string("Resources/Textures/Brannok/") + board.file + ".png", BoardPicture(library, board, ok));
        file("Resources/Textures/Brannok/alpha.png", AlphaPicture());
        if (library)
            FT_Done_FreeType(library);
        failures += ok ? 0 : 1;
    }
    // Without a Vorbis encoder there are no sound files; the game plays nothing then.
    const int rate = 44100;
    WriteOggVorbis(root, "Resources/Sound/SoundEffects/laserhit.ogg", rate, LaserHit(rate));
    for (int variant = 0; variant < 4; ++variant)
        WriteOggVorbis(root, "Resources/Sound/SoundEffects/bombExplosion0" + std::to_string(variant + 1) + ".ogg",
                       rate, BombBlast(rate, variant));
    return failures;
}

} // namespace content
