// The player's stand-ins: the tank-ball and blast-orb looks, the two guns, the laser and the
// explosion sounds.
#include <cmath>

#include "Tools/ContentGen/Content.h"

namespace content
{

namespace
{

/// Appends part, scaled by (sx, sy, sz) and moved to (cx, cy, cz), with every face in material.
void Append(XMesh& into, const XMesh& part, float sx, float sy, float sz, float cx, float cy, float cz,
            uint32_t material)
{
    const uint32_t base = static_cast<uint32_t>(into.positions.size() / 3);
    const float scale[3] = {sx, sy, sz}, centre[3] = {cx, cy, cz};
    for (size_t i = 0; i < part.positions.size(); ++i)
        into.positions.push_back(part.positions[i] * scale[i % 3] + centre[i % 3]);
    into.normals.insert(into.normals.end(), part.normals.begin(), part.normals.end());
    into.uvs.insert(into.uvs.end(), part.uvs.begin(), part.uvs.end());
    for (uint32_t index : part.faces)
        into.faces.push_back(base + index);
    into.faceMaterials.insert(into.faceMaterials.end(), part.faces.size() / 3, material);
}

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

/// Brushed grey metal with a red band round the middle (v 0.44 to 0.56) and dark seams.
void TankMetal(float u, float v, float* rgb)
{
    const float brush = 0.06f * std::sin(v * 180.f) + 0.04f * std::sin(u * 97.f);
    const bool band = v > 0.44f && v < 0.56f;
    const bool seam = std::fmod(u * 8.f, 1.f) < 0.06f;
    if (band)
    {
        rgb[0] = 0.8f + brush;
        rgb[1] = 0.1f;
        rgb[2] = 0.06f;
    }
    else
        rgb[0] = rgb[1] = rgb[2] = (seam ? 0.25f : 0.55f) + brush;
}

/// The orb's blue with white meridian stripes and a bright equator.
void OrbSkin(float u, float v, float* rgb)
{
    const bool stripe = std::fmod(u * 4.f, 1.f) < 0.1f;
    const bool equator = std::fabs(v - 0.5f) < 0.03f;
    if (stripe || equator)
    {
        rgb[0] = 0.9f;
        rgb[1] = 0.95f;
        rgb[2] = 1.f;
    }
    else
    {
        rgb[0] = 0.1f + 0.1f * v;
        rgb[1] = 0.3f + 0.2f * v;
        rgb[2] = 1.f;
    }
}

void Flat(float r, float g, float b, float* rgb)
{
    rgb[0] = r;
    rgb[1] = g;
    rgb[2] = b;
}

/// The tank ball: a grey metal sphere with a red band round its middle and red bolts.
XMesh MakeTankBall()
{
    const int slices = 24, stacks = 16;
    XMesh mesh = MakeSphere(1.f, slices, stacks);
    mesh.materials = {{1.f, 1.f, 1.f, 1.f, "ohMetal.png"}, {0.8f, 0.08f, 0.05f, 1.f, "ohMetalBolt.png"}};
    for (size_t f = 0; f < mesh.faceMaterials.size(); ++f)
    {
        const int stack = static_cast<int>(f / 2) / slices;
        mesh.faceMaterials[f] = (stack == 7 || stack == 8) ? 1 : 0;
    }
    const XMesh bolt = MakeBox(0.5f);
    for (int i = 0; i < 4; ++i)
    {
        const float a = 3.14159265f * 0.5f * i;
        Append(mesh, bolt, 0.22f, 0.22f, 0.22f, 1.f * std::cos(a), 1.f * std::sin(a), 0.f, 1);
    }
    return mesh;
}

/// The blast orb: a blue sphere with white stripes from pole to pole and a ring of studs.
XMesh MakeBlastOrb()
{
    const int slices = 24, stacks = 16;
    XMesh mesh = MakeSphere(1.f, slices, stacks);
    mesh.materials = {{1.f, 1.f, 1.f, 1.f, "GunMode.png"}, {0.9f, 0.95f, 1.f, 1.f, "GunModeStud.png"}};
    for (size_t f = 0; f < mesh.faceMaterials.size(); ++f)
    {
        const int slice = static_cast<int>(f / 2) % slices;
        mesh.faceMaterials[f] = (slice % 6 == 0) ? 1 : 0;
    }
    const XMesh stud = MakeBox(0.5f);
    for (int i = 0; i < 8; ++i)
    {
        const float a = 3.14159265f * 0.25f * i;
        Append(mesh, stud, 0.18f, 0.18f, 0.18f, 1.05f * std::cos(a), 1.05f * std::sin(a), 0.f, 1);
    }
    return mesh;
}

/// A gun: a grip at the ball's edge and barrels pointing along +y.
XMesh MakeGuns(bool twin)
{
    XMesh mesh;
    mesh.materials = {{1.f, 1.f, 1.f, 1.f, "gunMetal.png"}, {1.f, 0.75f, 0.1f, 1.f, "gunMuzzle.png"}};
    const XMesh box = MakeBox(0.5f);
    if (twin)
    {
        for (float x : {-0.55f, 0.55f})
        {
            Append(mesh, box, 0.3f, 0.5f, 0.3f, x, 0.9f, 0.f, 0);   // grip
            Append(mesh, box, 0.16f, 1.2f, 0.16f, x, 1.6f, 0.f, 0); // barrel
            Append(mesh, box, 0.22f, 0.14f, 0.22f, x, 2.2f, 0.f, 1); // muzzle
        }
    }
    else
    {
        Append(mesh, box, 0.5f, 0.4f, 0.5f, 0.f, 1.f, 0.f, 0);
        Append(mesh, box, 0.26f, 1.4f, 0.26f, 0.f, 1.8f, 0.f, 0);
        Append(mesh, box, 0.34f, 0.16f, 0.34f, 0.f, 2.5f, 0.f, 1);
    }
    return mesh;
}

/// A laser zap: a falling sweep from 1800 to 300 Hz with a quick decay, a quarter second.
std::vector<float> MakeLaser(int rate)
{
    const int count = rate / 4;
    std::vector<float> samples(count);
    double phase = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const double t = static_cast<double>(i) / count;
        const double frequency = 1800.0 - 1500.0 * t;
        phase += 2.0 * 3.14159265358979 * frequency / rate;
        const double square = std::sin(phase) > 0.0 ? 1.0 : -1.0;
        samples[i] = static_cast<float>(0.45 * std::exp(-4.0 * t) * (0.6 * std::sin(phase) + 0.4 * square));
    }
    return samples;
}

/// An explosion: low-passed noise with a deep thump, decaying over 0.8 s.
std::vector<float> MakeExplosion(int rate)
{
    const int count = rate * 8 / 10;
    std::vector<float> samples(count);
    Noise noise(1234u);
    double low = 0.0;
    for (int i = 0; i < count; ++i)
    {
        const double t = static_cast<double>(i) / rate;
        low += 0.08 * ((noise.Unit() * 2.0 - 1.0) - low);
        const double thump = std::sin(2.0 * 3.14159265358979 * (60.0 - 30.0 * t) * t);
        samples[i] = static_cast<float>(std::exp(-5.0 * t) * (1.6 * low + 0.5 * thump));
    }
    return samples;
}

} // namespace

int GeneratePlayerContent(const std::string& root)
{
    int failures = 0;
    const std::string meshes = "Resources/Meshes/Player/";
    failures += WriteText(root, meshes + "ohMetal.x", EncodeXFile(MakeTankBall())) ? 0 : 1;
    failures += WriteText(root, meshes + "GunMode.x", EncodeXFile(MakeBlastOrb())) ? 0 : 1;
    failures += WriteText(root, meshes + "guns.x", EncodeXFile(MakeGuns(true))) ? 0 : 1;
    failures += WriteText(root, meshes + "guns2.x", EncodeXFile(MakeGuns(false))) ? 0 : 1;
    failures += WriteFile(root, meshes + "ohMetal.png", EncodePng(64, 64, Paint(TankMetal))) ? 0 : 1;
    failures += WriteFile(root, meshes + "ohMetalBolt.png",
                          EncodePng(64, 64, Paint([](float, float, float* c) { Flat(0.85f, 0.1f, 0.05f, c); }))) ? 0 : 1;
    failures += WriteFile(root, meshes + "GunMode.png", EncodePng(64, 64, Paint(OrbSkin))) ? 0 : 1;
    failures += WriteFile(root, meshes + "GunModeStud.png",
                          EncodePng(64, 64, Paint([](float, float, float* c) { Flat(0.95f, 0.95f, 1.f, c); }))) ? 0 : 1;
    failures += WriteFile(root, meshes + "gunMetal.png", EncodePng(64, 64, Paint([](float u, float v, float* c) {
                              Flat(0.22f + 0.1f * std::sin(v * 40.f), 0.22f, 0.25f + 0.05f * u, c);
                          }))) ? 0 : 1;
    failures += WriteFile(root, meshes + "gunMuzzle.png",
                          EncodePng(64, 64, Paint([](float, float, float* c) { Flat(1.f, 0.75f, 0.1f, c); }))) ? 0 : 1;
    // Without a Vorbis encoder there are no sound files; the game plays nothing then.
    const int rate = 44100;
    WriteOggVorbis(root, "Resources/Sound/SoundEffects/Laser.ogg", rate, MakeLaser(rate));
    WriteOggVorbis(root, "Resources/Sound/SoundEffects/explosion.ogg", rate, MakeExplosion(rate));
    return failures;
}

} // namespace content
