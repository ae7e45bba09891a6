// The triggers' and falling fire's content: the falling-rock mesh, the trigger marker meshes, the
// praise card and the form checklist's lines of the tutorial, and the voice clips the sound
// triggers play. Every mesh has a texture of its own colour. (The enemies' meshes and the other
// instruction cards come with the level objects' content, Objects.cpp.)
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

#include "Tools/ContentGen/Content.h"

namespace content
{
namespace
{

const float kPi = 3.14159265358979f;

// --- Pictures -----------------------------------------------------------------------------------

struct Picture
{
    int width, height;
    std::vector<uint8_t> bgra;
    Picture(int w, int h) : width(w), height(h), bgra(static_cast<size_t>(w) * h * 4, 0) {}
    void Set(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        uint8_t* p = &bgra[(static_cast<size_t>(y) * width + x) * 4];
        p[0] = b;
        p[1] = g;
        p[2] = r;
        p[3] = a;
    }
    void Fill(int x0, int y0, int x1, int y1, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                Set(x, y, r, g, b, a);
    }
};

/// A 5 x 7 capital font, enough for the card words.
const std::map<char, const char*> kGlyphs = {
    {'A', " ### #   ##   #######   ##   ##   #"}, {'B', "#### #   ##### #   ##   ##   ##### "},
    {'C', " ### #   ##    #    #    #   # ### "}, {'D', "#### #   ##   ##   ##   ##   ##### "},
    {'E', "######    #    #### #    #    #####"}, {'G', " ### #   ##    #  ###   ##   # ####"},
    {'H', "#   ##   #######   ##   ##   ##   #"}, {'I', " ###   #    #    #    #    #   ### "},
    {'J', "  ###   #    #    #    #  #  # ##  "},  {'K', "#   ##  # # #  ##   # #  #  # #   #"},
    {'L', "#    #    #    #    #    #    #####"}, {'M', "#   ### ### # ##   ##   ##   ##   #"},
    {'N', "#   ###  ## # ##  ###   ##   ##   #"}, {'O', " ### #   ##   ##   ##   ##   # ### "},
    {'P', "#### #   ##   ##### #    #    #    "}, {'R', "#### #   ##   ##### # #  #  # #   #"},
    {'S', " #####    #     ###     #    ##### "},  {'T', "#####  #    #    #    #    #    #  "},
    {'U', "#   ##   ##   ##   ##   ##   # ### "}, {'F', "######    #    #### #    #    #    "}, {'Y', "#   ##   # # #   #    #    #    #  "},
    {'!', "  #    #    #    #    #         #  "},
};

/// Draws the text centred between the columns left and right on row y, each font pixel a
/// scale x scale block.
void DrawText(Picture& picture, const std::string& text, int y, int scale, uint8_t r, uint8_t g, uint8_t b,
              int left = 0, int right = -1)
{
    if (right < 0)
        right = picture.width;
    const int advance = 6 * scale;
    int x = left + (right - left - static_cast<int>(text.size()) * advance + scale) / 2;
    for (char c : text)
    {
        auto glyph = kGlyphs.find(c);
        if (glyph != kGlyphs.end())
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                {
                    const size_t at = static_cast<size_t>(row * 5 + col);
                    if (at < std::char_traits<char>::length(glyph->second) && glyph->second[at] == '#')
                        picture.Fill(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale,
                                     r, g, b);
                }
        x += advance;
    }
}

/// An instruction card (256 x 128): a dark panel with a gold border and its word.
std::vector<uint8_t> Card(const std::string& word)
{
    Picture card(256, 128);
    card.Fill(0, 0, 256, 128, 235, 172, 36, 255);
    card.Fill(4, 4, 252, 124, 40, 30, 20, 230);
    const int fits = (256 - 16) / (6 * static_cast<int>(word.size()));
    const int scale = fits > 4 ? 4 : (fits < 2 ? 2 : fits);
    DrawText(card, word, 64 - 7 * scale / 2, scale, 245, 235, 200);
    return EncodePng(card.width, card.height, card.bgra);
}

/// A line of the form checklist (256 x 32): a tick box, ticked or empty, and the form's name.
std::vector<uint8_t> ChecklistLine(const std::string& form, bool checked)
{
    Picture line(256, 32);
    line.Fill(0, 0, 256, 32, 40, 30, 20, 200);
    line.Fill(6, 4, 30, 28, 235, 172, 36);
    line.Fill(9, 7, 27, 25, 40, 30, 20);
    if (checked)
        for (int i = 0; i < 10; ++i)
        {
            line.Fill(11 + i / 2, 14 + i / 2, 14 + i / 2, 17 + i / 2, 60, 220, 60);
            line.Fill(16 + i, 21 - i, 19 + i, 24 - i, 60, 220, 60);
        }
    DrawText(line, form, 6, 3, checked ? 150 : 245, checked ? 240 : 235, checked ? 150 : 200, 36);
    return EncodePng(line.width, line.height, line.bgra);
}

/// A mesh texture: the colour with a darker grid of facets, or a mottled rock.
std::vector<uint8_t> Skin(uint8_t r, uint8_t g, uint8_t b, bool rock, uint32_t seed)
{
    Picture skin(64, 64);
    Noise noise(seed);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            float k = rock ? 0.6f + 0.4f * noise.Unit() : ((x % 16 == 0 || y % 16 == 0) ? 0.55f : 1.f);
            skin.Set(x, y, static_cast<uint8_t>(r * k), static_cast<uint8_t>(g * k), static_cast<uint8_t>(b * k));
        }
    return EncodePng(64, 64, skin.bgra);
}

// --- Meshes -------------------------------------------------------------------------------------

/// A sphere whose radius at each point is radius x shape(unit direction).
template <typename Shape> XMesh ShapedSphere(float radius, int slices, int stacks, Shape shape)
{
    XMesh mesh = MakeSphere(1.f, slices, stacks);
    const size_t vertices = mesh.positions.size() / 3;
    for (size_t v = 0; v < vertices; ++v)
    {
        float* p = &mesh.positions[v * 3];
        const float k = radius * shape(p[0], p[1], p[2]);
        p[0] *= k;
        p[1] *= k;
        p[2] *= k;
    }
    return mesh;
}

/// MakeBox, whose faces are drawn from outside.
XMesh OutwardBox(float halfSize)
{
    return MakeBox(halfSize);
}

XMesh Textured(XMesh mesh, const char* texture)
{
    for (XMaterial& material : mesh.materials)
    {
        material.r = material.g = material.b = material.a = 1.f;
        material.texture = texture;
    }
    return mesh;
}

/// A spoken-word stand-in: one voiced, falling-pitch syllable per entry, with vowel-like
/// overtones, so each clip sounds like a short exclamation of its own rhythm.
std::vector<float> Voice(int rate, const std::vector<float>& syllablePitches)
{
    const float syllable = 0.16f, gap = 0.04f;
    std::vector<float> out;
    for (size_t s = 0; s < syllablePitches.size(); ++s)
    {
        const int n = static_cast<int>(rate * syllable);
        double phase = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const float t = static_cast<float>(i) / n;
            const float pitch = syllablePitches[s] * (1.1f - 0.25f * t);
            phase += 2.0 * kPi * pitch / rate;
            const float envelope = std::sin(kPi * t);
            const float voiced = static_cast<float>(0.6 * std::sin(phase) + 0.25 * std::sin(2 * phase) +
                                                    0.15 * std::sin(3.5 * phase));
            out.push_back(0.5f * envelope * voiced);
        }
        out.insert(out.end(), static_cast<size_t>(rate * gap), 0.f);
    }
    return out;
}

} // namespace

int GenerateTriggerContent(const std::string& root)
{
    int failures = 0;
    auto put = [&](const std::string& path, const std::vector<uint8_t>& bytes) {
        failures += WriteFile(root, path, bytes) ? 0 : 1;
    };
    auto putText = [&](const std::string& path, const std::string& text) {
        failures += WriteText(root, path, text) ? 0 : 1;
    };

    // The falling rock: a lumpy, mottled ball the size of its body (radius 2.2).
    Noise lumps(0x5eed);
    std::vector<float> bumps(8);
    for (float& b : bumps)
        b = lumps.Unit();
    putText("Resources/Meshes/Asteroid01/asteroid01.x",
            EncodeXFile(Textured(ShapedSphere(2.2f, 16, 10,
                                              [&](float x, float y, float z) {
                                                  return 0.85f + 0.1f * std::sin(5 * x + 6 * bumps[0]) *
                                                                     std::cos(4 * y + 6 * bumps[1]) +
                                                         0.08f * std::sin(7 * z + 6 * bumps[2]);
                                              }),
                                 "asteroid01.png")));
    put("Resources/Meshes/Asteroid01/asteroid01.png", Skin(150, 80, 40, true, 7));

    // The trigger markers the level editor shows for trigger volumes: a white cube, and a
    // yellow sign for message (card and sound) triggers.
    putText("Resources/Meshes/Triggers/trigger_white.x", EncodeXFile(Textured(OutwardBox(0.5f), "trigger_white.png")));
    put("Resources/Meshes/Triggers/trigger_white.png", Skin(240, 240, 240, false, 4));
    XMesh sign = Textured(OutwardBox(0.5f), "trigger_msg.png");
    for (size_t v = 0; v < sign.positions.size(); v += 3)
        sign.positions[v + 2] *= 0.2f; // a flat board
    putText("Resources/Meshes/Triggers/trigger_msg.x", EncodeXFile(sign));
    {
        Picture board(64, 64);
        board.Fill(0, 0, 64, 64, 250, 210, 40);
        DrawText(board, "!", 14, 5, 60, 40, 10);
        put("Resources/Meshes/Triggers/trigger_msg.png", EncodePng(64, 64, board.bgra));
    }

    // The praise card and the lines of the form checklist (the other instruction cards and the
    // transparent board behind the checklist come with the level objects' content).
    put("Resources/Textures/Brannok/greatJob.png", Card("GREAT JOB!"));
    const std::pair<const char*, const char*> forms[] = {
        {"tankBall", "TANK BALL"}, {"blastOrb", "BLAST ORB"}, {"lightSphere", "LIGHT SPHERE"}};
    for (const auto& f : forms)
    {
        put(std::string("Resources/Textures/Brannok/") + f.first + "_checked.png", ChecklistLine(f.second, true));
        put(std::string("Resources/Textures/Brannok/") + f.first + "_unchecked.png", ChecklistLine(f.second, false));
    }

    // The voice clips: one syllable per spoken syllable, each word its own melody.
    const int rate = 44100;
    const std::pair<const char*, std::vector<float>> clips[] = {
        {"dodge", {220.f}},
        {"outstanding", {200.f, 260.f, 180.f}},
        {"morph", {170.f}},
        {"singleJump", {240.f, 200.f, 300.f}},
        {"woohoo", {260.f, 340.f}},
        {"singleShot", {240.f, 200.f, 280.f}},
        {"amazing", {210.f, 290.f, 190.f}},
        {"singleCrush", {240.f, 200.f, 150.f}},
        {"radical", {230.f, 180.f, 160.f}},
        {"lookout", {250.f, 320.f}},
        {"holywow", {220.f, 200.f, 330.f}},
    };
    for (const auto& clip : clips)
        // Without a Vorbis encoder there are no clips (as for every Ogg file of the generator).
        WriteOggVorbis(root, std::string("Resources/Sound/SoundEffects/") + clip.first + ".ogg", rate,
                       Voice(rate, clip.second));
    return failures;
}

} // namespace content
