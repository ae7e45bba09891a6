// The level editors' stand-ins: a button for every object kind and role of the level editor's
// panel and for every component type of the component editor (up, down and over, each showing
// its word), the GUI layout editor's default "Accept" button, the editor sliders' back, fill and
// knob, and the check box's three faces.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Tools/ContentGen/Content.h"

namespace content
{
namespace
{
// Paints small interface images pixel by pixel in memory and writes them as PNG files under the
// given root. GenerateEditors opens one FreeType library and passes it to EditorButton, which lays
// down a panel and rim and has Word blend the text over them. Sliders and check boxes need no font
// and are built from filled rectangles alone. Failed writes add to the returned count, while
// failed lettering is gathered in one shared flag that adds a single failure at the end.
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct Rgba
{
    uint8_t r, g, b, a;
};

// Pixels are stored as blue, green, red, alpha, row by row from the top, the order EncodePng
// expects.
struct Picture
{
    int width;
    int height;
    std::vector<uint8_t> bgra;
    Picture(int w, int h, Rgba fill) : width(w), height(h), bgra(static_cast<size_t>(w) * h * 4)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                Set(x, y, fill, 1.f);
    }
    // Blends the colour channels by coverage, from 0 to 1: a channel of 40 drawn over with 240 at
    // 0.5 becomes 140. Points outside the picture are ignored, so callers need not clip glyphs or
    // rectangles.
    void Set(int x, int y, Rgba c, float coverage)
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        uint8_t* p = &bgra[(static_cast<size_t>(y) * width + x) * 4];
        const uint8_t channel[3] = {c.b, c.g, c.r};
        for (int i = 0; i < 3; ++i)
            p[i] = static_cast<uint8_t>(std::lround(p[i] + (channel[i] - p[i]) * coverage));
        // Alpha can only rise. A half-covered edge of opaque text gives 128, so a panel of 235
        // stays 235 instead of getting a more transparent fringe around the letters.
        p[3] = std::max(p[3], static_cast<uint8_t>(std::lround(c.a * coverage)));
    }
    // x1 and y1 are exclusive, so Fill(0, 0, width, 2, c) covers rows 0 and 1.
    void Fill(int x0, int y0, int x1, int y1, Rgba c)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                Set(x, y, c, 1.f);
    }
};

/// The word centred in the picture; false without the face.
bool Word(FT_Library library, Picture& picture, const std::string& text, int size, Rgba colour)
{
    FT_Face face = nullptr;
    if (!library || FT_New_Face(library, kFont, 0, &face) != 0)
        return false;
    // Shrink until the word fits with a margin.
    long width = 0;
    // Ends when the text leaves 8 pixels free in the width, or at size 6 even if it is still too
    // wide. The face keeps the last size tried, so the drawing pass below uses the same metrics
    // that were measured here.
    for (;; size -= 1)
    {
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
        width = 0;
        for (unsigned char ch : text)
            if (FT_Load_Char(face, ch, FT_LOAD_DEFAULT) == 0)
                width += face->glyph->advance.x;
        // Advances are in 1/64 pixel, hence the division by 64 here and by 128 below for half the
        // width in pixels.
        if (width / 64 <= picture.width - 8 || size <= 6)
            break;
    }
    const float ascender = face->size->metrics.ascender / 64.f;
    const float descender = face->size->metrics.descender / 64.f;
    float pen = picture.width / 2.f - width / 128.f;
    // Centres the line from ascender to descender, not the letters' own shapes. The descender is
    // negative: with 15 and -4 in a height of 30 the baseline falls at 15 + 5.5 = 20.5.
    const float baseline = picture.height / 2.f + (ascender + descender) / 2.f;
    for (unsigned char ch : text)
    {
        // A character that fails to load is skipped without moving the pen, matching the measuring
        // pass, which gave it no width.
        if (FT_Load_Char(face, ch, FT_LOAD_RENDER) != 0)
            continue;
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        const int x0 = static_cast<int>(std::lround(pen)) + face->glyph->bitmap_left;
        const int y0 = static_cast<int>(std::lround(baseline)) - face->glyph->bitmap_top;
        // Rows are pitch bytes apart, which may be more than the bitmap's width. Each byte is a
        // coverage from 0 to 255, and zeros are skipped.
        for (unsigned row = 0; row < bitmap.rows; ++row)
            for (unsigned col = 0; col < bitmap.width; ++col)
                if (uint8_t coverage = bitmap.buffer[row * bitmap.pitch + col])
                    picture.Set(x0 + static_cast<int>(col), y0 + static_cast<int>(row), colour, coverage / 255.f);
        pen += face->glyph->advance.x / 64.f;
    }
    FT_Done_Face(face);
    return true;
}

/// face 0 up (slate), 1 down (pressed, dark green), 2 over (lit, amber).
Picture EditorButton(FT_Library library, int width, int height, const std::string& words, int face, bool& ok)
{
    const Rgba panel[] = {{40, 48, 70, 235}, {20, 70, 35, 235}, {120, 80, 15, 235}};
    const Rgba rim[] = {{150, 170, 220, 255}, {90, 220, 120, 255}, {255, 210, 90, 255}};
    Picture picture(width, height, panel[face]);
    picture.Fill(0, 0, width, 2, rim[face]);
    picture.Fill(0, height - 2, width, height, rim[face]);
    picture.Fill(0, 0, 2, height, rim[face]);
    picture.Fill(width - 2, 0, width, height, rim[face]);
    // Word stands before && ok so that it still runs after an earlier failure; the other way
    // round, one failure would leave later buttons blank. ok is never set back to true, so the
    // caller must start it as true.
    ok = Word(library, picture, words, height * 55 / 100, {240, 240, 250, 255}) && ok;
    return picture;
}

std::string Lower(std::string text)
{
    // The unsigned char parameter matters because tolower is undefined for negative values other
    // than EOF.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}
} // namespace

int GenerateEditors(const std::string& root)
{
    int failures = 0;
    bool drawn = true;
    FT_Library library = nullptr;
    // A null library makes Word return false, so the buttons are still written, without words, and
    // the failure is reported at the end.
    if (FT_Init_FreeType(&library) != 0)
        library = nullptr;
    auto put = [&](const std::string& path, const Picture& picture) {
        failures += WriteFile(root, path, EncodePng(picture.width, picture.height, picture.bgra)) ? 0 : 1;
    };
    // Indexed by the same face number as the colours in EditorButton, so both must keep the order
    // up, down, over.
    const char* const faces[] = {"_up.png", "_down.png", "_over.png"};

    // The level editor's panel: object grid cells (150 x 30) and the right-hand column (100 x 50).
    struct Named
    {
        const char* stem;
        const char* words;
        bool column;
    };
    // The stem names the file and the words are what is drawn; they can differ, as with effect,
    // which shows Waterfall.
    const Named buttons[] = {
        {"pickable", "Pickable", false},   {"platform", "Platform", false},   {"light", "Light", false},
        {"marble", "Marble", false},       {"trigger", "Trigger", false},     {"effect", "Waterfall", false},
        {"static", "Static", false},       {"physics", "Physics", false},     {"shatter", "Shatter", false},
        {"particles", "Black enemy", false}, {"enemy", "Enemy", false},       {"breakable", "Breakable", false},
        {"add_object", "Add", true},       {"particle_editor", "Particles", true}, {"object_editor", "Objects", true},
        {"component_editor", "Components", true}, {"save", "Console", true},
    };
    for (const Named& button : buttons)
        for (int face = 0; face < 3; ++face)
            put(std::string("Resources/Gui/editor/") + button.stem + faces[face],
                EditorButton(library, button.column ? 100 : 150, button.column ? 50 : 30, button.words, face, drawn));

    const char* const components[] = {"CT_RENDER", "CT_AUDIO",  "CT_PHYSICS",       "CT_PARTICLESYSTEM",
                                      "CT_AI",     "CT_MODEL",  "CT_LIFE",          "CT_SPRITE",
                                      "CT_SCRIPT", "CT_ACTION", "CT_LIGHT",         "CT_ROTATINGLIGHT",
                                      "CT_CAMERA", "CT_KOLMCAMERA", "CT_MESHTRIGGERTYPES", "CT_SNOW",
                                      "CT_BEZIER", "CT_BLINKY"};
    for (const char* component : components)
    {
        // Dropping the three characters of CT_ turns CT_RENDER into the word RENDER and the file
        // render_up.png.
        const std::string stem = Lower(std::string(component).substr(3));
        for (int face = 0; face < 3; ++face)
            put("Resources/Gui/editor/components/" + stem + faces[face],
                EditorButton(library, 150, 30, std::string(component).substr(3), face, drawn));
    }

    // The GUI layout editor's default button.
    for (int face = 0; face < 3; ++face)
        put(std::string("Resources/Gui/accept") + faces[face], EditorButton(library, 198, 60, "Accept", face, drawn));

    // The editor sliders: a dark trough, a green fill, an amber knob.
    Picture back(100, 12, {25, 25, 35, 220});
    back.Fill(0, 0, 100, 1, {150, 150, 180, 255});
    back.Fill(0, 11, 100, 12, {150, 150, 180, 255});
    put("Resources/Gui/editor/slider_back.png", back);
    put("Resources/Gui/editor/slider_fill.png", Picture(100, 12, {40, 190, 80, 255}));
    Picture knob(30, 15, {230, 170, 40, 255});
    knob.Fill(13, 2, 17, 13, {90, 60, 10, 255});
    put("Resources/Gui/editor/slider_bar.png", knob);

    // The check box: an empty box, a lit box, and a box with a tick.
    for (int kind = 0; kind < 3; ++kind)
    {
        // Starts fully transparent, so the 2 pixels left outside the rim stay see-through.
        Picture box(32, 32, {0, 0, 0, 0});
        const Rgba rim = kind == 2 ? Rgba{255, 210, 90, 255} : Rgba{200, 210, 240, 255};
        box.Fill(2, 2, 30, 30, rim);
        // Drawn over the opaque rim, so its alpha stays 255 and not 240.
        box.Fill(5, 5, 27, 27, {30, 34, 50, 240});
        if (kind == 0)
            for (int i = 0; i < 16; ++i)
            {
                const int x = 8 + i;
                // The tick falls from (8, 16) to its lowest point at (13, 21), then climbs to (23,
                // 11). Each step is 2 wide and 3 high, so neighbouring steps overlap into an
                // unbroken stroke.
                const int y = i < 6 ? 16 + i : 21 - (i - 5);
                box.Fill(x, y - 1, x + 2, y + 2, {80, 230, 110, 255});
            }
        static const char* const names[] = {"check_checked.png", "check_up.png", "check_over.png"};
        put(std::string("Resources/Gui/") + names[kind], box);
    }
    if (library)
        FT_Done_FreeType(library);
    if (!drawn)
    {
        std::fprintf(stderr, "contentgen: the editor buttons' font (%s) is missing\n", kFont);
        ++failures;
    }
    return failures;
}

} // namespace content
