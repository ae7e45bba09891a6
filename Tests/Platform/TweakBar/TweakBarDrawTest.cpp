// The tweak bars drawn on a real device: upright where their definitions put them, side by side
// by default, folded while iconified, groups inside groups, and string fields that take what is
// typed through the message pump's SDL events.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "Platform/TweakBar/AntTweakBar.h"
#include "Platform/Win32/Window.h"
#include "Tests/Support/BackBuffer.h"
#include "Tests/Support/NoDevice.h"
#include "Tests/Support/TestDevice.h"

namespace
{
// The device, the window size told to the bars and the pixel checks share these two numbers, so
// item rectangles, mouse positions and back buffer pixels can be compared without scaling.
constexpr unsigned kWidth = 640;
constexpr unsigned kHeight = 360;

// Edges in window pixels, with y growing downwards: top is the smaller of the two vertical values.
struct Rect
{
    float left, top, right, bottom;
    float CentreX() const { return (left + right) / 2.f; }
    float CentreY() const { return (top + bottom) / 2.f; }
};

class TweakBarDrawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The device is asked for before the first Tw call here, as the bars draw with OpenGL.
        // TearDown runs even when SetUp ends early, so its two calls must also cope with a TwInit
        // that was not reached.
        if (!m_device.Get())
            TE_SKIP_WITHOUT_DEVICE() << "no OpenGL";
        // A bar left over from elsewhere would take up a default place and shift the bars a test
        // expects to find.
        TwDeleteAllBars();
        ASSERT_EQ(TwInit(TW_OPENGL, nullptr), 1);
        TwWindowSize(kWidth, kHeight);
    }
    void TearDown() override
    {
        TwDeleteAllBars();
        TwTerminate();
    }

    /// One frame: a black back buffer, the bars drawn over it, what it holds read back.
    void Draw()
    {
        IDirect3DDevice9* device = m_device.Get();
        // Black is the reference for Lit: whatever has a colour after this was put there by the
        // bars.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.f, 0);
        device->BeginScene();
        ASSERT_EQ(TwDraw(), 1);
        device->EndScene();
        unsigned width = 0, height = 0;
        m_pixels = teReadBackBuffer(device, &width, &height);
        // Lit indexes without a bounds check, so a short or differently sized read-back has to
        // stop here. The assertion leaves only Draw; a test that must not go on wraps the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(m_pixels.size(), static_cast<size_t>(kWidth) * kHeight);
    }
    // Rows are stored from the top, so (30, 35) is pixel 35 * 640 + 30 = 22430. The mask drops the
    // alpha byte, which the clear sets to 0xFF and which would make black count as lit.
    bool Lit(int x, int y) const { return (m_pixels[y * kWidth + x] & 0x00FFFFFFu) != 0; }
    // Gives false and leaves the rectangle as it was when the item has no row on screen, as in a
    // folded bar. The answer reflects the frame drawn last, so Draw has to come first.
    static bool ItemRect(const char* bar, const char* name, Rect* rect)
    {
        float r[4];
        if (!TwTestItemRect(bar, name, r))
            return false;
        *rect = {r[0], r[1], r[2], r[3]};
        return true;
    }
    /// Hands SDL events to the message pump, as the window system would, and draws one frame.
    void Send(std::initializer_list<SDL_Event> events)
    {
        // The loop copies each event because SDL_PushEvent takes a pointer to a non-const one. It
        // returns 1 when queued and 0 when a filter dropped the event, so both a drop and an error
        // fail here.
        for (SDL_Event event : events)
            ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        MSG message;
        // Runs until the queue is empty, so all the events of one call reach the bars before a
        // single frame is drawn. That is what makes a press and its release fall within one frame.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        {
        }
        Draw();
    }
    /// A click as quick as a mouse gives: moved there, pressed and let go within one frame.
    void Click(float x, float y)
    {
        // The move is sent in a frame of its own, so the pointer is already over the item when the
        // press comes. Coordinates lose their fraction: 36.7 becomes 36.
        SDL_Event motion = {};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = static_cast<Sint32>(x);
        motion.motion.y = static_cast<Sint32>(y);
        Send({motion});
        SDL_Event down = {};
        down.type = SDL_MOUSEBUTTONDOWN;
        down.button.button = SDL_BUTTON_LEFT;
        down.button.state = SDL_PRESSED;
        down.button.x = static_cast<Sint32>(x);
        down.button.y = static_cast<Sint32>(y);
        // Copying the press keeps button and position the same, so the release lands on the item
        // that was pressed.
        SDL_Event up = down;
        up.type = SDL_MOUSEBUTTONUP;
        up.button.state = SDL_RELEASED;
        Send({down, up});
        // One more frame without input, so that an effect showing up a frame after the release is
        // there when Click returns.
        Draw();
    }
    void Type(const char* text)
    {
        SDL_Event event = {};
        event.type = SDL_TEXTINPUT;
        // The whole text travels in one event and is cut silently if it does not fit the event's
        // fixed array. The zeroed event supplies the terminator that strncpy leaves out when it
        // fills its count.
        std::strncpy(event.text.text, text, sizeof(event.text.text) - 1);
        Send({event});
    }
    /// A key tapped within one frame.
    void Key(SDL_Scancode scancode)
    {
        SDL_Event down = {};
        down.type = SDL_KEYDOWN;
        // The key symbol stays zero, so the tap is recognised by its scancode alone.
        down.key.keysym.scancode = scancode;
        SDL_Event up = down;
        up.type = SDL_KEYUP;
        Send({down, up});
        Draw();
    }

    TestDevice m_device{kWidth, kHeight};
    // Empty until the first Draw and replaced by each one; Lit may be called only after a Draw
    // that passed.
    std::vector<uint32_t> m_pixels;
};

TEST_F(TweakBarDrawTest, BarsStandUprightWhereTheirDefinitionsPutThem)
{
    // The bars are given the addresses of these variables, so they have to outlive the last frame
    // that draws them.
    float speed = 1.f;
    int count = 3;
    TwBar* upper = TwNewBar("Upper");
    TwAddVarRW(upper, "speed", TW_TYPE_FLOAT, &speed, "");
    TwBar* lower = TwNewBar("Lower");
    TwAddVarRW(lower, "count", TW_TYPE_INT32, &count, "");
    // One string defines both bars, a line for each.
    ASSERT_EQ(TwDefine(" Upper position='20 30' size='200 120' \n Lower position='300 200' size='220 100' "), 1);
    ASSERT_NO_FATAL_FAILURE(Draw());

    Rect rect;
    ASSERT_TRUE(ItemRect("Upper", "speed", &rect));
    // Upper covers x from 20 to 20 + 200 = 220 and y from 30 to 30 + 120 = 150. The row has to lie
    // inside, and below y = 30 because the title comes first.
    EXPECT_GE(rect.left, 20.f);
    EXPECT_LE(rect.right, 220.f);
    EXPECT_GT(rect.top, 30.f) << "below the title";
    EXPECT_LT(rect.bottom, 150.f);
    ASSERT_TRUE(ItemRect("Lower", "count", &rect));
    EXPECT_GE(rect.left, 300.f);
    EXPECT_GT(rect.top, 200.f);

    // The pixels: each bar's title row where its position says, nothing at its mirror image.
    const struct
    {
        // Each title is probed five pixels below its bar's top edge. The mirrored rows are 360 -
        // 35 = 325 and 360 - 205 = 155; neither bar covers them at that x, so a picture drawn
        // upside down would light them and fail.
        int x, y;
        bool lit;
    } probes[] = {
        {30, 35, true}, {30, static_cast<int>(kHeight) - 35, false},   // Upper's title
        {310, 205, true}, {310, static_cast<int>(kHeight) - 205, false}, // Lower's title
        {600, 20, false},                                                // beside both
    };
    for (const auto& probe : probes)
        EXPECT_EQ(Lit(probe.x, probe.y), probe.lit) << probe.x << ", " << probe.y;
}

TEST_F(TweakBarDrawTest, BarsWithoutAPositionStandSideBySideThenFurtherDown)
{
    float values[3] = {};
    const char* names[3] = {"First", "Second", "Third"};
    for (int i = 0; i < 3; ++i)
        TwAddVarRW(TwNewBar(names[i]), "value", TW_TYPE_FLOAT, &values[i], "");
    ASSERT_NO_FATAL_FAILURE(Draw());
    Rect rects[3];
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(ItemRect(names[i], "value", &rects[i])) << names[i];
        EXPECT_GE(rects[i].top, 0.f);
        EXPECT_LT(rects[i].bottom, static_cast<float>(kHeight));
    }
    // 640 pixels hold two bars of 260 side by side; the third starts a row further down, its
    // title below the first bar's.
    EXPECT_GE(rects[1].left, rects[0].right);
    // Each bar holds a single variable, so its row sits at the same offset in each of them and
    // comparing rows compares the bars.
    EXPECT_FLOAT_EQ(rects[1].top, rects[0].top);
    EXPECT_FLOAT_EQ(rects[2].left, rects[0].left);
    EXPECT_GT(rects[2].top, rects[0].bottom);
}

TEST_F(TweakBarDrawTest, AnIconifiedBarShowsNoVariablesUntilOpenedAgain)
{
    float value = 0.f;
    TwAddVarRW(TwNewBar("Button 1"), "posX", TW_TYPE_FLOAT, &value, "group=Position label='X'");
    Rect rect;
    // Folding is tried from the initial state, then undone, then repeated on a bar that was opened
    // by definition. The bar's name contains a space and therefore needs the quotes.
    for (const char* iconified : {"true", "false", "true"})
    {
        ASSERT_EQ(TwDefine((std::string("'Button 1' iconified=") + iconified).c_str()), 1);
        ASSERT_NO_FATAL_FAILURE(Draw());
        EXPECT_EQ(ItemRect("Button 1", "posX", &rect), std::string(iconified) == "false") << iconified;
    }
}

TEST_F(TweakBarDrawTest, GroupsStandTogetherInsideTheirParentGroups)
{
    std::string texture;
    std::string sound;
    float x = 0.f;
    TwBar* bar = TwNewBar("Button 2");
    // The variables are added as Up, Position, Up. Rows in plain order of adding would put posX
    // between the two strings, so the order checked below can only come from grouping.
    TwAddVarRW(bar, "uptex", TW_TYPE_STDSTRING, &texture, "group='Up' label='Texture'");
    TwAddVarRW(bar, "posX", TW_TYPE_FLOAT, &x, "group=Position label='X'");
    TwAddVarRW(bar, "upsnd", TW_TYPE_STDSTRING, &sound, "group='Up' label='Sound'");
    // The path names a group instead of a variable, and the parent group is first mentioned here:
    // the definition creates it. An unknown name gives 0, which leaves the layout alone.
    EXPECT_EQ(TwDefine("'Button 2'/'Up' group='Appearance'"), 1);
    EXPECT_EQ(TwDefine("'Button 2'/Position group='Layout'"), 1);
    EXPECT_EQ(TwDefine("'Button 2'/'Nowhere' group='Layout'"), 0) << "no such variable or group";
    ASSERT_EQ(TwDefine("'Button 2' position='10 10' size='300 320'"), 1);
    ASSERT_NO_FATAL_FAILURE(Draw());
    Rect tex, snd, pos;
    ASSERT_TRUE(ItemRect("Button 2", "uptex", &tex));
    ASSERT_TRUE(ItemRect("Button 2", "upsnd", &snd));
    ASSERT_TRUE(ItemRect("Button 2", "posX", &pos));
    EXPECT_LT(tex.top, snd.top);
    EXPECT_LT(snd.top, pos.top) << "the Up group's members stand together, before the next group";
    // The bar's left edge is at x = 10. A row nested two groups deep has to start more than 8
    // pixels further in.
    EXPECT_GT(tex.left, 10.f + 8.f) << "indented under Appearance and Up";
}

TEST_F(TweakBarDrawTest, AStringFieldTakesWhatIsTyped)
{
    std::string saveName;
    std::string fixed = "locked";
    TwBar* bar = TwNewBar("GUI Elements");
    TwAddVarRW(bar, "gSaveFilename", TW_TYPE_STDSTRING, &saveName, "group=Save label='File Name'");
    TwAddVarRO(bar, "gShown", TW_TYPE_STDSTRING, &fixed, "group=Save label='Shown'");
    ASSERT_EQ(TwDefine("'GUI Elements' position='16 16'"), 1);
    ASSERT_NO_FATAL_FAILURE(Draw());
    Rect field;
    ASSERT_TRUE(ItemRect("GUI Elements", "gSaveFilename", &field));
    // A click on the row starts editing; 20 pixels from its left edge is still well inside it.
    Click(field.left + 20.f, field.CentreY());
    Type("my_layout");
    // The bound string changes as text arrives, with no Enter needed to confirm it.
    EXPECT_EQ(saveName, "my_layout");
    // Backspace takes the last character: "my_layout" becomes "my_layou", and the capital S typed
    // next gives "my_layouS".
    Key(SDL_SCANCODE_BACKSPACE);
    Type("S");
    EXPECT_EQ(saveName, "my_layouS");

    Rect shown;
    ASSERT_TRUE(ItemRect("GUI Elements", "gShown", &shown));
    // This click also has to end the editing of the first field. Otherwise the "x" would be added
    // to saveName, which the last check rules out.
    Click(shown.left + 20.f, shown.CentreY());
    Type("x");
    EXPECT_EQ(fixed, "locked") << "a read-only string is not edited";
    EXPECT_EQ(saveName, "my_layouS");
}

// As the GUI layout editor's "createButton" does: the callback adds bars, and a button to the
// bar being drawn.
TEST_F(TweakBarDrawTest, AClickWithinOneFramePressesAButtonOnceEvenWhenItAddsBars)
{
    // State passed to the callback through its void pointer, since a lambda that captures cannot
    // become a plain function pointer. The count is raised before it serves as an index, so two
    // clicks use values[1] and values[2]; a third click would need a longer array.
    struct Clicks
    {
        TwBar* main = nullptr;
        int count = 0;
        float values[3] = {};
    } clicks;
    clicks.main = TwNewBar("GUI Elements");
    const TwButtonCallback create = [](void* data) {
        auto* c = static_cast<Clicks*>(data);
        const std::string name = "Button " + std::to_string(++c->count);
        TwAddVarRW(TwNewBar(name.c_str()), "posX", TW_TYPE_FLOAT, &c->values[c->count], "group=Position");
        for (int i = 0; i < 8; ++i) // enough bars and variables to move both lists in memory
            TwAddButton(c->main, ("Open " + name + " " + std::to_string(i)).c_str(), [](void*) {}, nullptr,
                        "group=Elements");
    };
    TwAddButton(clicks.main, "createButton", create, &clicks, "group=Create");
    ASSERT_EQ(TwDefine("'GUI Elements' position='16 16' size='260 300'"), 1);
    ASSERT_NO_FATAL_FAILURE(Draw());
    Rect button;
    ASSERT_TRUE(ItemRect("GUI Elements", "createButton", &button));
    for (int click = 1; click <= 2; ++click)
    {
        // The rectangle was read once, before the first click, so the second click relies on the
        // row staying put while the Elements group grows below it.
        Click(button.CentreX(), button.CentreY());
        Draw();
        // Click draws three frames and one more follows. An equal count shows that the press was
        // neither missed in the short tap nor repeated in the later frames.
        EXPECT_EQ(clicks.count, click);
    }
    Rect drawn;
    // The first button and the bar added by the second click are both drawn, so what the callback
    // adds in the middle of a frame really joins the lists.
    EXPECT_TRUE(ItemRect("GUI Elements", "Open Button 2 0", &drawn));
    EXPECT_TRUE(ItemRect("Button 2", "posX", &drawn));
}

} // namespace
