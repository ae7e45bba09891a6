// Stand-in content of the road of a new game: the intro corridor, the Darkness level, the city
// finale and the credits. Meshes (text .x with their own textures, so ground, ruins, pyramids,
// steps, buildings, light posts and the boss platform each look like what they are), the night
// sky cube, the controls card, the credit pictures (lettered with a small built-in pixel font),
// the three music tracks and the two level save files that place each level's steps, pick-ups,
// enemies and triggers. Everything is computed, so the files come out the same on every run.
//
// The mesh descriptions, the map with its Lua data scripts, the palette list and the outlines
// are hand-written text under Resources/ and EditorFiles/.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Tools/ContentGen/Content.h"

namespace content
{
namespace
{

const float kPi = 3.14159265358979f;

// ---------------------------------------------------------------------------------------------
// Pictures

struct Image
{
    int w = 0, h = 0;
    std::vector<uint8_t> px; // BGRA

    Image(int width, int height, uint32_t argb = 0xFF000000) : w(width), h(height), px(size_t(width) * height * 4)
    {
        Fill(0, 0, w, h, argb);
    }
    void Set(int x, int y, uint32_t argb)
    {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        uint8_t* p = &px[(size_t(y) * w + x) * 4];
        p[0] = uint8_t(argb);
        p[1] = uint8_t(argb >> 8);
        p[2] = uint8_t(argb >> 16);
        p[3] = uint8_t(argb >> 24);
    }
    void Fill(int x0, int y0, int width, int height, uint32_t argb)
    {
        for (int y = y0; y < y0 + height; ++y)
            for (int x = x0; x < x0 + width; ++x)
                Set(x, y, argb);
    }
    void Frame(int x0, int y0, int width, int height, int t, uint32_t argb)
    {
        Fill(x0, y0, width, t, argb);
        Fill(x0, y0 + height - t, width, t, argb);
        Fill(x0, y0, t, height, argb);
        Fill(x0 + width - t, y0, t, height, argb);
    }
    std::vector<uint8_t> Png() const { return EncodePng(w, h, px); }
};

uint32_t Argb(int a, int r, int g, int b)
{
    auto c = [](int v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
    return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

uint32_t Shade(uint32_t argb, float f)
{
    return Argb(int(argb >> 24), int(((argb >> 16) & 255) * f), int(((argb >> 8) & 255) * f), int((argb & 255) * f));
}

// A 5 x 7 pixel font: seven rows of five bits per character, the top row first.
struct Glyph
{
    char c;
    uint8_t rows[7];
};
const Glyph kGlyphs[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}}, {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}}, {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}},
    {'&', {0x0C, 0x12, 0x14, 0x08, 0x15, 0x12, 0x0D}}, {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}},
    {'\'', {0x04, 0x04, 0x08, 0x00, 0x00, 0x00, 0x00}},
};

int TextWidth(const std::string& text, int scale) { return int(text.size()) * 6 * scale - scale; }

/// Writes text with its top-left corner at (x, y), each font pixel scale x scale, with a shadow.
void Text(Image& image, int x, int y, const std::string& text, int scale, uint32_t argb)
{
    for (int pass = 0; pass < 2; ++pass)
    {
        const int off = pass == 0 ? std::max(1, scale / 3) : 0;
        const uint32_t colour = pass == 0 ? 0xC0000000 : argb;
        int cx = x + off;
        for (char ch : text)
        {
            for (const Glyph& g : kGlyphs)
                if (g.c == ch)
                    for (int r = 0; r < 7; ++r)
                        for (int b = 0; b < 5; ++b)
                            if (g.rows[r] & (0x10 >> b))
                                image.Fill(cx + b * scale, y + off + r * scale, scale, scale, colour);
            cx += 6 * scale;
        }
    }
}

void CentredText(Image& image, int y, const std::string& text, int scale, uint32_t argb)
{
    Text(image, (image.w - TextWidth(text, scale)) / 2, y, text, scale, argb);
}

/// A surface texture: base colour with noise, optional grid lines (cell size, line colour).
Image Surface(int size, uint32_t base, uint32_t seed, float noise, int cell, uint32_t line, int lineWidth = 1)
{
    Image image(size, size, base);
    Noise n(seed);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float f = 1.f - noise + 2.f * noise * n.Unit();
            uint32_t c = Shade(base, f);
            if (cell > 0 && ((x % cell) < lineWidth || (y % cell) < lineWidth))
                c = line;
            image.Set(x, y, c);
        }
    return image;
}

// ---------------------------------------------------------------------------------------------
// Meshes

/// Builds an .x mesh from quads and triangles. Every face is written with both windings, so the
/// props show whichever way the renderer culls.
struct MeshBuilder
{
    XMesh mesh;

    int Material(const std::string& texture)
    {
        mesh.materials.push_back({1.f, 1.f, 1.f, 1.f, texture});
        return int(mesh.materials.size()) - 1;
    }
    uint32_t Vertex(const float p[3], const float n[3], float u, float v)
    {
        for (int k = 0; k < 3; ++k)
        {
            mesh.positions.push_back(p[k]);
            mesh.normals.push_back(n[k]);
        }
        mesh.uvs.push_back(u);
        mesh.uvs.push_back(v);
        return uint32_t(mesh.positions.size() / 3 - 1);
    }
    void Face(uint32_t a, uint32_t b, uint32_t c, int material)
    {
        mesh.faces.insert(mesh.faces.end(), {a, b, c, a, c, b});
        mesh.faceMaterials.insert(mesh.faceMaterials.end(), {uint32_t(material), uint32_t(material)});
    }
    /// A point inside the solid being built (Box, Pyramid, Prism), or null. The faces are drawn
    /// from both sides; their normals are what the lights go by, so each is turned to point away
    /// from this point, whatever order the corners came in.
    const float* inside = nullptr;
    void FaceOutward(float n[3], const float centre[3]) const
    {
        if (!inside)
            return;
        float out = 0;
        for (int k = 0; k < 3; ++k)
            out += n[k] * (centre[k] - inside[k]);
        if (out < 0)
            for (int k = 0; k < 3; ++k)
                n[k] = -n[k];
    }
    /// Corners in order around the quad; texture coordinates span (0, 0) to (su, sv).
    void Quad(const float a[3], const float b[3], const float c[3], const float d[3], int material, float su = 1,
              float sv = 1)
    {
        float e1[3], e2[3], n[3];
        for (int k = 0; k < 3; ++k)
        {
            e1[k] = b[k] - a[k];
            e2[k] = d[k] - a[k];
        }
        n[0] = e1[1] * e2[2] - e1[2] * e2[1];
        n[1] = e1[2] * e2[0] - e1[0] * e2[2];
        n[2] = e1[0] * e2[1] - e1[1] * e2[0];
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (float& v : n)
            v = len > 0 ? v / len : 0;
        const float centre[3] = {(a[0] + c[0]) / 2, (a[1] + c[1]) / 2, (a[2] + c[2]) / 2};
        FaceOutward(n, centre);
        const uint32_t i0 = Vertex(a, n, 0, sv), i1 = Vertex(b, n, su, sv), i2 = Vertex(c, n, su, 0),
                       i3 = Vertex(d, n, 0, 0);
        Face(i0, i1, i2, material);
        Face(i0, i2, i3, material);
    }
    void Triangle(const float a[3], const float b[3], const float c[3], int material, float su = 1, float sv = 1)
    {
        float e1[3], e2[3], n[3];
        for (int k = 0; k < 3; ++k)
        {
            e1[k] = b[k] - a[k];
            e2[k] = c[k] - a[k];
        }
        n[0] = e1[1] * e2[2] - e1[2] * e2[1];
        n[1] = e1[2] * e2[0] - e1[0] * e2[2];
        n[2] = e1[0] * e2[1] - e1[1] * e2[0];
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (float& v : n)
            v = len > 0 ? v / len : 0;
        const float centre[3] = {(a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3, (a[2] + b[2] + c[2]) / 3};
        FaceOutward(n, centre);
        Face(Vertex(a, n, 0, sv), Vertex(b, n, su, sv), Vertex(c, n, su * 0.5f, 0), material);
    }
    /// An axis-aligned box from (x0, y0, z0) to (x1, y1, z1); uv density: repeats per unit.
    void Box(float x0, float y0, float z0, float x1, float y1, float z1, int material, float density = 0)
    {
        auto s = [&](float a, float b) { return density > 0 ? std::max(1.f, std::round((b - a) * density)) : 1.f; };
        const float p[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                               {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
        const float mid[3] = {(x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2};
        inside = mid;
        Quad(p[0], p[1], p[2], p[3], material, s(x0, x1), s(y0, y1)); // front (-z)
        Quad(p[5], p[4], p[7], p[6], material, s(x0, x1), s(y0, y1)); // back (+z)
        Quad(p[4], p[0], p[3], p[7], material, s(z0, z1), s(y0, y1)); // left
        Quad(p[1], p[5], p[6], p[2], material, s(z0, z1), s(y0, y1)); // right
        Quad(p[3], p[2], p[6], p[7], material, s(x0, x1), s(z0, z1)); // top
        Quad(p[4], p[5], p[1], p[0], material, s(x0, x1), s(z0, z1)); // bottom
        inside = nullptr;
    }
    /// A pyramid with a square base of half size h at height y0 and its apex at y1.
    void Pyramid(float cx, float cz, float h, float y0, float y1, int material, float top = 0)
    {
        const float b[4][3] = {{cx - h, y0, cz - h}, {cx + h, y0, cz - h}, {cx + h, y0, cz + h}, {cx - h, y0, cz + h}};
        const float mid[3] = {cx, (y0 + y1) / 2, cz};
        inside = mid;
        if (top <= 0)
        {
            const float apex[3] = {cx, y1, cz};
            for (int i = 0; i < 4; ++i)
                Triangle(b[i], b[(i + 1) % 4], apex, material, 2, 2);
        }
        else
        {
            const float t[4][3] = {{cx - top, y1, cz - top}, {cx + top, y1, cz - top}, {cx + top, y1, cz + top},
                                   {cx - top, y1, cz + top}};
            for (int i = 0; i < 4; ++i)
                Quad(b[i], b[(i + 1) % 4], t[(i + 1) % 4], t[i], material, 2, 2);
            Quad(t[0], t[1], t[2], t[3], material);
        }
        Quad(b[3], b[2], b[1], b[0], material);
        inside = nullptr;
    }
    /// The outline (x, y pairs, counter-clockwise) extruded from z0 to z1.
    void Prism(const std::vector<float>& outline, float z0, float z1, int material, float density)
    {
        const size_t n = outline.size() / 2;
        float mid[3] = {0, 0, (z0 + z1) / 2};
        for (size_t i = 0; i < n; ++i)
        {
            mid[0] += outline[i * 2] / float(n);
            mid[1] += outline[i * 2 + 1] / float(n);
        }
        inside = mid;
        for (size_t i = 0; i < n; ++i)
        {
            const float* p = &outline[i * 2];
            const float* q = &outline[((i + 1) % n) * 2];
            const float a[3] = {p[0], p[1], z0}, b[3] = {q[0], q[1], z0}, c[3] = {q[0], q[1], z1},
                        d[3] = {p[0], p[1], z1};
            const float len = std::hypot(q[0] - p[0], q[1] - p[1]);
            Quad(a, b, c, d, material, std::max(1.f, std::round(len * density)), 2);
        }
        // Caps as fans from the first point.
        for (float z : {z0, z1})
            for (size_t i = 1; i + 1 < n; ++i)
            {
                const float a[3] = {outline[0], outline[1], z};
                const float b[3] = {outline[i * 2], outline[i * 2 + 1], z};
                const float c[3] = {outline[i * 2 + 2], outline[i * 2 + 3], z};
                Triangle(a, b, c, material, 8, 8);
            }
        inside = nullptr;
    }
};

// ---------------------------------------------------------------------------------------------
// Music: a small synthesiser (bass, arpeggio, pad and a beat) over a chord progression.

struct Song
{
    float seconds;
    float bpm;
    std::vector<std::vector<int>> chords; ///< MIDI notes per bar, the root first
    float brightness;                     ///< share of the arpeggio in the mix
    uint32_t seed;
};

float Midi(int note) { return 440.f * std::pow(2.f, (note - 69) / 12.f); }

std::vector<float> Render(const Song& song, int rate)
{
    const size_t total = size_t(song.seconds * rate);
    std::vector<float> out(total);
    const float beat = 60.f / song.bpm;
    const float bar = beat * 4;
    Noise noise(song.seed);
    float phaseBass = 0, phaseArp = 0, phasePad[3] = {0, 0, 0};
    for (size_t i = 0; i < total; ++i)
    {
        const float t = float(i) / rate;
        const int barIndex = int(t / bar);
        const std::vector<int>& chord = song.chords[size_t(barIndex) % song.chords.size()];
        const float inBeat = std::fmod(t, beat) / beat;
        const int beatIndex = int(t / beat);
        // Bass: the root on every beat, plucked.
        phaseBass += Midi(chord[0] - 24) / rate;
        const float bass = 0.30f * std::sin(2 * kPi * phaseBass) * std::exp(-3.f * inBeat);
        // Arpeggio: eighth notes through the chord.
        const float eighth = beat / 2;
        const int step = int(t / eighth);
        const float inEighth = std::fmod(t, eighth) / eighth;
        const int note = chord[size_t(step) % chord.size()] + 12 * ((step / int(chord.size())) % 2);
        phaseArp += Midi(note) / rate;
        const float saw = 2.f * (phaseArp - std::floor(phaseArp)) - 1.f;
        const float arp = song.brightness * 0.18f * (0.6f * std::sin(2 * kPi * phaseArp) + 0.4f * saw) *
                          std::exp(-4.f * inEighth);
        // Pad: the whole chord held softly.
        float pad = 0;
        for (int k = 0; k < 3 && k < int(chord.size()); ++k)
        {
            phasePad[k] += Midi(chord[size_t(k)]) / rate;
            pad += 0.05f * std::sin(2 * kPi * phasePad[k]);
        }
        // Beat: a kick on 1 and 3, a noise snare on 2 and 4, hats on the off-beats.
        float drum = 0;
        const float kickEnv = std::exp(-12.f * inBeat);
        if (beatIndex % 2 == 0)
            drum += 0.35f * std::sin(2 * kPi * (50.f + 80.f * kickEnv) * inBeat * beat) * kickEnv;
        const float white = noise.Unit() * 2.f - 1.f;
        if (beatIndex % 2 == 1)
            drum += 0.15f * white * std::exp(-18.f * inBeat);
        if (inEighth < 0.15f && step % 2 == 1)
            drum += 0.05f * white;
        // Fade in over the first second and out over the last.
        const float fade = std::min(1.f, std::min(t, song.seconds - t));
        out[i] = std::max(-1.f, std::min(1.f, (bass + arp + pad + drum) * fade));
    }
    return out;
}

int WriteMusic(const std::string& root)
{
    // Encoding takes a while: the tracks are only made again when this version changes.
    const std::string version = "road music 1\n";
    const char* stamp = "Resources/Sound/Music/.road-music";
    const char* names[] = {"Resources/Sound/Music/Perfect.ogg", "Resources/Sound/Music/CastleLoop.ogg",
                           "Resources/Sound/Music/SomethingDifferent.ogg"};
    bool current = true;
    {
        std::ifstream in(root + "/" + stamp);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        current = text == version;
        for (const char* name : names)
            current = current && std::ifstream(root + "/" + name).good();
    }
    if (current)
        return 0;
    // Perfect and SomethingDifferent loop from 26.48 s to 132.418 s, so they run past 132.5 s.
    const Song songs[] = {
        {134.f, 112.f, {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}}, 1.0f, 11},
        {40.f, 90.f, {{50, 53, 57}, {46, 50, 53}, {48, 52, 55}, {45, 49, 52}}, 0.7f, 12},
        {134.f, 128.f, {{52, 55, 59}, {48, 52, 55}, {50, 54, 57}, {47, 50, 54}}, 1.2f, 13},
    };
    int failures = 0;
    const int rate = 44100;
    for (int i = 0; i < 3; ++i)
    {
        // Without a Vorbis encoder there is no music: the game plays on silently.
        if (!WriteOggVorbis(root, names[i], rate, Render(songs[i], rate)))
            ++failures;
    }
    // The stamp only follows a complete set, so a missing encoder is retried on the next build
    // without failing this one.
    if (!failures)
        WriteText(root, stamp, version);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Level save files: one line per placed object, as the level editor writes them.

struct Record
{
    float pos[3] = {0, 0, 0};
    float scale[3] = {1, 1, 1};
    float rot[3] = {0, 0, 0};
    int rect[4] = {0, 0, 0, 0};
    float extraOne[3] = {0, 0, 0};
    float extraTwo[3] = {0, 0, 0};
    float val = 0;
    int typeToPlace = -1;
    int type = 0;
    unsigned id = 0;
    int rePlace = 0;
};

std::string FormatRecords(const std::vector<Record>& records)
{
    if (records.empty())
        return std::string();
    std::string out = "LEDSAVE\n";
    char line[1024];
    for (const Record& r : records)
    {
        std::snprintf(line, sizeof(line),
                      "<Pos%f,%f,%f,Scale%f,%f,%f,Rot%f,%f,%f,RECT%d,%d,%d,%d,ExtraOne%f,%f,%f,ExtraTwo%f,%f,%f,"
                      "Val%f,TypeToPlace%d,Type%d,ID%u,rePlace%d><Lines0>\n",
                      r.pos[0], r.pos[1], r.pos[2], r.scale[0], r.scale[1], r.scale[2], r.rot[0], r.rot[1], r.rot[2],
                      r.rect[3], r.rect[0], r.rect[2], r.rect[1], r.extraOne[0], r.extraOne[1], r.extraOne[2],
                      r.extraTwo[0], r.extraTwo[1], r.extraTwo[2], r.val, r.typeToPlace, r.type, r.id, r.rePlace);
        out += line;
    }
    return out;
}

// Kinds and variants of the records used here.
enum
{
    KindPickable = 0,
    KindLight = 2,
    KindTrigger = 4,
    KindStatic = 6,
    KindEnemy = 10,
};
// Palette entries of EditorFiles\StaticObjects.tup.
enum
{
    PaletteBlock = 0,
    PaletteDarknessGround = 1, ///< the ground's slabs (flush with the level's own ground box)
    PaletteStreet = 2,         ///< the same for the city's street
};

struct Level
{
    std::vector<Record> records;

    Record& Add(int kind, int type, float x, float y, float z = 0)
    {
        Record r;
        r.typeToPlace = kind;
        r.type = type;
        r.pos[0] = x;
        r.pos[1] = y;
        r.pos[2] = z;
        r.id = unsigned(records.size());
        records.push_back(r);
        return records.back();
    }
    /// A static block whose top face is the segment from (x0, top) to (x1, top): a box of the
    /// given thickness below it.
    void Block(float x0, float x1, float top, float thickness)
    {
        Record& r = Add(KindStatic, PaletteBlock, (x0 + x1) * 0.5f, top - thickness * 0.5f);
        r.scale[0] = (x1 - x0) * 0.5f;
        r.scale[1] = thickness * 0.5f;
        r.scale[2] = 4;
    }
    /// A ramp whose top face runs from (x0, y0) to (x1, y1): a thin box turned about z.
    void Ramp(float x0, float y0, float x1, float y1, float thickness)
    {
        const float dx = x1 - x0, dy = y1 - y0;
        const float length = std::sqrt(dx * dx + dy * dy);
        const float angle = std::atan2(dy, dx);
        // The centre lies half the thickness below the middle of the top face.
        const float nx = -dy / length, ny = dx / length;
        Record& r = Add(KindStatic, PaletteBlock, (x0 + x1) * 0.5f - nx * thickness * 0.5f,
                        (y0 + y1) * 0.5f - ny * thickness * 0.5f);
        r.scale[0] = length * 0.5f;
        r.scale[1] = thickness * 0.5f;
        r.scale[2] = 4;
        r.rot[2] = angle;
    }
    /// The visible ground along the whole level, in 500-unit slabs whose tops lie at y 2.
    void Ground(int palette)
    {
        for (int i = 0; i < 10; ++i)
        {
            Record& r = Add(KindStatic, palette, -2250.f + 500.f * static_cast<float>(i), 0.f, -20.f);
            r.scale[0] = 250.f;
            r.scale[1] = 2.f;
            r.scale[2] = 40.f;
        }
    }
    void Health(float x, float y) { Add(KindPickable, 0, x, y).rePlace = 1; }
    void SlowMo(float x, float y) { Add(KindPickable, 1, x, y).rePlace = 1; }
    void Ring(float x, float y) { Add(KindPickable, 3, x, y).rePlace = 1; }
    void Light(float x, float y, float z, float radius, float intensity, float r, float g, float b)
    {
        Record& l = Add(KindLight, 0, x, y, z);
        l.extraOne[0] = radius;
        l.val = intensity;
        l.extraTwo[0] = r;
        l.extraTwo[1] = g;
        l.extraTwo[2] = b;
    }
    void Checkpoint(float x, float y)
    {
        Record& r = Add(KindTrigger, 0, x, y);
        r.scale[0] = 10;
        r.scale[1] = 40;
        r.rePlace = 1;
    }
    /// An enemy spawn trigger: a sensor of width x height at (x, y) that lets the spawner at
    /// (x + dx, y + dy) make budget enemies of the mode (0 fire, 1 ice, 2 darkness).
    void Spawner(float x, float y, float width, float height, float dx, float dy, int mode, int budget)
    {
        Record& r = Add(KindEnemy, 1, x, y);
        r.scale[0] = width;
        r.scale[1] = height;
        r.extraOne[0] = dx;
        r.extraOne[1] = dy;
        r.extraOne[2] = float(mode);
        r.val = float(budget);
        r.rePlace = 1;
    }
};

// The Darkness level: ground top at y 2 from x -2500 to 2500; the player starts at x -2490 and
// wins in the box (195, 80) +- (100, 20). With the light sphere's jump (15 up, gravity 22.5) a
// jump rises 5 units: the three blocks (4 high) are jumped onto, and the raised way to the goal
// is reached over ramps that rise gently enough to roll up at full speed.
Level Darkness()
{
    Level l;
    l.Ground(PaletteDarknessGround);
    // The first stretch: pick-ups on the ground and three low walls to jump.
    l.Health(-2300, 4);
    l.Ring(-2200, 4);
    l.Ring(-2180, 4);
    l.Ring(-2160, 4);
    l.Block(-2000, -1940, 6, 4);
    l.Light(-2000, 10, -4, 30, 3, 0.6f, 0.2f, 1.f);
    l.Ring(-1900, 4);
    l.Spawner(-1850, 12, 20, 40, 90, 25, 2, 2);
    l.Block(-1700, -1640, 6, 4);
    l.SlowMo(-1600, 4);
    l.Checkpoint(-1500, 20);
    l.Block(-1400, -1340, 6, 4);
    l.Light(-1400, 10, -4, 30, 3, 0.6f, 0.2f, 1.f);
    // A raised walk: up a ramp, along a ledge with rings, down again.
    l.Ramp(-1200, 2, -1050, 14, 2);
    l.Block(-1050, -850, 14, 4);
    for (int i = 0; i < 5; ++i)
        l.Ring(-1020.f + 40.f * i, 16);
    l.Ramp(-850, 14, -700, 2, 2);
    l.Health(-650, 4);
    l.Spawner(-600, 12, 20, 40, 100, 30, 2, 2);
    l.Checkpoint(-450, 20);
    // The climb to the goal: two ramps with a level landing between, then the goal ledge, whose
    // top (y 62) lies inside the win box and runs under the closing fade at x 175 to 215.
    l.Ramp(-400, 2, -150, 32, 2);
    l.Block(-150, -90, 32, 4);
    l.Light(-120, 40, -4, 40, 4, 0.3f, 0.3f, 1.f);
    l.Ramp(-90, 32, 60, 62, 2);
    l.Block(60, 320, 62, 6);
    l.Ring(100, 64);
    l.Ring(140, 64);
    l.Light(195, 75, -6, 50, 5, 1.f, 0.8f, 0.3f);
    return l;
}

// The city finale: ground top at y 2; the player starts at x -2490 and wins at (200, 415) +-
// (20, 20), on top of the boss platform, whose long slope (its outline, boss_platform.csd, at
// x 200) rises from x -1200 to 400 units at x 180. The records add pick-ups, two low walls, a
// spawner and lights along the way; its two blocks (4 high) are jumped onto.
Level City()
{
    Level l;
    l.Ground(PaletteStreet);
    l.Health(-2200, 4);
    l.Block(-2000, -1940, 6, 4);
    l.Ring(-1900, 4);
    l.Ring(-1880, 4);
    l.Spawner(-1700, 12, 20, 40, 90, 25, 1, 2);
    l.Block(-1600, -1540, 6, 4);
    l.SlowMo(-1500, 4);
    l.Checkpoint(-1300, 20);
    // Along the slope of the boss platform (y = (x + 1200) * 400 / 1380 on it).
    for (int i = 0; i < 6; ++i)
    {
        const float x = -1000.f + 200.f * i;
        l.Ring(x, (x + 1200.f) * 400.f / 1380.f + 3.f);
        l.Light(x, (x + 1200.f) * 400.f / 1380.f + 12.f, -6, 40, 4, 0.4f, 0.6f, 1.f);
    }
    l.Health(-300, (-300.f + 1200.f) * 400.f / 1380.f + 3.f);
    return l;
}

// ---------------------------------------------------------------------------------------------

std::vector<uint8_t> NightSky(int size)
{
    std::vector<uint8_t> pixels;
    Noise n(0x5EA);
    for (int face = 0; face < 6; ++face)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                // Faces +X, -X, +Y, -Y, +Z, -Z: deep blue, brighter toward the horizon.
                const float t = face == 2 ? 0.f : face == 3 ? 1.f : float(y) / float(size - 1);
                float b = 40 + 50 * t, g = 12 + 20 * t, r = 18 + 14 * t;
                const uint32_t star = n.Next();
                if (face != 3 && (star & 255) < 3)
                {
                    const float s = 150 + float((star >> 8) & 105);
                    b = g = r = s;
                }
                pixels.push_back(uint8_t(b));
                pixels.push_back(uint8_t(g));
                pixels.push_back(uint8_t(r));
                pixels.push_back(255);
            }
    return pixels;
}

struct CreditPage
{
    const char* file;
    const char* role;
    std::vector<const char*> names;
};

} // namespace

int GenerateLevels(const std::string& root)
{
    int failures = 0;
    auto put = [&](const std::string& path, const std::vector<uint8_t>& bytes) {
        failures += WriteFile(root, path, bytes) ? 0 : 1;
    };
    auto mesh = [&](const std::string& path, const MeshBuilder& b) {
        failures += WriteText(root, path, EncodeXFile(b.mesh)) ? 0 : 1;
    };

    // --- Intro corridor: a floor of glowing blue tiles with rails, 600 units a segment.
    {
        put("Resources/Levels/introLevel/floor_tiles.png",
            Surface(128, Argb(255, 20, 30, 60), 21, 0.15f, 32, Argb(255, 60, 150, 255), 2).Png());
        put("Resources/Levels/introLevel/floor_rail.png", Surface(64, Argb(255, 90, 110, 140), 22, 0.2f, 16,
                                                                  Argb(255, 200, 230, 255)).Png());
        MeshBuilder b;
        const int tiles = b.Material("floor_tiles.png"), rail = b.Material("floor_rail.png");
        b.Box(-300, -1, -20, 300, 0, 16, tiles, 0.1f);
        b.Box(-300, 0, -14, 300, 1.5f, -12, rail, 0.1f);
        b.Box(-300, 0, 12, 300, 0.8f, 13, rail, 0.1f);
        mesh("Resources/Levels/introLevel/floorPiece.x", b);
    }

    // --- Darkness: route blocks, ruins.
    {
        // Dark stone in courses under a pale rim. The levels stretch this one box to walls and
        // ramps many times longer than high, so the picture's detail runs along its rows, which
        // survive the stretch; and it is dark, so the Darkness level's strong magenta lights shade
        // it rather than wash it out to one flat colour.
        put("Resources/Levels/DARKNESS/block.png", [] {
            Image i = Surface(64, Argb(255, 46, 42, 56), 31, 0.2f, 0, 0);
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                {
                    const int course = y / 16;
                    if (y < 4 || y >= 60)
                        i.Set(x, y, Argb(255, 120, 112, 140)); // the rim
                    else if (y % 16 < 2 || (x + course * 16) % 32 < 2)
                        i.Set(x, y, Argb(255, 18, 16, 24)); // mortar between the courses and stones
                    else if (y % 16 < 5)
                        i.Set(x, y, Shade(Argb(255, 46, 42, 56), 1.4f)); // each course's lit upper edge
                }
            return i;
        }().Png());
        MeshBuilder b;
        b.Box(-1, -1, -1, 1, 1, 1, b.Material("block.png"));
        mesh("Resources/Levels/DARKNESS/block.x", b);

        put("Resources/Levels/DARKNESS/ground.png", [] {
            Image i = Surface(128, Argb(255, 70, 62, 80), 33, 0.35f, 32, Argb(255, 45, 40, 55), 2);
            Noise n(34);
            for (int k = 0; k < 40; ++k) // moss
                i.Fill(int(n.Next() % 124), int(n.Next() % 124), 4, 3, Argb(255, 60, 110, 70));
            return i;
        }().Png());
        MeshBuilder g;
        g.Box(-1, -1, -1, 1, 1, 1, g.Material("ground.png"));
        // The top face repeats its stone every 10 units of a 500 x 80 slab.
        for (size_t v = 0; v < g.mesh.uvs.size(); ++v)
            g.mesh.uvs[v] *= 25.f;
        mesh("Resources/Levels/DARKNESS/ground.x", g);

        put("Resources/Levels/DARKNESS/ruin.png", Surface(64, Argb(255, 120, 110, 95), 32, 0.3f, 16,
                                                          Argb(255, 70, 60, 50)).Png());
        MeshBuilder r;
        const int stone = r.Material("ruin.png");
        r.Box(-1, 0, -0.4f, 1, 0.15f, 0.4f, stone);           // floor slab
        r.Box(-0.9f, 0.15f, -0.15f, -0.6f, 1.5f, 0.15f, stone); // columns, broken at different heights
        r.Box(-0.15f, 0.15f, -0.15f, 0.15f, 1.0f, 0.15f, stone);
        r.Box(0.6f, 0.15f, -0.15f, 0.9f, 0.6f, 0.15f, stone);
        r.Box(-1.0f, 1.5f, -0.2f, -0.1f, 1.7f, 0.2f, stone); // a lintel resting on the tallest
        r.Box(0.3f, 0.15f, 0.2f, 0.6f, 0.35f, 0.4f, stone);  // a fallen piece
        mesh("Resources/Levels/DARKNESS/ruin_01.x", r);
    }

    // --- Pyramids and temple props (zizizid).
    {
        const uint32_t sand[4] = {Argb(255, 190, 160, 100), Argb(255, 160, 140, 120), Argb(255, 200, 120, 80),
                                  Argb(255, 120, 130, 160)};
        for (int k = 0; k < 4; ++k)
        {
            const std::string tex = "pyramid_" + std::to_string(k + 1) + ".png";
            put("Resources/Levels/zizizid/" + tex, Surface(64, sand[k], 40 + k, 0.2f, 8, Shade(sand[k], 0.6f)).Png());
            MeshBuilder b;
            const int m = b.Material(tex);
            if (k == 0)
                b.Pyramid(0, 0, 1, 0, 1.2f, m);
            else if (k == 1)
            {
                for (int t = 0; t < 4; ++t) // stepped
                    b.Box(-1 + 0.22f * t, 0.3f * t, -1 + 0.22f * t, 1 - 0.22f * t, 0.3f * (t + 1), 1 - 0.22f * t, m);
            }
            else if (k == 2)
                b.Pyramid(0, 0, 0.6f, 0, 2.0f, m);
            else
            {
                b.Pyramid(0, 0, 1, 0, 0.9f, m, 0.3f);
                b.Box(-0.25f, 0.9f, -0.25f, 0.25f, 1.3f, 0.25f, m);
            }
            mesh("Resources/Levels/zizizid/pyramid_" + std::to_string(k + 1) + ".x", b);
        }
        put("Resources/Levels/zizizid/temple_stone.png",
            Surface(64, Argb(255, 150, 140, 120), 45, 0.25f, 16, Argb(255, 90, 80, 70)).Png());
        for (int k = 0; k < 5; ++k)
        {
            MeshBuilder b;
            const int m = b.Material("temple_stone.png");
            switch (k)
            {
            case 0: b.Box(-0.3f, 0, -0.3f, 0.3f, 4, 0.3f, m); break; // column
            case 1:                                              // arch
                b.Box(-1.5f, 0, -0.3f, -1, 3, 0.3f, m);
                b.Box(1, 0, -0.3f, 1.5f, 3, 0.3f, m);
                b.Box(-1.5f, 3, -0.3f, 1.5f, 3.6f, 0.3f, m);
                break;
            case 2: b.Pyramid(0, 0, 0.4f, 0, 5, m, 0.1f); break; // obelisk
            case 3:                                              // altar
                b.Box(-1, 0, -0.6f, 1, 0.8f, 0.6f, m);
                b.Box(-0.8f, 0.8f, -0.4f, 0.8f, 1.0f, 0.4f, m);
                break;
            default: b.Pyramid(0, 0, 1, 0, 0.5f, m, 0.6f); break; // platform base
            }
            mesh("Resources/Levels/zizizid/temple_prop" + std::string(k ? "_" + std::to_string(k + 1) : "") + ".x", b);
        }
    }

    // --- The city: light posts, the boss platform, buildings, the skyline, the orientation marker.
    {
        put("Resources/Levels/city/light_post.png", [] {
            Image i(32, 32, Argb(255, 60, 65, 70));
            i.Fill(0, 0, 32, 8, Argb(255, 255, 240, 150)); // the lamp's part of the texture
            return i;
        }().Png());
        MeshBuilder post;
        const int metal = post.Material("light_post.png");
        post.Box(-0.15f, 0, -0.15f, 0.15f, 6.6f, 0.15f, metal);
        post.Box(-0.15f, 6.4f, -0.15f, 1.2f, 6.6f, 0.15f, metal);
        post.Box(0.7f, 6.6f, -0.3f, 1.3f, 7.0f, 0.3f, metal);
        mesh("Resources/Levels/city/light_post.x", post);

        put("Resources/Levels/city/street.png", [] {
            Image i = Surface(128, Argb(255, 55, 55, 60), 61, 0.2f, 0, 0);
            i.Fill(0, 60, 128, 4, Argb(255, 220, 200, 90)); // the lane marking
            i.Fill(0, 0, 128, 3, Argb(255, 120, 120, 125)); // the kerb
            return i;
        }().Png());
        MeshBuilder street;
        street.Box(-1, -1, -1, 1, 1, 1, street.Material("street.png"));
        for (size_t v = 0; v < street.mesh.uvs.size(); ++v)
            street.mesh.uvs[v] *= 25.f;
        mesh("Resources/Levels/city/street.x", street);

        put("Resources/Levels/city/boss_floor.png", [] {
            Image i = Surface(64, Argb(255, 80, 85, 95), 60, 0.1f, 32, Argb(255, 40, 40, 45), 2);
            for (int y = 0; y < 8; ++y) // hazard stripes along the edge
                for (int x = 0; x < 64; ++x)
                    i.Set(x, y, ((x + y) / 4) % 2 ? Argb(255, 240, 200, 20) : Argb(255, 20, 20, 20));
            return i;
        }().Png());
        MeshBuilder floor;
        // The same outline as boss_platform.csd (counter-clockwise), 40 deep.
        floor.Prism({-1400, 0, 30, 0, 30, 400, -20, 400}, -20, 20, floor.Material("boss_floor.png"), 0.05f);
        mesh("Resources/Levels/city/boss_platform_floor.x", floor);

        put("Resources/Levels/city/boss_building.png", [] {
            Image i(64, 64, Argb(255, 30, 30, 40));
            for (int y = 4; y < 64; y += 12)
                for (int x = 4; x < 64; x += 12)
                    i.Fill(x, y, 6, 7, Argb(255, 255, 90, 60));
            return i;
        }().Png());
        MeshBuilder tower;
        const int walls = tower.Material("boss_building.png");
        tower.Box(-60, 0, -80, 80, 560, -30, walls, 0.02f); // the tower behind the summit
        tower.Box(-30, 400, -30, 60, 470, -22, walls, 0.05f);
        mesh("Resources/Levels/city/boss_platform_building.x", tower);

        const char* windows[2] = {"building_02.png", "building_03.png"};
        const uint32_t facade[2] = {Argb(255, 45, 50, 70), Argb(255, 60, 45, 40)};
        const uint32_t lit[2] = {Argb(255, 255, 230, 140), Argb(255, 150, 220, 255)};
        for (int k = 0; k < 2; ++k)
        {
            Image i(64, 64, facade[k]);
            Noise n(70 + k);
            for (int y = 3; y < 64; y += 8)
                for (int x = 3; x < 64; x += 8)
                    i.Fill(x, y, 4, 5, (n.Next() & 3) ? lit[k] : Argb(255, 20, 20, 25));
            put(std::string("Resources/Meshes/Buildings/") + windows[k], i.Png());
        }
        MeshBuilder b2;
        b2.Box(-5, 0, -5, 5, 10, 5, b2.Material(windows[0]), 0.3f);
        mesh("Resources/Meshes/Buildings/building_02.x", b2);
        MeshBuilder b3;
        const int w3 = b3.Material(windows[1]);
        b3.Box(-5, 0, -5, 5, 7, 5, w3, 0.3f);
        b3.Box(-3, 7, -3, 3, 10, 3, w3, 0.3f);
        b3.Box(-0.2f, 10, -0.2f, 0.2f, 12, 0.2f, w3);
        mesh("Resources/Meshes/Buildings/building_03.x", b3);

        put("Resources/Meshes/Buildings/background.png", [] {
            Image i(64, 64, Argb(255, 15, 15, 30));
            Noise n(80);
            for (int y = 2; y < 64; y += 6)
                for (int x = 2; x < 64; x += 6)
                    if ((n.Next() & 7) == 0)
                        i.Fill(x, y, 2, 3, Argb(255, 200, 180, 100));
            return i;
        }().Png());
        MeshBuilder sky;
        const int far = sky.Material("background.png");
        Noise n(81);
        for (float x = -3000; x < 3000; x += 90)
        {
            const float h = 80 + float(n.Next() % 220);
            sky.Box(x, -20, -620, x + 70 + float(n.Next() % 20), h, -580, far, 0.03f);
        }
        mesh("Resources/Meshes/Buildings/background.x", sky);

        put("Resources/Meshes/Tools/Orient/orient.png", [] {
            Image i(4, 1);
            i.Set(0, 0, Argb(255, 255, 40, 40));
            i.Set(1, 0, Argb(255, 40, 255, 40));
            i.Set(2, 0, Argb(255, 40, 80, 255));
            i.Set(3, 0, Argb(255, 255, 255, 255));
            return i;
        }().Png());
        MeshBuilder axes; // x red, y green, z blue, as three bars from the origin
        const int o = axes.Material("orient.png");
        axes.Box(0, -0.04f, -0.04f, 1, 0.04f, 0.04f, o);
        axes.Box(-0.04f, 0, -0.04f, 0.04f, 1, 0.04f, o);
        axes.Box(-0.04f, -0.04f, 0, 0.04f, 0.04f, 1, o);
        // Each bar takes its colour from its quarter of the picture.
        for (size_t v = 0; v < axes.mesh.uvs.size() / 2; ++v)
        {
            const size_t bar = v / (axes.mesh.uvs.size() / 2 / 3);
            axes.mesh.uvs[v * 2] = 0.125f + 0.25f * float(bar < 3 ? bar : 2);
            axes.mesh.uvs[v * 2 + 1] = 0.5f;
        }
        mesh("Resources/Meshes/Tools/Orient/orient.x", axes);
    }

    // --- The night sky.
    put("Resources/Skyboxes/Nightsky_1/nightsky.dds", EncodeDds(64, 64, 1, true, NightSky(64)));

    // --- The controls card of the intro, over the corridor.
    {
        Image card(640, 360, Argb(0, 0, 0, 0));
        card.Fill(120, 40, 400, 280, Argb(200, 10, 15, 35));
        card.Frame(120, 40, 400, 280, 3, Argb(255, 80, 170, 255));
        CentredText(card, 58, "CONTROLS", 4, Argb(255, 255, 255, 255));
        // Only what a level's controls do: the forms change by the marbles alone, and the same
        // card leads into the run of a new game and back out of How to Play, so its prompt
        // names no goal.
        const char* lines[][2] = {{"A / D", "MOVE"},   {"SPACE", "JUMP"},        {"MOUSE", "AIM + FIRE"},
                                  {"WHEEL", "WEAPON"}, {"SHIFT", "BULLET TIME"}, {"ESC", "PAUSE"}};
        int y = 118;
        for (const auto& line : lines)
        {
            Text(card, 150, y, line[0], 2, Argb(255, 120, 200, 255));
            Text(card, 300, y, line[1], 2, Argb(255, 230, 230, 230));
            y += 24;
        }
        CentredText(card, 284, "PRESS ENTER TO CONTINUE", 2, Argb(255, 255, 210, 80));
        put("Resources/Textures/Titles/controls.png", card.Png());
    }

    // --- The level titles the intro transition shows between its bars: each level's name on a
    // band of its own colour.
    {
        const struct
        {
            const char* file;
            const char* name;
            uint32_t band, edge, ink;
        } titles[] = {
            {"TheCity", "THE CITY", Argb(255, 60, 50, 20), Argb(255, 200, 160, 60), Argb(255, 255, 225, 140)},
            {"Darkness", "DARKNESS", Argb(255, 40, 20, 60), Argb(255, 150, 90, 220), Argb(255, 225, 200, 255)},
            {"Inferno", "INFERNO", Argb(255, 70, 15, 5), Argb(255, 240, 110, 20), Argb(255, 255, 210, 90)},
        };
        for (const auto& t : titles)
        {
            Image title(256, 64, t.band);
            title.Frame(0, 0, 256, 64, 3, t.edge);
            CentredText(title, 15, t.name, 5, t.ink);
            put(std::string("Resources/Textures/Titles/") + t.file + ".png", title.Png());
        }
    }

    // --- Credit pictures: twelve pages, then five tall roll pictures.
    {
        const std::vector<CreditPage> pages = {
            {"president", "PRESIDENT", {"PELLAM STUDIO"}},
            {"director", "DIRECTOR", {"THE DIRECTOR"}},
            {"producer", "PRODUCER", {"THE PRODUCER"}},
            {"gdes", "GAME DESIGN", {"THE DESIGN TEAM"}},
            {"leadp", "LEAD PROGRAMMER", {"THE LEAD"}},
            {"programmers", "PROGRAMMERS", {"TUPA ENGINE TEAM", "VIVOVURUZO TEAM"}},
            {"gprogrammer", "GRAPHICS PROGRAMMING", {"DEFERRED RENDERER", "PARTICLES"}},
            {"pprogrammer", "PHYSICS PROGRAMMING", {"RIGID BODIES", "CONTACTS"}},
            {"tprogrammer", "TOOLS PROGRAMMING", {"LEVEL EDITORS", "CONTENT TOOLS"}},
            {"composer", "MUSIC", {"PERFECT", "CASTLE LOOP", "SOMETHING DIFFERENT"}},
            {"artists", "ARTISTS", {"LEVELS", "TEXTURES", "EFFECTS"}},
            {"lostmem", "IN MEMORY", {"OF ALL LOST SAVE FILES"}},
        };
        const uint32_t gold = Argb(255, 250, 200, 70);
        for (size_t p = 0; p < pages.size(); ++p)
        {
            Image page(512, 288, Argb(0, 0, 0, 0));
            page.Fill(56, 70, 400, 148, Argb(170, 0, 0, 0));
            page.Frame(56, 70, 400, 148, 2, gold);
            CentredText(page, 88, pages[p].role, 3, gold);
            int y = 132;
            for (const char* name : pages[p].names)
            {
                CentredText(page, y, name, 2, Argb(255, 240, 240, 240));
                y += 24;
            }
            put(std::string("Resources/Textures/Credits/CreditsGold/") + pages[p].file + ".png", page.Png());
        }
        const std::vector<std::vector<const char*>> rolls = {
            {"VIVOVURUZO", "", "A GAME BY", "PELLAM", "", "MADE WITH THE", "TUPA ENGINE"},
            {"ENGINE", "", "FRAME LOOP", "RENDERER", "PHYSICS", "SCRIPTING", "GUI"},
            {"GAME", "", "PLAYER", "ENEMIES", "TRIGGERS", "LEVELS", "HUD"},
            {"CONTENT", "", "MESHES", "TEXTURES", "MUSIC", "LEVEL FILES"},
            {"THANK YOU", "", "FOR PLAYING", "", "SEE YOU IN", "THE DARKNESS"},
        };
        for (size_t r = 0; r < rolls.size(); ++r)
        {
            Image roll(256, 512, Argb(0, 0, 0, 0));
            int y = 40;
            for (size_t i = 0; i < rolls[r].size(); ++i)
            {
                CentredText(roll, y, rolls[r][i], i == 0 ? 4 : 2, i == 0 ? gold : Argb(255, 230, 230, 230));
                y += i == 0 ? 48 : 30;
            }
            char name[64];
            std::snprintf(name, sizeof(name), "Resources/Textures/Credits/CreditsGold/credits_%02d.png", int(r + 1));
            put(name, roll.Png());
        }
    }

    // --- Music.
    failures += WriteMusic(root);

    // --- The level save files (the city's is read from the working directory).
    failures += WriteText(root, "Resources/Levels/DARKNESS/data/v35", FormatRecords(Darkness().records)) ? 0 : 1;
    failures += WriteText(root, "citylevel4", FormatRecords(City().records)) ? 0 : 1;
    return failures;
}

} // namespace content
