// The race levels' stand-ins: the countdown and result titles (each shows its number or word,
// drawn with FreeType), the screen pictures of the health bar and the hit glow with their lookup
// ramps, the ramp at the end of the long course, the countdown voices (small formant-synthesised
// "three", "two", "one" and "go", each word its own consonants and vowels) and the two
// bullet-time whooshes. The effects that draw the bar and the glow and the ramp's mesh
// description are hand-written text. Everything is deterministic.
#include <algorithm>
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
const float kPi = 3.14159265358979f;
const char* const kTitleFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// --- Pictures ------------------------------------------------------------------------------------

/// A picture being drawn: straight BGRA, rows top-down.
struct Image
{
    int width, height;
    std::vector<uint8_t> bgra;

    Image(int w, int h) : width(w), height(h), bgra(static_cast<size_t>(w) * h * 4, 0) {}
    uint8_t* At(int x, int y) { return &bgra[(static_cast<size_t>(y) * width + x) * 4]; }
    void Set(int x, int y, float r, float g, float b, float a)
    {
        uint8_t* p = At(x, y);
        p[0] = Byte(b);
        p[1] = Byte(g);
        p[2] = Byte(r);
        p[3] = Byte(a);
    }
    /// Source over, in straight alpha.
    void Over(int x, int y, float r, float g, float b, float a)
    {
        if (x < 0 || y < 0 || x >= width || y >= height || a <= 0.f)
            return;
        uint8_t* p = At(x, y);
        const float da = p[3] / 255.f;
        const float oa = a + da * (1.f - a);
        auto mix = [&](float s, uint8_t d) { return oa > 0.f ? (s * a + d / 255.f * da * (1.f - a)) / oa : 0.f; };
        const float nr = mix(r, p[2]), ng = mix(g, p[1]), nb = mix(b, p[0]);
        Set(x, y, nr, ng, nb, oa);
    }
    static uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::min(std::max(v, 0.f), 1.f) * 255.f)); }
};

/// The coverage of the text at the pixel size, centred on (cx, cy), as a mask of the image's
/// size; false when the face cannot be opened.
bool TextMask(int width, int height, const std::string& text, int size, float cx, float cy, std::vector<float>& mask)
{
    mask.assign(static_cast<size_t>(width) * height, 0.f);
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    FT_Face face = nullptr;
    if (FT_New_Face(library, kTitleFont, 0, &face) != 0)
    {
        FT_Done_FreeType(library);
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
    long advance = 0;
    for (unsigned char ch : text)
        if (FT_Load_Char(face, ch, FT_LOAD_DEFAULT) == 0)
            advance += face->glyph->advance.x;
    // Centred on the capitals' height, so digits and words sit alike.
    const float capital = size * 0.73f;
    float pen = cx - advance / 128.f;
    const float baseline = cy + capital / 2.f;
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
                const int x = x0 + static_cast<int>(col), y = y0 + static_cast<int>(row);
                if (x >= 0 && y >= 0 && x < width && y < height)
                    mask[static_cast<size_t>(y) * width + x] =
                        glyph->bitmap.buffer[row * glyph->bitmap.pitch + col] / 255.f;
            }
        pen += glyph->advance.x / 64.f;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return true;
}

struct Rgb
{
    float r, g, b;
};

/// A full-screen title (16:9, transparent): the words big in the middle, filled with a vertical
/// gradient from top to bottom colour, a dark outline and a soft glow of the glow colour.
std::vector<uint8_t> Title(const std::string& words, int size, Rgb top, Rgb bottom, Rgb glow, bool& ok)
{
    const int w = 640, h = 360;
    std::vector<float> mask;
    ok = TextMask(w, h, words, size, w / 2.f, h / 2.f, mask) && ok;
    // The outline: the mask dilated by 3 px.
    auto dilate = [&](const std::vector<float>& in, int radius) {
        std::vector<float> out(in.size(), 0.f);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                float best = 0.f;
                for (int dy = -radius; dy <= radius; ++dy)
                    for (int dx = -radius; dx <= radius; ++dx)
                    {
                        const int sx = x + dx, sy = y + dy;
                        if (sx < 0 || sy < 0 || sx >= w || sy >= h || dx * dx + dy * dy > radius * radius)
                            continue;
                        best = std::max(best, in[static_cast<size_t>(sy) * w + sx]);
                    }
                out[static_cast<size_t>(y) * w + x] = best;
            }
        return out;
    };
    // The glow: the outline blurred by two passes of a separable box of 2 x 8 + 1 px.
    auto blur = [&](std::vector<float> v, int radius) {
        std::vector<float> tmp(v.size());
        for (int pass = 0; pass < 2; ++pass)
        {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    float sum = 0.f;
                    for (int d = -radius; d <= radius; ++d)
                        sum += v[static_cast<size_t>(y) * w + std::min(std::max(x + d, 0), w - 1)];
                    tmp[static_cast<size_t>(y) * w + x] = sum / (2 * radius + 1);
                }
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                {
                    float sum = 0.f;
                    for (int d = -radius; d <= radius; ++d)
                        sum += tmp[static_cast<size_t>(std::min(std::max(y + d, 0), h - 1)) * w + x];
                    v[static_cast<size_t>(y) * w + x] = sum / (2 * radius + 1);
                }
        }
        return v;
    };
    const std::vector<float> outline = dilate(mask, 3);
    std::vector<float> glowMask = blur(outline, 8);
    for (float& g : glowMask)
        g = std::min(1.f, g * 2.f);
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const size_t i = static_cast<size_t>(y) * w + x;
            image.Over(x, y, glow.r, glow.g, glow.b, glowMask[i] * 0.55f);
            image.Over(x, y, 0.05f, 0.03f, 0.02f, std::min(1.f, outline[i] * 1.6f));
            const float t = static_cast<float>(y) / h;
            image.Over(x, y, top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                       top.b + (bottom.b - top.b) * t, mask[i]);
        }
    return EncodePng(w, h, image.bgra);
}

/// The health bar's screen picture (16:9, transparent): a framed bar across the lower middle of
/// the screen above the HUD, from u 0.3 to 0.7 and v 0.79 to 0.84 (the health effect fills it by u), light
/// inside so the effect's lookup colour shows, with a white frame.
std::vector<uint8_t> HealthBar()
{
    const int w = 640, h = 360;
    const int x0 = 192, x1 = 448, y0 = 286, y1 = 302;
    Image image(w, h);
    for (int y = y0 - 3; y < y1 + 3; ++y)
        for (int x = x0 - 3; x < x1 + 3; ++x)
        {
            const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
            if (inside)
            {
                // Brighter in the middle row, like a rounded tube.
                const float v = (y - y0 + 0.5f) / (y1 - y0);
                const float shade = 0.65f + 0.35f * std::sin(kPi * v);
                image.Set(x, y, shade, shade, shade, 0.95f);
            }
            else
                image.Set(x, y, 1.f, 1.f, 1.f, 1.f);
        }
    return EncodePng(w, h, image.bgra);
}

/// The hit glow (16:9): transparent in the middle, dark red veined blood towards the edges.
std::vector<uint8_t> HitGlow()
{
    const int w = 640, h = 360;
    Image image(w, h);
    Noise noise(0x417);
    std::vector<float> grain(static_cast<size_t>(w) * h);
    for (float& g : grain)
        g = noise.Unit();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const float u = (x + 0.5f) / w * 2.f - 1.f, v = (y + 0.5f) / h * 2.f - 1.f;
            const float edge = std::min(1.f, std::max(0.f, (std::sqrt(u * u * 0.8f + v * v) - 0.55f) / 0.6f));
            const float veins = 0.5f + 0.5f * std::sin(12.f * std::atan2(v, u) + 5.f * std::sin(9.f * u * v));
            const float a = edge * edge * (0.75f + 0.25f * veins) * (0.9f + 0.1f * grain[static_cast<size_t>(y) * w + x]);
            image.Set(x, y, 0.55f + 0.3f * veins * edge, 0.02f, 0.03f, a);
        }
    return EncodePng(w, h, image.bgra);
}

/// A 256 x 8 ramp left to right: the colour of each life fraction (red, yellow, green), or (for
/// the alpha ramp) grey rising in alpha.
std::vector<uint8_t> Ramp(bool alphaOnly)
{
    const int w = 256, h = 8;
    Image image(w, h);
    for (int x = 0; x < w; ++x)
    {
        const float t = x / 255.f;
        for (int y = 0; y < h; ++y)
        {
            if (alphaOnly)
                image.Set(x, y, t, t, t, t);
            else if (t < 0.5f)
                image.Set(x, y, 0.95f, 0.15f + 1.5f * t, 0.05f, 1.f);
            else
                image.Set(x, y, 0.95f - 1.7f * (t - 0.5f), 0.9f, 0.1f, 1.f);
        }
    }
    return EncodePng(w, h, image.bgra);
}

/// Cracked lava stone for the ramp.
std::vector<uint8_t> RampStone()
{
    const int size = 64;
    Image image(size, size);
    Noise noise(0x7a3);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float grain = 0.7f + 0.3f * noise.Unit();
            const bool stripe = (x + y) % 16 < 3;
            if (stripe)
                image.Set(x, y, 1.f, 0.55f, 0.08f, 1.f);
            else
                image.Set(x, y, 0.36f * grain, 0.2f * grain, 0.14f * grain, 1.f);
        }
    return EncodePng(size, size, image.bgra);
}

/// The ramp past the finish: a wedge from (2300, 2) rising to 28 higher at x 2450, 20 deep, its
/// outline the course's ramp outline.
XMesh Ramp()
{
    XMesh mesh;
    mesh.materials.push_back({1.f, 1.f, 1.f, 1.f, "damn_ramp.png"});
    const float xa = 2300.f, xb = 2450.f, y0 = 2.f, y1 = 30.f, z0 = -10.f, z1 = 10.f;
    auto quad = [&](const float (&p)[4][3], float nx, float ny, float nz) {
        const uint32_t base = static_cast<uint32_t>(mesh.positions.size() / 3);
        const float uv[4][2] = {{0.f, 1.f}, {4.f, 1.f}, {4.f, 0.f}, {0.f, 0.f}};
        for (int i = 0; i < 4; ++i)
        {
            mesh.positions.insert(mesh.positions.end(), {p[i][0], p[i][1], p[i][2]});
            mesh.normals.insert(mesh.normals.end(), {nx, ny, nz});
            mesh.uvs.insert(mesh.uvs.end(), {uv[i][0], uv[i][1]});
        }
        mesh.faces.insert(mesh.faces.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        mesh.faceMaterials.insert(mesh.faceMaterials.end(), {0u, 0u});
    };
    auto triangle = [&](const float (&p)[3][3], float nz) {
        const uint32_t base = static_cast<uint32_t>(mesh.positions.size() / 3);
        for (int i = 0; i < 3; ++i)
        {
            mesh.positions.insert(mesh.positions.end(), {p[i][0], p[i][1], p[i][2]});
            mesh.normals.insert(mesh.normals.end(), {0.f, 0.f, nz});
            mesh.uvs.insert(mesh.uvs.end(), {(p[i][0] - xa) / 37.5f, (y1 - p[i][1]) / 28.f});
        }
        if (nz < 0.f)
            mesh.faces.insert(mesh.faces.end(), {base, base + 1, base + 2});
        else
            mesh.faces.insert(mesh.faces.end(), {base, base + 2, base + 1});
        mesh.faceMaterials.push_back(0u);
    };
    const float slope = std::sqrt((xb - xa) * (xb - xa) + (y1 - y0) * (y1 - y0));
    // The slope, the back wall and the underside.
    quad({{xa, y0, z0}, {xa, y0, z1}, {xb, y1, z1}, {xb, y1, z0}}, -(y1 - y0) / slope, (xb - xa) / slope, 0.f);
    quad({{xb, y1, z0}, {xb, y1, z1}, {xb, y0, z1}, {xb, y0, z0}}, 1.f, 0.f, 0.f);
    quad({{xb, y0, z0}, {xb, y0, z1}, {xa, y0, z1}, {xa, y0, z0}}, 0.f, -1.f, 0.f);
    // The two sides.
    triangle({{xa, y0, z0}, {xb, y1, z0}, {xb, y0, z0}}, -1.f);
    triangle({{xa, y0, z1}, {xb, y1, z1}, {xb, y0, z1}}, 1.f);
    return mesh;
}

// --- Sounds --------------------------------------------------------------------------------------

/// One moment of a spoken word: the first three formants (Hz), how loud the voice and the two
/// kinds of noise are (a hiss for "th" and the breath after "t", a lower burst for "g"), and the
/// voice's pitch.
struct Moment
{
    float t; ///< seconds
    float f1, f2, f3;
    float voice, hiss, burst;
    float pitch;
};

/// A word from its moments (linearly blended between them): the voice as a sum of the pitch's
/// harmonics weighted by the formant resonances and a falling spectral tilt, the noises shaped
/// by simple filters. Normalised to a peak of 0.8.
std::vector<float> Speak(int rate, const std::vector<Moment>& moments)
{
    const float length = moments.back().t;
    std::vector<float> out(static_cast<size_t>(length * rate));
    const int harmonics = 40;
    std::vector<double> phases(harmonics + 1, 0.0);
    Noise noise(0x5a11);
    float lastWhite = 0.f;
    // The burst's resonator (about 1.8 kHz).
    const float centre = 1800.f, width = 600.f;
    const float radius = std::exp(-kPi * width / rate);
    const float a1 = -2.f * radius * std::cos(2.f * kPi * centre / rate), a2 = radius * radius;
    float y1 = 0.f, y2 = 0.f;
    size_t k = 0;
    for (size_t i = 0; i < out.size(); ++i)
    {
        const float t = static_cast<float>(i) / rate;
        while (k + 2 < moments.size() && t > moments[k + 1].t)
            ++k;
        const Moment& a = moments[k];
        const Moment& b = moments[k + 1];
        const float s = std::min(1.f, std::max(0.f, (t - a.t) / std::max(b.t - a.t, 1e-6f)));
        auto lerp = [s](float x, float y) { return x + (y - x) * s; };
        const float f[3] = {lerp(a.f1, b.f1), lerp(a.f2, b.f2), lerp(a.f3, b.f3)};
        const float bandwidth[3] = {90.f, 120.f, 170.f};
        const float gain[3] = {1.f, 0.7f, 0.35f};
        const float pitch = lerp(a.pitch, b.pitch);
        float voiced = 0.f;
        for (int h = 1; h <= harmonics; ++h)
        {
            const float hz = pitch * h;
            phases[h] += 2.0 * kPi * hz / rate;
            if (hz > rate * 0.45f)
                continue;
            float envelope = 0.f;
            for (int m = 0; m < 3; ++m)
            {
                const float d = (hz - f[m]) / bandwidth[m];
                envelope += gain[m] / (1.f + d * d);
            }
            voiced += envelope / std::sqrt(static_cast<float>(h)) * static_cast<float>(std::sin(phases[h]));
        }
        const float white = noise.Unit() * 2.f - 1.f;
        const float hiss = white - lastWhite; // first difference: the high end
        lastWhite = white;
        const float burst = white * (1.f - radius) - a1 * y1 - a2 * y2;
        y2 = y1;
        y1 = burst;
        out[i] = lerp(a.voice, b.voice) * voiced * 0.25f + lerp(a.hiss, b.hiss) * hiss * 0.5f +
                 lerp(a.burst, b.burst) * burst * 2.f;
    }
    float peak = 0.f;
    for (float v : out)
        peak = std::max(peak, std::fabs(v));
    if (peak > 0.f)
        for (float& v : out)
            v *= 0.8f / peak;
    return out;
}

/// The countdown's words (formants of a male voice), the number 3 first, "go" last, each with
/// its file.
struct Word
{
    const char* file;
    std::vector<Moment> moments;
};

const std::vector<Word> kCountdown = {
    {"Resources/Sound/Voice/3.ogg",
     {
         {0.00f, 300, 1400, 2500, 0.f, 0.f, 0.f, 125},
         {0.03f, 300, 1400, 2500, 0.f, 0.35f, 0.f, 125},  // th
         {0.13f, 300, 1400, 2500, 0.f, 0.30f, 0.f, 125},
         {0.17f, 310, 1060, 1400, 0.7f, 0.05f, 0.f, 130}, // r
         {0.26f, 290, 1900, 2600, 1.f, 0.f, 0.f, 128},
         {0.36f, 270, 2290, 3010, 1.f, 0.f, 0.f, 120},    // ee
         {0.55f, 270, 2290, 3010, 0.8f, 0.f, 0.f, 105},
         {0.66f, 270, 2290, 3010, 0.f, 0.f, 0.f, 95},
     }},
    {"Resources/Sound/Voice/2.ogg",
     {
         {0.00f, 350, 1800, 2600, 0.f, 0.f, 0.f, 130},
         {0.04f, 350, 1800, 2600, 0.f, 0.f, 0.f, 130},
         {0.045f, 350, 1800, 2600, 0.f, 1.f, 0.f, 130},   // t
         {0.06f, 350, 1800, 2600, 0.f, 0.35f, 0.f, 130},
         {0.11f, 350, 1600, 2500, 0.5f, 0.15f, 0.f, 132}, // breath into the vowel
         {0.20f, 320, 1000, 2300, 1.f, 0.f, 0.f, 128},
         {0.32f, 300, 870, 2240, 1.f, 0.f, 0.f, 118},     // oo
         {0.50f, 300, 850, 2240, 0.7f, 0.f, 0.f, 104},
         {0.62f, 300, 850, 2240, 0.f, 0.f, 0.f, 95},
     }},
    {"Resources/Sound/Voice/1.ogg",
     {
         {0.00f, 300, 610, 2200, 0.f, 0.f, 0.f, 122},
         {0.04f, 300, 610, 2200, 0.6f, 0.f, 0.f, 124},  // w
         {0.11f, 320, 700, 2250, 0.8f, 0.f, 0.f, 128},
         {0.22f, 640, 1190, 2390, 1.f, 0.f, 0.f, 126},  // uh
         {0.36f, 620, 1250, 2400, 1.f, 0.f, 0.f, 116},
         {0.43f, 280, 1700, 2600, 0.45f, 0.f, 0.f, 108}, // n
         {0.56f, 260, 1750, 2600, 0.35f, 0.f, 0.f, 100},
         {0.64f, 260, 1750, 2600, 0.f, 0.f, 0.f, 95},
     }},
    {"Resources/Sound/Voice/go.ogg",
     {
         {0.00f, 350, 1800, 2400, 0.f, 0.f, 0.f, 165},
         {0.03f, 350, 1800, 2400, 0.f, 0.f, 0.f, 165},
         {0.035f, 350, 1800, 2400, 0.f, 0.f, 1.f, 165}, // g
         {0.055f, 400, 1500, 2400, 0.4f, 0.f, 0.3f, 165},
         {0.10f, 500, 900, 2400, 1.f, 0.f, 0.f, 170},   // oh, shouted higher
         {0.34f, 480, 880, 2400, 1.f, 0.f, 0.f, 160},
         {0.48f, 350, 700, 2300, 0.9f, 0.f, 0.f, 140},  // into oo
         {0.62f, 340, 690, 2300, 0.f, 0.f, 0.f, 120},
     }},
};

/// A bullet-time whoosh: filtered noise and a humming tone sweeping down (into slow motion) or up
/// (back out of it), 0.7 s.
std::vector<float> Whoosh(int rate, bool down)
{
    const float seconds = 0.7f;
    std::vector<float> out(static_cast<size_t>(seconds * rate));
    Noise noise(down ? 0xb71 : 0xb70);
    float low = 0.f;
    double phase = 0.0;
    for (size_t i = 0; i < out.size(); ++i)
    {
        const float t = static_cast<float>(i) / rate;
        const float s = t / seconds;
        const float sweep = down ? 1.f - s : s;
        const float hz = 90.f + 600.f * sweep * sweep;
        phase += 2.0 * kPi * hz / rate;
        // The noise's low-pass opens with the sweep.
        const float cutoff = 0.02f + 0.3f * sweep;
        low += cutoff * ((noise.Unit() * 2.f - 1.f) - low);
        const float envelope = std::sin(kPi * s) * (down ? 1.f - 0.5f * s : 0.5f + 0.5f * s);
        out[i] = 0.7f * envelope * (0.6f * low * 3.f + 0.35f * static_cast<float>(std::sin(phase)));
    }
    return out;
}
} // namespace

int GenerateRaces(const std::string& root)
{
    int failures = 0;
    auto put = [&](const std::string& path, const std::vector<uint8_t>& bytes) {
        failures += WriteFile(root, path, bytes) ? 0 : 1;
    };

    bool ok = true;
    const Rgb gold{1.f, 0.93f, 0.45f}, orange{1.f, 0.45f, 0.05f}, fire{1.f, 0.3f, 0.f};
    const std::string titles = "Resources/Textures/Titles/";
    put(titles + "n3.png", Title("3", 240, gold, orange, fire, ok));
    put(titles + "n2.png", Title("2", 240, gold, orange, fire, ok));
    put(titles + "n1.png", Title("1", 240, gold, orange, fire, ok));
    put(titles + "go.png", Title("GO!", 200, {0.8f, 1.f, 0.6f}, {0.15f, 0.8f, 0.2f}, {0.3f, 1.f, 0.2f}, ok));
    put(titles + "winrar.png", Title("WINRAR!", 110, gold, orange, {1.f, 0.9f, 0.3f}, ok));
    put(titles + "loser.png", Title("LOSER", 120, {0.8f, 0.8f, 0.9f}, {0.35f, 0.35f, 0.5f}, {0.4f, 0.1f, 0.6f}, ok));
    failures += ok ? 0 : 1;

    put("Resources/Textures/health.png", HealthBar());
    put("Resources/Textures/healthLookup.png", Ramp(false));
    put("Resources/Textures/alphaLookup.png", Ramp(true));
    put("Resources/Textures/hit.png", HitGlow());

    put("Resources/Levels/zizizid/damn_ramp.png", RampStone());
    failures += WriteText(root, "Resources/Levels/zizizid/damn_ramp.x", EncodeXFile(Ramp())) ? 0 : 1;

    // Without a Vorbis encoder there are no voices (as for every Ogg file of the generator).
    const int rate = 44100;
    for (const Word& word : kCountdown)
        WriteOggVorbis(root, word.file, rate, Speak(rate, word.moments));
    WriteOggVorbis(root, "Resources/Sound/SoundEffects/btin.ogg", rate, Whoosh(rate, true));
    WriteOggVorbis(root, "Resources/Sound/SoundEffects/btout.ogg", rate, Whoosh(rate, false));
    return failures;
}

} // namespace content
