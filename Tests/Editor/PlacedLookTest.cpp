// What a newly placed object looks like: on an empty level under one point light, seen by a
// camera 20 units in front of the ground plane with deferred shading on (as a level's Resume
// leaves the renderer; the game's HUD along the bottom is not looked at), the moving platform and
// every entry of the three palette files are placed one at a time as the player does it (0 for
// the editor, a click on the kind's button, the period key to its variant, a click in the middle
// of the scene, 0 to leave) and the frame is read back. Each must show as an
// object of a size a level can use (neither a speck nor most of the screen) that the light shades
// (not black, not one flat colour).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Editor/LevelEditor.h"
#include "Editor/LevelRecord.h"
#include "Editor/Palettes.h"
#include "Editor/RecordFactory.h"
#include "Engine/Core/InputCodes.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/Renderer.h"
#include "Tests/Editor/EditorWorld.h"
#include "Tests/Support/BackBuffer.h"

namespace
{
/// What the read-back frame shows of the placed object: the rectangle of its lit pixels, how many
/// there are and how many colours they take.
struct Look
{
    int left = 0, top = 0, right = -1, bottom = -1;
    int lit = 0;
    int magenta = 0; ///< lit pixels of bright magenta: strong red and blue, next to no green
    size_t colours = 0;
    int Height() const { return bottom - top + 1; }
    int Width() const { return right - left + 1; }
};

class PlacedLookTest : public EditorLevel
{
protected:
    void SetUp() override
    {
        EditorLevel::SetUp();
        if (IsSkipped())
            return;
        light = new tePointLight();
        light->SetPosition(0.f, 3.f, 10.f);
        light->SetRadius(60.f);
        light->SetIntensity(2.f);
        light->SetColor(1.f, 1.f, 1.f);
        world->AddEntity(light, ET_LIGHT);
        teRenderer* renderer = teGetRenderer();
        renderer->SetCamera(levelCamera);
        renderer->EnableDeferredShading();
    }

    /// Places the kind's variant with the player's keys and clicks at the middle of the scene
    /// (the origin of the ground plane), leaves the editor, draws two frames and reads the look
    /// back; the object is removed again afterwards.
    Look Place(int kind, int variant)
    {
        Tap(TEK_0);
        EXPECT_TRUE(editor().IsActive());
        EXPECT_TRUE(ClickButton(kind)) << "the panel has the kind's button";
        for (int i = 0; i < variant; ++i)
            Tap(TEK_PERIOD);
        Click(screenWidth / 2, screenHeight / 2);
        EXPECT_EQ(records().GetRecords().size(), 1u) << "something is placed";
        if (!records().GetRecords().empty())
        {
            EXPECT_EQ(records().GetRecords()[0].TypeToPlace, kind);
            EXPECT_EQ(records().GetRecords()[0].Type, variant);
        }
        Tap(TEK_0);
        Pump();
        Pump();
        unsigned width = 0, height = 0;
        const std::vector<uint32_t> frame = teReadBackBuffer(&width, &height);
        records().ClearAll();
        Settle();
        Pump();
        Look look;
        look.left = static_cast<int>(width);
        look.top = static_cast<int>(height);
        std::set<uint32_t> colours;
        // Above the game's HUD panel.
        for (unsigned y = 0; y + kHudPanelRows < height; ++y)
            for (unsigned x = 0; x < width; ++x)
            {
                const uint32_t p = frame[static_cast<size_t>(y) * width + x];
                if (teBrightestChannel(p) < 24)
                    continue;
                ++look.lit;
                look.magenta += teIsMagenta(p) ? 1 : 0;
                colours.insert(p & 0xFFFFFFu);
                look.left = std::min(look.left, static_cast<int>(x));
                look.right = std::max(look.right, static_cast<int>(x));
                look.top = std::min(look.top, static_cast<int>(y));
                look.bottom = std::max(look.bottom, static_cast<int>(y));
            }
        look.colours = colours.size();
        return look;
    }

    /// The platform and every palette entry, as (kind, variant, name).
    struct Case
    {
        int kind, variant;
        std::string name;
    };
    std::vector<Case> Cases()
    {
        std::vector<Case> cases = {{TRK_PLATFORM, 0, "the moving platform"}};
        // The editor's first entry reads the palette files.
        Tap(TEK_0);
        Tap(TEK_0);
        const std::pair<int, const std::vector<tePaletteEntry>*> palettes[] = {{TRK_STATIC_OBJECT, &StaticPalette()},
                                                                              {TRK_PHYSICS_OBJECT, &PhysicsPalette()},
                                                                              {TRK_SHATTER, &ShatterPalette()}};
        for (const auto& palette : palettes)
        {
            EXPECT_FALSE(palette.second->empty()) << "the palette file of kind " << palette.first << " is read";
            for (size_t i = 0; i < palette.second->size(); ++i)
                cases.push_back({palette.first, static_cast<int>(i), (*palette.second)[i].Name});
        }
        return cases;
    }

    tePointLight* light = nullptr; ///< owned by the world
};
} // namespace

TEST_F(PlacedLookTest, ThePlatformAndEveryPaletteEntryPlaceALitObjectOfAUsableSize)
{
    const std::vector<Case> cases = Cases();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Look look = Place(c.kind, c.variant);
        EXPECT_GT(look.lit, 200) << "the object shows, lit";
        EXPECT_GT(look.Height(), screenHeight / 50) << "not a speck";
        EXPECT_LT(look.Height(), screenHeight / 2) << "not most of the screen";
        EXPECT_GT(look.colours, 6u) << "shaded, not one flat colour";
    }
}

TEST_F(PlacedLookTest, UnderTheFirstLevelsMagentaLightsAPlacedObjectKeepsItsShadingAndPicture)
{
    // One of the first level's route lights: strong, magenta, a few units in front of the plane.
    light->SetPosition(0.f, 4.f, 7.f);
    light->SetRadius(40.f);
    light->SetIntensity(5.f);
    light->SetColor(0.7f, 0.1f, 0.5f);
    for (const Case& c : Cases())
    {
        SCOPED_TRACE(c.name);
        const Look look = Place(c.kind, c.variant);
        EXPECT_GT(look.lit, 200) << "the object shows, lit";
        // The lit rims of stone courses may saturate; a surface that does so over a quarter of
        // it has lost its picture to the light.
        EXPECT_LT(look.magenta * 4, look.lit) << look.magenta << " of " << look.lit
                                               << " lit pixels are washed out to bright magenta";
    }
}
