// The HUD's textures: the bottom panel (a dark bronze strip with a gold rim, plates behind the
// clock and the score, and two framed windows left open where the bars show through), the red
// life bar marked "LIFE" and the blue bullet-time bar marked "SLOW". The panel is laid out for
// a 1280-pixel-wide screen: the life bar's window at x 553..628, the bullet-time bar's at
// 623..728, the bars 100 pixels tall at the panel's bottom.
#include <algorithm>
#include <cstring>

#include "Tools/ContentGen/Content.h"

namespace content
{
namespace
{

struct Canvas
{
    Canvas(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4, 0) {}

    /// Colour as red, green, blue, alpha.
    void Put(int x, int y, int r, int g, int b, int a)
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        p[0] = static_cast<uint8_t>(std::clamp(b, 0, 255));
        p[1] = static_cast<uint8_t>(std::clamp(g, 0, 255));
        p[2] = static_cast<uint8_t>(std::clamp(r, 0, 255));
        p[3] = static_cast<uint8_t>(std::clamp(a, 0, 255));
    }
    void Fill(int x0, int y0, int x1, int y1, int r, int g, int b, int a)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                Put(x, y, r, g, b, a);
    }
    /// A rim of the thickness inside the rectangle.
    void Frame(int x0, int y0, int x1, int y1, int thickness, int r, int g, int b, int a)
    {
        Fill(x0, y0, x1, y0 + thickness, r, g, b, a);
        Fill(x0, y1 - thickness, x1, y1, r, g, b, a);
        Fill(x0, y0, x0 + thickness, y1, r, g, b, a);
        Fill(x1 - thickness, y0, x1, y1, r, g, b, a);
    }

    int width, height;
    std::vector<uint8_t> pixels; ///< BGRA, rows top-down
};

// A 5 x 7 pixel face for the few capitals the HUD writes.
struct Glyph
{
    char letter;
    const char* rows[7];
};
const Glyph kGlyphs[] = {
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'I', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
};

/// Writes the word with its top-left corner at (x, y), each font pixel a scale x scale block.
void Write(Canvas& canvas, const char* word, int x, int y, int scale, int r, int g, int b)
{
    for (; *word; ++word, x += 6 * scale)
        for (const Glyph& glyph : kGlyphs)
            if (glyph.letter == *word)
                for (int row = 0; row < 7; ++row)
                    for (int column = 0; column < 5; ++column)
                        if (glyph.rows[row][column] == '#')
                            canvas.Fill(x + column * scale, y + row * scale, x + (column + 1) * scale,
                                        y + (row + 1) * scale, r, g, b, 255);
}

int WordWidth(const char* word, int scale)
{
    return static_cast<int>(std::strlen(word)) * 6 * scale - scale;
}

/// A vertical bar: a rounded-looking column of the colour (bright in the middle, darker at the
/// sides), notches every tenth of its height, a dark rim and the word near its bottom.
Canvas Bar(int width, int height, int r, int g, int b, const char* word)
{
    Canvas bar(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const float across = (2.f * x + 1.f) / width - 1.f; // -1 .. 1
            const float shade = 1.f - 0.55f * across * across;
            const bool notch = y % (height / 10) == 0;
            const float k = notch ? shade * 0.7f : shade;
            bar.Put(x, y, static_cast<int>(r * k), static_cast<int>(g * k), static_cast<int>(b * k), 255);
        }
    bar.Frame(0, 0, width, height, 2, r / 4, g / 4, b / 4, 255);
    const int scale = 2;
    Write(bar, word, (width - WordWidth(word, scale)) / 2, height - 7 * scale - 6, scale, 255, 255, 255);
    return bar;
}

Canvas Panel()
{
    constexpr int kWidth = 1280, kHeight = 101;
    Canvas panel(kWidth, kHeight);
    // The strip: dark bronze, a little lighter towards the top, mostly opaque.
    for (int y = 0; y < kHeight; ++y)
        panel.Fill(0, y, kWidth, y + 1, 52 - y / 6, 36 - y / 8, 20 - y / 10, 225);
    panel.Fill(0, 0, kWidth, 3, 235, 172, 36, 255); // the gold rim
    // Plates behind the clock (x 200) and the score (x 898); the labels' text starts at row 69.
    panel.Fill(190, 62, 548, 99, 22, 14, 8, 240);
    panel.Frame(190, 62, 548, 99, 2, 150, 110, 30, 255);
    panel.Fill(888, 62, 1270, 99, 22, 14, 8, 240);
    panel.Frame(888, 62, 1270, 99, 2, 150, 110, 30, 255);
    // The bars' windows: open (transparent) inside a gold frame; the bars fill rows 1 to 100.
    panel.Frame(549, 1, 632, 101, 4, 235, 172, 36, 255);
    panel.Fill(553, 5, 628, 97, 0, 0, 0, 0);
    panel.Frame(627, 1, 732, 101, 4, 235, 172, 36, 255);
    panel.Fill(631, 5, 728, 97, 0, 0, 0, 0);
    return panel;
}

} // namespace

int GenerateHud(const std::string& root)
{
    int failures = 0;
    auto put = [&](const char* path, const Canvas& canvas) {
        failures += WriteFile(root, path, EncodePng(canvas.width, canvas.height, canvas.pixels)) ? 0 : 1;
    };
    put("Resources/Textures/GUI/gui_bottom.png", Panel());
    put("Resources/Textures/GUI/life_bar.png", Bar(75, 100, 220, 30, 30, "LIFE"));
    put("Resources/Textures/GUI/btime_bar.png", Bar(105, 100, 40, 110, 235, "SLOW"));
    return failures;
}

} // namespace content
