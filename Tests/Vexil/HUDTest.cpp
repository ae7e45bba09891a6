// The HUD inside the real frame shell: the clock and score texts and colours, health clamping,
// the bullet-time energy cycle with the time scale and the post-processing brightness, freezing
// and holding, a fading level keeping its brightness, and the HUD drawn over a level's frame.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "Engine/Frame/GameCore.h"
#include "Engine/Gui/GuiLabel.h"
#include "Engine/Render/Postprocessing.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/Effect.h"
#include "Tests/Support/GameFixture.h"
#include "Vexil/HUD.h"

namespace
{
// Most tests set a value on the HUD, call Update with a chosen number of seconds and read the
// result, so each step's arithmetic is exact and needs no real waiting. Besides the HUD's own
// state, two shared outputs are watched: the core's time scale and the renderer's brightness.
// Bullet time needs its budget set and a request made before the Update that drains it. The last
// test goes through Frame instead, to see which time the shell hands over.
constexpr uint32_t kNormalColor = 0xFFEBAC24u;  // 255, 235, 172, 36
constexpr uint32_t kWarningColor = 0xFFFF7C24u; // 255, 255, 124, 36

class HUDTest : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        // A skip inside the base SetUp only returns from that function, so without this check the
        // code below would run with nothing set up.
        if (IsSkipped())
            return;
        hud = Hud();
        ASSERT_NE(hud, nullptr) << "the frame shell made the HUD at set-up";
    }
    float TimeScale() const { return core.GetTimeScale(); }
    // Reads what the renderer holds rather than the HUD's strength, because the two part ways
    // while a level fades.
    float Brightness() const { return teGetRenderer()->GetPostprocessing()->GetBrightness(); }
    /// The budget of a level: 4 s full, 0.25 s per second back.
    void LevelBudget()
    {
        // True also fills the energy to the new maximum; false, as used in later tests, changes
        // the maximum alone.
        hud->SetBulletTimeMax(4.f, true);
        hud->SetRegenRate(0.25f);
    }

    vxHUD* hud = nullptr;
};

std::string Narrow(const std::wstring& text)
{
    // Cuts every wide character down to a char, which is right only for ASCII text such as these
    // labels carry.
    return std::string(text.begin(), text.end());
}
} // namespace

TEST_F(HUDTest, ClockTextCutsToHundredthsAndWarnsOnlyBetweenZeroAndTwentySeconds)
{
    struct Case
    {
        float clock;
        const char* text;
        uint32_t color;
    };
    // Two rows pull against each other: 1.29 is stored a hair low yet must show 29, while 599.999
    // must stay at 59.99 and not round up to ten minutes. For the wrap, 3725.5 s is 62 minutes 5.5
    // s, shown as 02'05".50.
    const Case cases[] = {
        {25.f, "Time:   00'25\".00", kNormalColor},
        {20.f, "Time:   00'20\".00", kNormalColor},     // 20 itself is not below 20
        {19.5f, "Time:   00'19\".50", kWarningColor},
        {0.995f, "Time:   00'00\".99", kWarningColor},  // cut, never ".100"
        {1.29f, "Time:   00'01\".29", kWarningColor},   // stored as 1.28999996
        {0.f, "Time:   00'00\".00", kNormalColor},      // at 0 the warning ends
        {61.25f, "Time:   01'01\".25", kNormalColor},
        {599.999f, "Time:   09'59\".99", kNormalColor},
        {3725.5f, "Time:   02'05\".50", kNormalColor},  // minutes wrap at 60
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.clock);
        hud->SetTimeLeft(c.clock);
        // A step of 0 seconds rewrites the text and colour without moving the clock.
        hud->Update(0.f);
        EXPECT_EQ(Narrow(hud->GetTimeLabel()->GetText()), c.text);
        EXPECT_EQ(hud->GetTimeLabel()->GetColor(), c.color);
    }
}

TEST_F(HUDTest, ClockCountsDownInRealTimeAndStopsAtZero)
{
    hud->SetTimeLeft(1.f);
    hud->Update(0.25f);
    EXPECT_FLOAT_EQ(hud->GetTimeLeft(), 0.75f);
    // 0.75 - 5 would be -4.25, so the clamp at zero is what gives exactly 0.
    hud->Update(5.f);
    EXPECT_EQ(hud->GetTimeLeft(), 0.f) << "never below 0";
    EXPECT_EQ(Narrow(hud->GetTimeLabel()->GetText()), "Time:   00'00\".00");
    EXPECT_EQ(hud->GetTimeLabel()->GetColor(), kNormalColor);

    // A broken value handed straight to the text shows 0 rather than garbage.
    teGuiLabel label;
    // NaN fails every ordered comparison, so a plain test for below zero would let it through, and
    // neither it nor infinity has a valid integer value to print.
    for (float bad : {-3.5f, NAN, INFINITY})
    {
        vxHUD::SetTimeText(&label, bad);
        EXPECT_EQ(Narrow(label.GetText()), "Time:   00'00\".00") << bad;
    }
    vxHUD::SetTimeText(nullptr, 1.f); // no label: nothing happens
}

TEST_F(HUDTest, ScoreLabelShowsTheScoreInTenColumnsInTheHUDColour)
{
    struct Case
    {
        int score;
        const char* text;
    };
    // The number is padded on the left to ten characters, so 1234 gets six extra spaces. INT_MIN
    // takes eleven with its sign and must run one column over rather than lose a digit.
    for (const Case& c : {Case{0, "Score:          0"}, Case{1234, "Score:       1234"},
                          Case{INT_MAX, "Score: 2147483647"}, Case{INT_MIN, "Score: -2147483648"}})
    {
        hud->SetScore(c.score);
        hud->Update(0.016f);
        EXPECT_EQ(Narrow(hud->GetScoreLabel()->GetText()), c.text);
    }
    EXPECT_EQ(hud->GetScoreLabel()->GetColor(), kNormalColor);
    for (teGuiLabel* label : {hud->GetScoreLabel(), hud->GetTimeLabel()})
    {
        EXPECT_EQ(label->GetFace(), L"Papyrus");
        EXPECT_EQ(label->GetFontSize(), 40u);
    }
    EXPECT_EQ(hud->GetScoreLabel()->GetTextRect().left, 898);
    EXPECT_EQ(hud->GetTimeLabel()->GetTextRect().left, 200);
}

TEST_F(HUDTest, HealthIsClampedToZeroAndTheMaximum)
{
    // The maximum comes first because SetHealth clamps against it: 200 is kept as 150.
    hud->SetMaxHealth(150.f);
    struct Case
    {
        float given, kept;
    };
    for (const Case& c : {Case{75.f, 75.f}, Case{200.f, 150.f}, Case{-5.f, 0.f}, Case{150.f, 150.f}, Case{0.f, 0.f}})
    {
        hud->SetHealth(c.given);
        EXPECT_EQ(hud->GetHealth(), c.kept) << c.given;
    }
    ASSERT_NE(hud->GetLifeEffect(), nullptr) << "health_gui.fx loads";
    // A non-null effect is not taken as proof of a usable one, so its techniques are counted too
    // and the errors printed if there are none.
    EXPECT_FALSE(hud->GetLifeEffect()->GetTechniqueNames().empty()) << hud->GetLifeEffect()->GetErrors();
    ASSERT_NE(hud->GetBulletTimeEffect(), nullptr) << "btime_gui.fx loads";
    EXPECT_FALSE(hud->GetBulletTimeEffect()->GetTechniqueNames().empty());
    ASSERT_NE(hud->GetPanelEffect(), nullptr) << "ssdrawing.fx loads";
    EXPECT_FALSE(hud->GetPanelEffect()->GetTechniqueNames().empty());
}

TEST_F(HUDTest, BulletTimeDrainsExhaustsRegrowsAndReactivatesAbove1Point4Seconds)
{
    LevelBudget();
    EXPECT_TRUE(hud->RequestBulletTime(true));
    EXPECT_TRUE(hud->IsBulletTimeActive());

    // Active: real-time drain, time scale 0.25, brightness up by 3 per second.
    hud->Update(0.1f);
    // 4 - 0.1 = 3.9 s of energy, and the strength rises from 1 by 3 x 0.1 to 1.3.
    EXPECT_NEAR(hud->GetBulletTime(), 3.9f, 1e-5f);
    EXPECT_EQ(TimeScale(), 0.25f);
    EXPECT_NEAR(hud->GetStrength(), 1.3f, 1e-5f);
    EXPECT_NEAR(Brightness(), 1.3f, 1e-5f);
    // Ten more steps bring the active time to 1.1 s. Uncapped, the strength would reach 1 + 3 x
    // 1.1 = 4.3.
    for (int i = 0; i < 10; ++i)
        hud->Update(0.1f);
    EXPECT_EQ(hud->GetStrength(), 2.5f) << "capped at 2.5 after half a second";
    EXPECT_EQ(Brightness(), 2.5f);

    // Running dry: exhausted, inactive, scale back to 1, energy 0.
    hud->Update(3.f);
    // About 2.9 s of energy were left, so a single step of 3 s overshoots and has to end at
    // exactly 0.
    EXPECT_FALSE(hud->IsBulletTimeActive());
    EXPECT_TRUE(hud->IsExhausted());
    EXPECT_EQ(hud->GetBulletTime(), 0.f);
    EXPECT_EQ(TimeScale(), 1.f);

    // Inactive: the brightness falls back at the same rate, the energy regrows.
    EXPECT_FALSE(hud->RequestBulletTime(false));
    hud->Update(0.25f);
    // 2.5 - 3 x 0.25 = 1.75, while the energy regrows by 0.25 x 0.25 = 0.0625.
    EXPECT_NEAR(hud->GetStrength(), 1.75f, 1e-5f);
    EXPECT_NEAR(Brightness(), 1.75f, 1e-5f);
    EXPECT_NEAR(hud->GetBulletTime(), 0.0625f, 1e-6f);
    hud->Update(1.f);
    EXPECT_EQ(hud->GetStrength(), 1.f) << "not below 1";

    // Exhausted: a request fails until the energy is above 1.4 s (1.4 itself is not enough).
    hud->SetBulletTimeMax(1.4f, false); // the refill stops at exactly 1.4 s
    // Ten seconds would add 2.5 s, so the lowered maximum stops the energy right on the threshold,
    // a value that summed steps could miss by rounding.
    hud->Update(10.f);
    EXPECT_EQ(hud->GetBulletTime(), 1.4f);
    EXPECT_TRUE(hud->IsExhausted());
    EXPECT_TRUE(hud->RequestBulletTime(true)) << "the request's own answer is what was asked";
    EXPECT_FALSE(hud->IsBulletTimeActive());
    hud->SetBulletTimeMax(4.f, false);
    // 0.04 s at 0.25 per second adds 0.01, and 1.41 is enough to lift the exhaustion.
    hud->Update(0.04f);
    EXPECT_FALSE(hud->IsExhausted());
    hud->RequestBulletTime(true);
    EXPECT_TRUE(hud->IsBulletTimeActive());

    // Releasing the request ends it; the energy refills up to the budget only.
    hud->RequestBulletTime(false);
    hud->Update(100.f);
    EXPECT_EQ(hud->GetBulletTime(), 4.f);
    EXPECT_EQ(TimeScale(), 1.f);
}

TEST_F(HUDTest, HalfASecondOfEnergyStillActivatesAndTheNextUpdateExhaustsIt)
{
    hud->SetBulletTimeMax(4.f, false);
    hud->AddBulletTime(0.5f);
    hud->RequestBulletTime(true);
    EXPECT_TRUE(hud->IsBulletTimeActive()) << "not exhausted: any energy will do";
    // 0.5 - 0.6 falls below zero, which sets the exhausted state; only from then on does the 1.4 s
    // threshold apply.
    hud->Update(0.6f);
    EXPECT_FALSE(hud->IsBulletTimeActive());
    EXPECT_TRUE(hud->IsExhausted());
    EXPECT_EQ(TimeScale(), 1.f);

    // The slow-motion item's second is clamped to the budget, and energy never goes negative.
    hud->AddBulletTime(10.f);
    // No Update runs in between, so AddBulletTime itself must do the clamping at both ends.
    EXPECT_EQ(hud->GetBulletTime(), 4.f);
    hud->AddBulletTime(-10.f);
    EXPECT_EQ(hud->GetBulletTime(), 0.f);
}

TEST_F(HUDTest, FrozenOrHeldNothingMovesAndTheTimeScaleStays)
{
    LevelBudget();
    hud->SetTimeLeft(30.f);
    hud->RequestBulletTime(true);
    hud->Update(0.1f);
    ASSERT_EQ(TimeScale(), 0.25f);
    // The request is withdrawn before the freeze, so an Update that did its normal work would put
    // the scale back to 1. A scale still at 0.25 shows that it did not.
    hud->RequestBulletTime(false);

    hud->Freeze();
    hud->Update(1.f);
    EXPECT_FLOAT_EQ(hud->GetTimeLeft(), 29.9f);
    EXPECT_NEAR(hud->GetBulletTime(), 3.9f, 1e-5f);
    EXPECT_EQ(TimeScale(), 0.25f) << "a frozen HUD leaves the time scale alone";
    hud->Unfreeze();

    hud->ToggleHold();
    EXPECT_TRUE(hud->IsHeld());
    hud->Update(1.f);
    EXPECT_FLOAT_EQ(hud->GetTimeLeft(), 29.9f);
    EXPECT_EQ(TimeScale(), 0.25f);
    hud->ToggleHold();
    hud->Update(1.f);
    EXPECT_FLOAT_EQ(hud->GetTimeLeft(), 28.9f);
    // The withdrawal made before the freeze takes effect only now, in the first Update that runs
    // freely.
    EXPECT_EQ(TimeScale(), 1.f);
}

TEST_F(HUDTest, WhileTheLevelFadesOutBulletTimeLeavesTheBrightnessToIt)
{
    LevelBudget();
    // The strength stays between 1 and 2.5, so 0.4 cannot come from bullet time.
    teGetRenderer()->GetPostprocessing()->SetBrightness(0.4f);
    hud->SetLevelFading(true);
    hud->RequestBulletTime(true);
    hud->Update(0.2f);
    EXPECT_EQ(TimeScale(), 0.25f);
    EXPECT_NEAR(hud->GetStrength(), 1.6f, 1e-5f);
    EXPECT_FLOAT_EQ(Brightness(), 0.4f) << "the fade's value";
    hud->RequestBulletTime(false);
    hud->Update(0.1f);
    EXPECT_FLOAT_EQ(Brightness(), 0.4f) << "the falling strength does not write either";
    hud->SetLevelFading(false);
    hud->Update(0.1f);
    // The strength went from 1.6 to 1.3 and now to 1. With the fade over it is written again,
    // replacing 0.4.
    EXPECT_NEAR(Brightness(), 1.f, 1e-5f);
}

TEST_F(HUDTest, TheFrameShellUpdatesTheHUDWithTheUnscaledFrameTime)
{
    hud->SetTimeLeft(10.f);
    core.frameSeconds = 0.5;
    Frame();
    Frame();
    EXPECT_NEAR(hud->GetTimeLeft(), 9.5f, 1e-3f) << "the second frame counts the first one's time";
    LevelBudget();
    hud->RequestBulletTime(true);
    Frame();
    EXPECT_EQ(TimeScale(), 0.25f);
    Frame();
    // Four frames have counted three half seconds: 10 - 1.5 = 8.5. Had the last one been slowed,
    // it would have taken 0.125 and left 8.875.
    EXPECT_NEAR(hud->GetTimeLeft(), 8.5f, 1e-3f) << "real time, not the slowed world's";
}
