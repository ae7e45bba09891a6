// The stand-ins of the levels outside the new game's road: the fire level's lava-stone backdrop
// floors, columns, the raised floor and its chains (zizizid), the fire level's track (an Ogg
// Vorbis stream under the name "bloodyTears.mp3": the sound decoder goes by the bytes, not the
// name) and the three rising chimes of the tutorial's form checklist. The mesh descriptions and
// the fire level's map are hand-written text under Resources/Levels/zizizid/.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "Tools/ContentGen/Content.h"

namespace content
{
namespace
{
const float kPi = 3.14159265358979f;

/// An axis-aligned box from (x0, y0, z0) to (x1, y1, z1) in material m; its texture repeats once
/// every `tile` units along the box's longest side.
void AddBox(XMesh& mesh, float x0, float y0, float z0, float x1, float y1, float z1, uint32_t m, float tile)
{
    XMesh box = MakeBox(1.f);
    const uint32_t base = static_cast<uint32_t>(mesh.positions.size() / 3);
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, cz = (z0 + z1) / 2;
    const float hx = (x1 - x0) / 2, hy = (y1 - y0) / 2, hz = (z1 - z0) / 2;
    const float repeat = std::max(1.f, std::max(hx, std::max(hy, hz)) * 2 / tile);
    for (size_t i = 0; i < box.positions.size(); i += 3)
    {
        mesh.positions.push_back(cx + box.positions[i] * hx);
        mesh.positions.push_back(cy + box.positions[i + 1] * hy);
        mesh.positions.push_back(cz + box.positions[i + 2] * hz);
    }
    mesh.normals.insert(mesh.normals.end(), box.normals.begin(), box.normals.end());
    for (size_t i = 0; i < box.uvs.size(); i += 2)
    {
        mesh.uvs.push_back(box.uvs[i] * repeat);
        mesh.uvs.push_back(box.uvs[i + 1]);
    }
    for (uint32_t f : box.faces)
        mesh.faces.push_back(base + f);
    for (size_t i = 0; i < box.faceMaterials.size(); ++i)
        mesh.faceMaterials.push_back(m);
}

/// Cracked dark stone with glowing orange veins (or plain iron for the chains).
std::vector<uint8_t> Stone(int size, uint32_t seed, bool veins, uint8_t r, uint8_t g, uint8_t b)
{
    Noise noise(seed);
    std::vector<uint8_t> bgra(size_t(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float grain = 0.75f + 0.25f * noise.Unit();
            const float vein = std::fabs(std::sin(x * 0.21f + 3.f * std::sin(y * 0.13f)));
            const bool glow = veins && vein < 0.08f;
            uint8_t* p = &bgra[(size_t(y) * size + x) * 4];
            p[0] = glow ? 20 : static_cast<uint8_t>(b * grain);
            p[1] = glow ? 120 : static_cast<uint8_t>(g * grain);
            p[2] = glow ? 255 : static_cast<uint8_t>(r * grain);
            p[3] = 255;
        }
    return bgra;
}

XMesh Textured(const char* texture)
{
    XMesh mesh;
    mesh.materials.push_back({1.f, 1.f, 1.f, 1.f, texture});
    return mesh;
}

/// A driving minor-key chase: bass in eighths, a climbing arpeggio and a kick on every beat;
/// 40 s, faded in and out.
std::vector<float> FireTrack(int rate)
{
    const float seconds = 40.f, bpm = 150.f;
    const int roots[4] = {45, 41, 43, 40}; // A, F, G, E
    std::vector<float> out(static_cast<size_t>(seconds * rate));
    auto hz = [](float note) { return 440.f * std::pow(2.f, (note - 69.f) / 12.f); };
    for (size_t i = 0; i < out.size(); ++i)
    {
        const float t = static_cast<float>(i) / rate;
        const float beats = t * bpm / 60.f;
        const int bar = static_cast<int>(beats / 4.f) % 4;
        const float inBeat = beats - std::floor(beats);
        const float eighth = beats * 2.f - std::floor(beats * 2.f);
        const int step = static_cast<int>(beats * 4.f) % 8;
        const int chord[3] = {0, 3, 7};
        const float root = static_cast<float>(roots[bar]);
        const float bass = 0.3f * (std::fmod(t * hz(root), 1.f) * 2.f - 1.f) * std::exp(-4.f * eighth);
        const float arpNote = root + 24.f + chord[step % 3] + (step >= 6 ? 12.f : 0.f);
        const float arp = 0.18f * std::sin(2 * kPi * hz(arpNote) * t) *
                          std::exp(-6.f * (beats * 4.f - std::floor(beats * 4.f)));
        const float kick = 0.4f * std::sin(2 * kPi * (45.f + 90.f * std::exp(-20.f * inBeat)) * inBeat) *
                           std::exp(-8.f * inBeat);
        const float fade = std::min(1.f, std::min(t, seconds - t));
        out[i] = std::max(-1.f, std::min(1.f, (bass + arp + kick) * fade));
    }
    return out;
}

/// A short bell chime rising with `step` (1 to 3).
std::vector<float> Chime(int rate, int step)
{
    const float base = 660.f * std::pow(2.f, (step - 1) * 4.f / 12.f);
    std::vector<float> out(static_cast<size_t>(0.45f * rate));
    for (size_t i = 0; i < out.size(); ++i)
    {
        const float t = static_cast<float>(i) / rate;
        const float env = std::exp(-7.f * t) * std::min(1.f, t * 200.f);
        out[i] = 0.5f * env * (std::sin(2 * kPi * base * t) + 0.4f * std::sin(2 * kPi * base * 2.01f * t));
    }
    return out;
}
} // namespace

int GenerateMoreLevels(const std::string& root)
{
    int failures = 0;
    auto put = [&](const std::string& path, const std::vector<uint8_t>& bytes) {
        failures += WriteFile(root, path, bytes) ? 0 : 1;
    };
    auto mesh = [&](const std::string& path, const XMesh& m) {
        failures += WriteText(root, path, EncodeXFile(m)) ? 0 : 1;
    };
    const std::string dir = "Resources/Levels/zizizid/";
    put(dir + "lava_stone.png", EncodePng(64, 64, Stone(64, 71, true, 90, 40, 30)));
    put(dir + "column_stone.png", EncodePng(64, 64, Stone(64, 72, false, 110, 70, 50)));
    put(dir + "chain_iron.png", EncodePng(16, 16, Stone(16, 73, false, 70, 70, 80)));

    // The backdrop floor: a slab as long as the level, its top at the mesh's origin.
    {
        XMesh m = Textured("lava_stone.png");
        AddBox(m, -2500.f, -6.f, -150.f, 2500.f, 0.f, 150.f, 0, 60.f);
        mesh(dir + "floor.x", m);
    }
    // A column 200 high (the level scales it by half) with a wider foot and head.
    {
        XMesh m = Textured("column_stone.png");
        AddBox(m, -12.f, 0.f, -12.f, 12.f, 12.f, 12.f, 0, 24.f);
        AddBox(m, -8.f, 12.f, -8.f, 8.f, 188.f, 8.f, 0, 40.f);
        AddBox(m, -12.f, 188.f, -12.f, 12.f, 200.f, 12.f, 0, 24.f);
        mesh(dir + "column.x", m);
    }
    // The raised floor: 2000 long, so that standing at x -300 it spans -1300 to 700 as the
    // levels' bodies for it do and carries the walls they put at y 64.2; its walking surface 1.2
    // above the origin (the bodies span 58.4 or 58.7 to 61.2 when it stands at y 60), with a rim
    // along the front.
    {
        XMesh m = Textured("lava_stone.png");
        AddBox(m, -1000.f, -1.3f, -8.f, 1000.f, 1.2f, 8.f, 0, 20.f);
        AddBox(m, -1000.f, -3.f, 7.f, 1000.f, -1.3f, 8.f, 0, 20.f);
        mesh(dir + "floor_2.x", m);
    }
    // A chain from the ground up to the raised floor: links 2 high, every other one turned.
    {
        XMesh m = Textured("chain_iron.png");
        for (int k = 0; k < 30; ++k)
        {
            const float y = 2.f * static_cast<float>(k);
            if (k % 2 == 0)
                AddBox(m, -0.6f, y, -0.15f, 0.6f, y + 1.8f, 0.15f, 0, 2.f);
            else
                AddBox(m, -0.15f, y, -0.6f, 0.15f, y + 1.8f, 0.6f, 0, 2.f);
        }
        mesh(dir + "floor_2_chains.x", m);
    }

    // The tutorial checklist's chimes.
    for (int step = 1; step <= 3; ++step)
        if (!WriteOggVorbis(root, "Resources/Sound/SoundEffects/morphed" + std::to_string(step) + ".ogg", 44100,
                            Chime(44100, step)))
            ++failures;

    // The fire level's track; encoding takes a while, so it is only made again when this version
    // changes. Without a Vorbis encoder the level plays on silently.
    const std::string version = "fire track 1\n";
    const std::string stamp = "Resources/Sound/Music/.fire-track";
    const std::string track = "Resources/Sound/Music/bloodyTears.mp3";
    std::ifstream in(root + "/" + stamp);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text != version || !std::ifstream(root + "/" + track).good())
        if (WriteOggVorbis(root, track, 44100, FireTrack(44100)))
            WriteText(root, stamp, version);
    return failures;
}

} // namespace content
