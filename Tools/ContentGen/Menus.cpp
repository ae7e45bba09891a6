// The front end's stand-ins: the logos, the menus' pictures and buttons (each shows its words,
// drawn with FreeType), the slider parts, the menu music "Power.ogg" (a loop of 32 bars that
// repeats seamlessly from 13.55 s to 107 s, the points the main menu loops it at), the meow of
// the second logo, the black of the bars and fades, and the game's private fonts (copies of
// free Debian fonts under the names the game registers). Everything is deterministic.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <stb_image_write.h>

#include "Tools/ContentGen/Content.h"

namespace content
{
namespace
{

// The faces the pictures are drawn with, from the packages in scripts/packages.txt.
const char* const kScriptFont = "/usr/share/fonts/opentype/kaushanscript/KaushanScript-Regular.otf";
const char* const kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 720;

struct Colour
{
    float r, g, b, a; // 0..1
};

/// A picture being drawn: non-premultiplied BGRA, rows top-down.
struct Canvas
{
    int width;
    int height;
    std::vector<uint8_t> bgra;

    Canvas(int w, int h, Colour fill) : width(w), height(h), bgra(static_cast<size_t>(w) * h * 4)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                Set(x, y, fill);
    }
    void Set(int x, int y, Colour c)
    {
        uint8_t* p = &bgra[(static_cast<size_t>(y) * width + x) * 4];
        p[0] = ToByte(c.b);
        p[1] = ToByte(c.g);
        p[2] = ToByte(c.r);
        p[3] = ToByte(c.a);
    }
    /// Source over: the colour with its alpha times coverage.
    void Blend(int x, int y, Colour c, float coverage)
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        uint8_t* p = &bgra[(static_cast<size_t>(y) * width + x) * 4];
        const float a = c.a * coverage;
        const float da = p[3] / 255.f;
        const float outA = a + da * (1.f - a);
        if (outA <= 0.f)
            return;
        auto mix = [&](float src, uint8_t dst) { return (src * a + dst / 255.f * da * (1.f - a)) / outA; };
        p[0] = ToByte(mix(c.b, p[0]));
        p[1] = ToByte(mix(c.g, p[1]));
        p[2] = ToByte(mix(c.r, p[2]));
        p[3] = ToByte(outA);
    }
    static uint8_t ToByte(float v) { return static_cast<uint8_t>(std::fmin(1.f, std::fmax(0.f, v)) * 255.f + 0.5f); }
};

Colour Lerp(Colour a, Colour b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

void VerticalGradient(Canvas& canvas, Colour top, Colour bottom)
{
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x)
            canvas.Set(x, y, Lerp(top, bottom, static_cast<float>(y) / (canvas.height - 1)));
}

void FillRect(Canvas& canvas, int x0, int y0, int x1, int y1, Colour c)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            canvas.Blend(x, y, c, 1.f);
}

/// A disc with a soft rim (radius in pixels); glow > 0 adds a halo that far beyond the rim.
void Disc(Canvas& canvas, float cx, float cy, float radius, Colour c, float glow = 0.f)
{
    const int reach = static_cast<int>(radius + glow + 2.f);
    for (int y = static_cast<int>(cy) - reach; y <= static_cast<int>(cy) + reach; ++y)
        for (int x = static_cast<int>(cx) - reach; x <= static_cast<int>(cx) + reach; ++x)
        {
            const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
            float coverage = std::fmin(1.f, std::fmax(0.f, radius - d + 0.5f));
            if (glow > 0.f && d > radius)
                coverage = std::fmax(coverage, 0.5f * std::pow(std::fmax(0.f, 1.f - (d - radius) / glow), 2.f));
            if (coverage > 0.f)
                canvas.Blend(x, y, c, coverage);
        }
}

/// A filled triangle (the cat's ears, the mountains' peaks).
void Triangle(Canvas& canvas, float ax, float ay, float bx, float by, float cx, float cy, Colour c)
{
    const int x0 = static_cast<int>(std::fmin(ax, std::fmin(bx, cx))), x1 = static_cast<int>(std::fmax(ax, std::fmax(bx, cx))) + 1;
    const int y0 = static_cast<int>(std::fmin(ay, std::fmin(by, cy))), y1 = static_cast<int>(std::fmax(ay, std::fmax(by, cy))) + 1;
    auto edge = [](float px, float py, float qx, float qy, float x, float y) { return (qx - px) * (y - py) - (qy - py) * (x - px); };
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
        {
            const float px = x + 0.5f, py = y + 0.5f;
            const float e0 = edge(ax, ay, bx, by, px, py), e1 = edge(bx, by, cx, cy, px, py), e2 = edge(cx, cy, ax, ay, px, py);
            if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0))
                canvas.Blend(x, y, c, 1.f);
        }
}

/// Text in one face, drawn through FreeType.
class TextPen
{
public:
    TextPen()
    {
        if (FT_Init_FreeType(&m_library) != 0)
            m_library = nullptr;
    }
    ~TextPen()
    {
        if (m_library)
            FT_Done_FreeType(m_library);
    }
    TextPen(const TextPen&) = delete;
    TextPen& operator=(const TextPen&) = delete;

    /// Draws the text centred on (cx, cy) at the pixel size; a shadow offset of 0 draws none.
    /// False when the face cannot be opened.
    bool Draw(Canvas& canvas, const char* font, int size, const std::string& text, float cx, float cy, Colour colour,
              int shadow = 0, Colour shadowColour = {0.f, 0.f, 0.f, 0.7f})
    {
        FT_Face face = nullptr;
        if (!m_library || FT_New_Face(m_library, font, 0, &face) != 0)
            return false;
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
        long width = 0;
        for (unsigned char ch : text)
            if (FT_Load_Char(face, ch, FT_LOAD_DEFAULT) == 0)
                width += face->glyph->advance.x;
        const float ascender = face->size->metrics.ascender / 64.f;
        const float descender = face->size->metrics.descender / 64.f;
        const float left = cx - width / 128.f;
        const float baseline = cy + (ascender + descender) / 2.f;
        if (shadow)
            Render(canvas, face, text, left + shadow, baseline + shadow, shadowColour);
        Render(canvas, face, text, left, baseline, colour);
        FT_Done_Face(face);
        return true;
    }

private:
    static void Render(Canvas& canvas, FT_Face face, const std::string& text, float left, float baseline, Colour c)
    {
        float pen = left;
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
                {
                    const uint8_t coverage = bitmap.buffer[row * bitmap.pitch + col];
                    if (coverage)
                        canvas.Blend(x0 + static_cast<int>(col), y0 + static_cast<int>(row), c, coverage / 255.f);
                }
            pen += glyph->advance.x / 64.f;
        }
    }

    FT_Library m_library = nullptr;
};

std::vector<uint8_t> EncodeJpg(const Canvas& canvas)
{
    std::vector<uint8_t> rgb(static_cast<size_t>(canvas.width) * canvas.height * 3);
    for (size_t i = 0, j = 0; i < canvas.bgra.size(); i += 4, j += 3)
    {
        rgb[j] = canvas.bgra[i + 2];
        rgb[j + 1] = canvas.bgra[i + 1];
        rgb[j + 2] = canvas.bgra[i];
    }
    std::vector<uint8_t> jpg;
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<uint8_t>*>(context);
            const auto* bytes = static_cast<const uint8_t*>(data);
            out->insert(out->end(), bytes, bytes + size);
        },
        &jpg, canvas.width, canvas.height, 3, rgb.data(), 92);
    return jpg;
}

// --- Buttons and other widgets -----------------------------------------------------------------

/// A menu button: a dark panel with a light rim (up) or a warm lit panel with a gold rim (over),
/// its words in the middle.
Canvas Button(TextPen& pen, int width, int height, const std::string& words, bool over, bool& ok)
{
    const Colour panelTop = over ? Colour{0.55f, 0.32f, 0.05f, 0.92f} : Colour{0.06f, 0.07f, 0.16f, 0.82f};
    const Colour panelBottom = over ? Colour{0.30f, 0.12f, 0.02f, 0.92f} : Colour{0.02f, 0.02f, 0.07f, 0.82f};
    const Colour rim = over ? Colour{1.f, 0.80f, 0.30f, 1.f} : Colour{0.45f, 0.55f, 0.85f, 1.f};
    const Colour text = over ? Colour{1.f, 0.95f, 0.70f, 1.f} : Colour{0.82f, 0.87f, 1.f, 1.f};
    Canvas canvas(width, height, {0.f, 0.f, 0.f, 0.f});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // Cut corners, two-pixel rim.
            const int corner = std::min(std::min(x, width - 1 - x), std::min(y, height - 1 - y));
            const int cornerCut = std::min(x, width - 1 - x) + std::min(y, height - 1 - y);
            if (cornerCut < 6)
                continue;
            canvas.Set(x, y, corner < 2 || cornerCut < 8 ? rim : Lerp(panelTop, panelBottom, static_cast<float>(y) / height));
        }
    ok = pen.Draw(canvas, kBoldFont, height * 52 / 100, words, width / 2.f, height / 2.f, text, 2) && ok;
    return canvas;
}

Canvas SliderBase()
{
    Canvas canvas(493, 23, {0.f, 0.f, 0.f, 0.f});
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 493; ++x)
        {
            const bool rim = y < 2 || y > 20 || x < 2 || x > 490;
            canvas.Set(x, y, rim ? Colour{0.55f, 0.60f, 0.80f, 1.f} : Colour{0.05f, 0.05f, 0.10f, 0.85f});
        }
    for (int tick = 1; tick < 10; ++tick) // a tick every tenth of the range
        FillRect(canvas, tick * 493 / 10, 4, tick * 493 / 10 + 1, 19, {0.35f, 0.40f, 0.60f, 1.f});
    return canvas;
}

Canvas SliderFill()
{
    Canvas canvas(493, 23, {0.f, 0.f, 0.f, 0.f});
    for (int y = 3; y < 20; ++y)
        for (int x = 3; x < 490; ++x)
        {
            const float t = static_cast<float>(x) / 492.f;
            Colour c = t < 0.5f ? Lerp({0.10f, 0.75f, 0.30f, 1.f}, {0.95f, 0.85f, 0.15f, 1.f}, t * 2.f)
                                : Lerp({0.95f, 0.85f, 0.15f, 1.f}, {1.f, 0.40f, 0.10f, 1.f}, t * 2.f - 1.f);
            const float shade = 1.f - 0.35f * std::fabs(y - 11.f) / 8.f;
            canvas.Set(x, y, {c.r * shade, c.g * shade, c.b * shade, 1.f});
        }
    return canvas;
}

Canvas SliderKnob()
{
    Canvas canvas(50, 31, {0.f, 0.f, 0.f, 0.f});
    for (int y = 0; y < 31; ++y)
        for (int x = 0; x < 50; ++x)
        {
            const bool rim = y < 2 || y > 28 || x < 2 || x > 47;
            const float shine = 0.55f + 0.35f * (1.f - y / 30.f);
            canvas.Set(x, y, rim ? Colour{0.15f, 0.15f, 0.20f, 1.f} : Colour{shine, shine, shine * 1.05f, 1.f});
        }
    for (int groove = 0; groove < 3; ++groove) // grip lines
        FillRect(canvas, 19 + groove * 5, 7, 21 + groove * 5, 24, {0.25f, 0.25f, 0.30f, 1.f});
    return canvas;
}

// --- Full-screen pictures ----------------------------------------------------------------------

/// Stars over a night sky, a moon, and the dark line of hills with pyramids.
Canvas MainBackground()
{
    Canvas canvas(kScreenWidth, kScreenHeight, {0.f, 0.f, 0.f, 1.f});
    VerticalGradient(canvas, {0.02f, 0.02f, 0.10f, 1.f}, {0.28f, 0.10f, 0.30f, 1.f});
    Noise noise(0x57A2);
    for (int i = 0; i < 260; ++i)
    {
        const float x = noise.Unit() * kScreenWidth, y = noise.Unit() * kScreenHeight * 0.7f;
        Disc(canvas, x, y, 0.6f + noise.Unit() * 1.2f, {1.f, 1.f, 0.95f, 0.5f + 0.5f * noise.Unit()});
    }
    Disc(canvas, 1030.f, 150.f, 60.f, {0.95f, 0.93f, 0.80f, 1.f}, 70.f);
    const Colour ground = {0.03f, 0.01f, 0.05f, 1.f};
    Triangle(canvas, 120.f, 600.f, 330.f, 330.f, 540.f, 600.f, {0.08f, 0.03f, 0.10f, 1.f});
    Triangle(canvas, 400.f, 580.f, 520.f, 395.f, 640.f, 580.f, {0.06f, 0.02f, 0.08f, 1.f});
    for (int x = 0; x < kScreenWidth; ++x)
    {
        const float ridge = 500.f + 28.f * std::sin(x * 0.006f) + 14.f * std::sin(x * 0.021f + 1.3f);
        FillRect(canvas, x, static_cast<int>(ridge), x + 1, kScreenHeight, ground);
    }
    return canvas;
}

/// The game's name over a transparent screen, for the top of the main menu.
Canvas Title(TextPen& pen, bool& ok)
{
    Canvas canvas(kScreenWidth, kScreenHeight, {0.f, 0.f, 0.f, 0.f});
    ok = pen.Draw(canvas, kScriptFont, 170, "VivoVuruzo", kScreenWidth / 2.f, 210.f, {1.f, 0.82f, 0.30f, 1.f}, 6) && ok;
    ok = pen.Draw(canvas, kBoldFont, 26, "A  TUPA  ENGINE  GAME", kScreenWidth / 2.f, 335.f, {0.85f, 0.88f, 1.f, 0.9f}, 2) && ok;
    return canvas;
}

Canvas SettingsPicture(TextPen& pen, bool& ok)
{
    Canvas canvas(kScreenWidth, kScreenHeight, {0.f, 0.f, 0.f, 1.f});
    VerticalGradient(canvas, {0.01f, 0.08f, 0.10f, 1.f}, {0.02f, 0.20f, 0.22f, 1.f});
    ok = pen.Draw(canvas, kScriptFont, 120, "Settings", 270.f, 140.f, {0.70f, 1.f, 0.92f, 1.f}, 5) && ok;
    FillRect(canvas, 600, 150, 1150, 560, {0.f, 0.f, 0.f, 0.30f}); // behind the sliders
    return canvas;
}

/// "Paused" over a dimming veil, for the middle of the frozen frame.
Canvas PausePicture(TextPen& pen, bool& ok)
{
    Canvas canvas(kScreenWidth, kScreenHeight, {0.f, 0.f, 0.f, 0.35f});
    ok = pen.Draw(canvas, kScriptFont, 150, "Paused", kScreenWidth / 2.f, kScreenHeight / 2.f, {1.f, 1.f, 1.f, 1.f}, 6) && ok;
    return canvas;
}

Canvas PellamLogo(TextPen& pen, bool& ok)
{
    Canvas canvas(kScreenWidth, kScreenHeight, {0.f, 0.f, 0.f, 1.f});
    Disc(canvas, 640.f, 270.f, 95.f, {0.85f, 0.20f, 0.15f, 1.f}, 40.f);
    Disc(canvas, 640.f, 270.f, 62.f, {0.f, 0.f, 0.f, 1.f});
    Disc(canvas, 640.f, 270.f, 30.f, {1.f, 0.85f, 0.40f, 1.f});
    ok = pen.Draw(canvas, kBoldFont, 110, "PELLAM", 640.f, 470.f, {0.95f, 0.95f, 0.95f, 1.f}) && ok;
    ok = pen.Draw(canvas, kBoldFont, 34, "g a m e s", 640.f, 555.f, {0.85f, 0.20f, 0.15f, 1.f}) && ok;
    return canvas;
}

/// A cat's head over the studio's name (the logo that meows).
Canvas VarivozeLogo(TextPen& pen, bool& ok)
{
    Canvas canvas(kScreenWidth, kScreenHeight, {0.f, 0.f, 0.f, 1.f});
    VerticalGradient(canvas, {0.97f, 0.95f, 0.90f, 1.f}, {0.85f, 0.80f, 0.72f, 1.f});
    const Colour fur = {0.15f, 0.12f, 0.12f, 1.f};
    Triangle(canvas, 540.f, 230.f, 565.f, 110.f, 620.f, 190.f, fur);
    Triangle(canvas, 740.f, 230.f, 715.f, 110.f, 660.f, 190.f, fur);
    Disc(canvas, 640.f, 260.f, 110.f, fur);
    Disc(canvas, 598.f, 245.f, 17.f, {0.55f, 0.85f, 0.25f, 1.f});
    Disc(canvas, 682.f, 245.f, 17.f, {0.55f, 0.85f, 0.25f, 1.f});
    Disc(canvas, 598.f, 245.f, 6.f, {0.f, 0.f, 0.f, 1.f});
    Disc(canvas, 682.f, 245.f, 6.f, {0.f, 0.f, 0.f, 1.f});
    Triangle(canvas, 628.f, 285.f, 652.f, 285.f, 640.f, 300.f, {0.95f, 0.55f, 0.60f, 1.f});
    ok = pen.Draw(canvas, kBoldFont, 100, "VARIVOZE", 640.f, 490.f, {0.15f, 0.12f, 0.12f, 1.f}) && ok;
    return canvas;
}

/// The game's own logo: the light sphere over its name.
Canvas VivovuruzoLogo(TextPen& pen, bool& ok)
{
    Canvas canvas(kScreenWidth, kScreenHeight, {0.f, 0.f, 0.f, 1.f});
    VerticalGradient(canvas, {0.10f, 0.02f, 0.20f, 1.f}, {0.02f, 0.01f, 0.06f, 1.f});
    Disc(canvas, 640.f, 250.f, 70.f, {0.75f, 0.90f, 1.f, 1.f}, 90.f);
    ok = pen.Draw(canvas, kScriptFont, 150, "VivoVuruzo", 640.f, 470.f, {1.f, 0.82f, 0.30f, 1.f}, 5) && ok;
    return canvas;
}

// --- Sounds ------------------------------------------------------------------------------------

constexpr double kPi = 3.14159265358979323846;
constexpr double kMusicFadeIn = 4.0; ///< seconds

/// The menu music at rate (Hz): 32 bars of 4 beats in four phrases of A minor, F, C, G (two bars
/// each), a lead tune over the last three phrases; the 32 bars repeat
/// from loopStart seconds on, every loopLength seconds, sample for sample; the seconds before the
/// loop are the loop's last seconds, fading in over the first kMusicFadeIn seconds. Every note's envelope is zero at both of its ends,
/// so the join from the loop's end back to its start is silent of clicks. Up to end seconds.
std::vector<float> MenuMusic(int rate, double loopStart, double loopLength, double end)
{
    const double beat = loopLength / 128.0;
    const double roots[4] = {220.0, 174.614, 261.626, 195.998}; // A3 F3 C4 G3
    const int thirds[4] = {3, 4, 4, 4};                         // minor, major, major, major
    const size_t count = static_cast<size_t>(end * rate);
    std::vector<float> samples(count);
    double ratios[25];
    for (int k = 0; k < 25; ++k)
        ratios[k] = std::pow(2.0, k / 12.0);
    auto note = [&](double root, int semitones) { return root * ratios[semitones]; };
    // An envelope over [0, length]: quick attack, exponential decay, a short release to zero.
    auto pluck = [](double t, double length, double decay) {
        if (t < 0.0 || t >= length)
            return 0.0;
        const double attack = std::fmin(1.0, t / 0.004);
        const double release = std::fmin(1.0, (length - t) / 0.02);
        return attack * release * std::exp(-t * decay);
    };
    for (size_t i = 0; i < count; ++i)
    {
        const double t = static_cast<double>(i) / rate;
        double u = t - loopStart;
        const double fade = std::fmin(1.0, t / kMusicFadeIn);
        u = std::fmod(u + loopLength * 4.0, loopLength); // position in the loop
        const double beats = u / beat;
        const int beatIndex = static_cast<int>(beats);
        const double inBeat = u - beatIndex * beat;
        const int chord = (beatIndex / 8) % 4;
        const double root = roots[chord];
        double s = 0.0;
        // Pad: the triad for the chord's two bars, swelling in and out.
        const double chordTime = u - (beatIndex / 8) * 8 * beat;
        const double chordLength = 8 * beat;
        const double swell = std::sin(kPi * chordTime / chordLength);
        for (int tone : {0, thirds[chord], 7})
        {
            const double f = note(root, tone);
            s += 0.07 * swell * (std::sin(2 * kPi * f * chordTime) + 0.3 * std::sin(4 * kPi * f * chordTime));
        }
        // Bass: the root an octave down on every beat.
        const double bassF = root / 2.0;
        const double bass = pluck(inBeat, beat, 4.0);
        s += 0.22 * bass * (std::sin(2 * kPi * bassF * inBeat) + 0.35 * std::sin(4 * kPi * bassF * inBeat));
        // Arpeggio: eighth notes up and down the chord, an octave up.
        const double eighth = beat / 2.0;
        const int step = static_cast<int>(u / eighth);
        const double inEighth = u - step * eighth;
        const int pattern[8] = {0, thirds[chord], 7, 12, 7 + 12, 12, 7, thirds[chord]};
        const double arpF = note(root * 2.0, pattern[step % 8]);
        s += 0.10 * pluck(inEighth, eighth, 7.0) * std::sin(2 * kPi * arpF * inEighth);
        // Drums: a kick on beats 1 and 3, a hat between the beats (noise hashed from the sample's
        // place in the loop, so it repeats with the loop).
        if (beatIndex % 2 == 0)
        {
            const double kickPhase = 2 * kPi * (55.0 * inBeat + 60.0 * (1.0 - std::exp(-inBeat * 30.0)) / 30.0);
            s += 0.35 * pluck(inBeat, beat, 9.0) * std::sin(kickPhase);
        }
        const double offBeat = inBeat - beat / 2.0;
        if (offBeat >= 0.0)
        {
            uint32_t h = static_cast<uint32_t>(std::llround(u * rate)) * 2654435761u;
            h ^= h >> 15;
            h *= 2246822519u;
            h ^= h >> 13;
            const double white = static_cast<double>(h & 0xFFFF) / 32768.0 - 1.0;
            s += 0.05 * pluck(offBeat, beat / 2.0, 40.0) * white;
        }
        // Lead: from the second phrase on, a quarter-note tune over the chords, a new line in each
        // phrase (phrase 0 has none, so the loop builds up and falls back at its start).
        const int phrase = beatIndex / 32;
        if (phrase > 0)
        {
            static const int kTune[3][8] = {{0, 2, 4, 2, 7, 4, 2, 0}, {7, 9, 7, 4, 2, 4, 7, 12}, {12, 11, 9, 7, 9, 7, 4, 2}};
            const int degree = kTune[phrase - 1][beatIndex % 8];
            const double leadF = note(roots[0] * 2.0, degree);
            const double vibrato = 0.004 * std::sin(2 * kPi * 5.0 * inBeat);
            s += 0.09 * pluck(inBeat, beat, 2.5) *
                 (std::sin(2 * kPi * leadF * inBeat * (1.0 + vibrato)) + 0.25 * std::sin(6 * kPi * leadF * inBeat));
        }
        samples[i] = static_cast<float>(0.7 * fade * s);
    }
    return samples;
}

/// A cat's meow: a voice whose pitch rises and falls, its vowel opening from "ee" to "ow".
std::vector<int16_t> Meow(int rate)
{
    const double length = 0.75;
    const size_t count = static_cast<size_t>(length * rate);
    std::vector<int16_t> samples(count);
    double phase = 0.0;
    for (size_t i = 0; i < count; ++i)
    {
        const double t = static_cast<double>(i) / rate;
        const double x = t / length;
        const double pitch = 480.0 + 330.0 * std::sin(kPi * std::pow(x, 0.7)) - 120.0 * x;
        phase += 2 * kPi * pitch / rate;
        // Harmonics weighted by a formant that slides from 2.6 kHz down to 900 Hz.
        const double formant = 2600.0 - 1700.0 * x;
        double s = 0.0;
        for (int h = 1; h <= 10; ++h)
        {
            const double f = pitch * h;
            const double weight = std::exp(-std::pow((f - formant) / 700.0, 2.0)) + 0.6 / h;
            s += weight * std::sin(phase * h);
        }
        const double envelope = std::sin(kPi * x) * std::fmin(1.0, t / 0.03);
        samples[i] = static_cast<int16_t>(std::lround(9000.0 * envelope * s / 3.0));
    }
    return samples;
}

bool ReadFile(const char* path, std::vector<uint8_t>* bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

} // namespace

int GenerateMenus(const std::string& root)
{
    int failures = 0;
    bool drawn = true;
    TextPen pen;
    auto put = [&](const char* path, const std::vector<uint8_t>& bytes) { failures += WriteFile(root, path, bytes) ? 0 : 1; };
    auto png = [](const Canvas& canvas) { return EncodePng(canvas.width, canvas.height, canvas.bgra); };

    struct ButtonFile
    {
        const char* stem;
        const char* words;
        int width;
    };
    const ButtonFile buttons[] = {
        {"new_game", "New Game", 393},   {"settings", "Settings", 393},      {"quit", "Quit", 393},
        {"credits", "Credits", 393},     {"hplay", "How to Play", 393},      {"back", "Back", 393},
        {"backMenu", "Back to Menu", 393}, {"backGame", "Back to Game", 393}, {"yes", "Yes", 243},
        {"no", "No", 243},
    };
    for (const ButtonFile& button : buttons)
        for (bool over : {false, true})
        {
            const std::string path = std::string("Resources/Gui/") + button.stem + (over ? "_over.png" : "_up.png");
            put(path.c_str(), png(Button(pen, button.width, 46, button.words, over, drawn)));
        }
    {
        Canvas question(243, 46, {0.f, 0.f, 0.f, 0.f});
        FillRect(question, 0, 0, 243, 46, {0.35f, 0.02f, 0.02f, 0.85f});
        drawn = pen.Draw(question, kBoldFont, 24, "Are you sure?", 121.5f, 23.f, {1.f, 0.90f, 0.85f, 1.f}, 2) && drawn;
        put("Resources/Gui/areYouSure.png", png(question));
    }
    put("Resources/Gui/slider_base.png", png(SliderBase()));
    put("Resources/Gui/slider_fill.png", png(SliderFill()));
    put("Resources/Gui/slider_bar.png", png(SliderKnob()));

    put("Resources/Textures/blacky.png", png(Canvas(64, 64, {0.f, 0.f, 0.f, 1.f})));
    put("Resources/Textures/Titles/mainbg.png", png(MainBackground()));
    put("Resources/Textures/Titles/title.png", png(Title(pen, drawn)));
    put("Resources/Textures/Titles/settings.png", png(SettingsPicture(pen, drawn)));
    put("Resources/Textures/Titles/pause.png", png(PausePicture(pen, drawn)));
    put("Resources/Textures/Logos/pmlogo.png", png(PellamLogo(pen, drawn)));
    put("Resources/Textures/Logos/varivoze.jpg", EncodeJpg(VarivozeLogo(pen, drawn)));
    put("Resources/Textures/Logos/vivovuruzo.jpg", EncodeJpg(VivovuruzoLogo(pen, drawn)));
    if (!drawn)
    {
        std::fprintf(stderr, "contentgen: the menu fonts (%s, %s) are missing: scripts/setup installs them\n",
                     kScriptFont, kBoldFont);
        ++failures;
    }

    // The private fonts under the names the game registers them by.
    std::vector<uint8_t> font;
    if (ReadFile(kScriptFont, &font))
        put("Resources/Fonts/CHILLER.TTF", font);
    else
        ++failures;
    if (ReadFile(kBoldFont, &font))
        put("Resources/Fonts/segoeuib.ttf", font);
    else
        ++failures;

    put("Resources/Sound/Gui/meow.wav", EncodeWav(22050, 1, Meow(22050)));
    // The music is encoded into a scratch file, then written like every other file.
    const std::string scratch = root + "/Resources/Sound/Music/.Power.ogg.part";
    if (WriteFile(root, "Resources/Sound/Music/.Power.ogg.part", {}) &&
        EncodeOggVorbis(scratch, 44100, MenuMusic(44100, 13.55, 107.0 - 13.55, 110.0)))
    {
        std::vector<uint8_t> bytes;
        if (ReadFile(scratch.c_str(), &bytes))
            put("Resources/Sound/Music/Power.ogg", bytes);
        else
            ++failures;
    }
    else
        ++failures;
    std::remove(scratch.c_str());
    return failures;
}

} // namespace content
