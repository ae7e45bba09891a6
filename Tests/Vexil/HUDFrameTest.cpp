// The HUD over a level's frame, read back headless from the back buffer: a small test level (a
// temple prop under its orbiting lights, the ground sparks, the player) built with the level kit
// the way the playing states build theirs, played for a few frames through the frame shell, its
// input slot handing the frame's keys to the gameplay controller; and the HUD's labels on their
// plates at the resolutions the settings may give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "Engine/Core/InputCodes.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Frame/GameState.h"
#include "Engine/Gui/GuiLabel.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Render/Effect.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ScreenViewport.h"
#include "Engine/Scene/LifeComponent.h"
#include "Engine/Scene/World.h"
#include "Platform/Input/InputTestSeam.h"
#include "Tests/Support/BackBuffer.h"
#include "Tests/Support/GameFixture.h"
#include "Vexil/Entities/Player.h"
#include "Vexil/GameplayController.h"
#include "Vexil/HUD.h"
#include "Vexil/Levels/LevelKit.h"

namespace
{
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

/// A playing level of the usual shape: Load pushes the world, builds it and resets the HUD;
/// Resume shows the HUD and hands camera, world and player on; Update copies life and score
/// into the HUD; Pause takes them back; Unload pops the world.
class TestLevel : public GameState
{
public:
    explicit TestLevel(GameCore& core) : m_core(core) {}

    void Load() override
    {
        m_level = new teWorld;
        m_core.PushWorld(m_level);
        m_level->CreatePhysicsWorld();
        m_view = CreateLevelCamera();
        m_view->SetPosition(0.f, 10.f, 60.f);
        CreateTempleProp(0, D3DXVECTOR3(0.f, 0.f, 0.f), D3DXVECTOR3(0.f, 0.6f, 0.f));
        CreateGroundEmitter();
        m_player = CreatePlayer(0.f, 20.f);
        ResetHUDForLevel(95.5f);
    }
    void Init() override {}
    void Resume() override
    {
        vxHUD* hud = vxGetHUD();
        hud->Unfreeze();
        hud->Show();
        teRenderer* renderer = teGetRenderer();
        renderer->EnableDeferredShading();
        renderer->GetScreenViewport()->EnableMotionBlur();
        renderer->SetCamera(m_view);
        renderer->SetWorld(m_level);
        vxGameplayController::GetInstance().SetPlayer(m_player);
        vxGameplayController::GetInstance().SetCamera(m_view);
    }
    void HandleInput() override { vxGameplayController::GetInstance().HandleInput(); }
    void Update(float) override
    {
        vxHUD* hud = vxGetHUD();
        if (auto* life = m_player ? static_cast<teLifeComponent*>(m_player->GetComponent(CT_LIFE)) : nullptr)
            hud->SetHealth(life->GetHealth());
        hud->SetScore(tePlayer::GetStats().GetScore());
    }
    void Draw() override {}
    void Pause() override
    {
        vxGameplayController::GetInstance().SetPlayer(nullptr);
        vxGameplayController::GetInstance().SetCamera(nullptr);
        vxGetHUD()->Freeze();
        vxGetHUD()->Hide();
    }
    void Free() override {}
    void Unload() override
    {
        if (teRenderer* renderer = teGetRenderer())
        {
            renderer->SetCamera(nullptr);
            renderer->SetWorld(nullptr);
        }
        m_core.PopWorld();
    }

    tePlayer* Player() const { return m_player; }

private:
    GameCore& m_core;
    teWorld* m_level = nullptr;       ///< owned by the frame shell's stack
    teBasicCamera* m_view = nullptr;  ///< owned by the world
    tePlayer* m_player = nullptr;     ///< owned by the world
};

struct Rgb
{
    int r, g, b;
};

class HUDFrameTest : public GameFixture
{
protected:
    /// The back buffer as the last frame left it, top row first.
    std::vector<uint32_t> ReadBack()
    {
        std::vector<uint32_t> pixels;
        IDirect3DDevice9* device = teGetDevice();
        IDirect3DSurface9* back = nullptr;
        IDirect3DSurface9* copy = nullptr;
        if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) ||
            FAILED(device->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy,
                                                      nullptr)))
        {
            SAFE_RELEASE(back);
            return pixels;
        }
        D3DLOCKED_RECT locked;
        if (SUCCEEDED(device->GetRenderTargetData(back, copy)) &&
            SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        {
            pixels.resize(static_cast<size_t>(kWidth) * kHeight);
            for (int y = 0; y < kHeight; ++y)
                std::memcpy(&pixels[static_cast<size_t>(y) * kWidth],
                            static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, kWidth * 4);
            copy->UnlockRect();
        }
        copy->Release();
        back->Release();
        return pixels;
    }
    static Rgb At(const std::vector<uint32_t>& pixels, int x, int y)
    {
        const uint32_t p = pixels[static_cast<size_t>(y) * kWidth + x];
        return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
    }
    /// Pixels of the rectangle in the labels' gold (bright, red over green over blue).
    static int GoldPixels(const std::vector<uint32_t>& pixels, int x0, int y0, int x1, int y1)
    {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
            {
                const Rgb c = At(pixels, x, y);
                count += c.r > 150 && c.g > 90 && c.b < 100 && c.r > c.g && c.g > c.b;
            }
        return count;
    }

    /// The life bar's and the bullet-time bar's middles: red and blue.
    static void ExpectBars(const std::vector<uint32_t>& frame)
    {
        const Rgb life = At(frame, 590, kHeight - 60);
        EXPECT_GT(life.r, 140);
        EXPECT_LT(life.g, 80);
        const Rgb energy = At(frame, 680, kHeight - 60);
        EXPECT_GT(energy.b, 150);
        EXPECT_LT(energy.r, 100);
    }

    // The level outlives TearDown, whose state manager pops it.
    TestLevel level{core};
};
} // namespace

TEST_F(HUDFrameTest, TheHUDDrawsItsPanelBarsAndLabelsOverThePlayedLevel)
{
    ASSERT_EQ(teGetWindowManager()->GetScreenRect().right, kWidth);
    teGetGameStateManager()->ChangeState(&level);
    ASSERT_NE(level.Player(), nullptr);
    for (int i = 0; i < 4; ++i)
        Frame();
    const std::vector<uint32_t> frame = ReadBack();
    ASSERT_EQ(frame.size(), static_cast<size_t>(kWidth) * kHeight);

    // The panel: a gold rim along its top edge, dark bronze below.
    const Rgb rim = At(frame, 100, kHeight - 100);
    EXPECT_GT(rim.r, 180);
    EXPECT_GT(rim.g, 110);
    EXPECT_LT(rim.b, 90);
    const Rgb panel = At(frame, 100, kHeight - 60);
    EXPECT_LT(panel.r, 90);
    EXPECT_GE(panel.r, panel.b) << "bronze, not the scene's blue";
    // The life bar (full: 150 of 150) red, the bullet-time bar (full) blue, through the windows.
    ExpectBars(frame);
    const Rgb life = At(frame, 590, kHeight - 60);
    // The clock and the score in gold on their plates.
    EXPECT_GT(GoldPixels(frame, 200, 688, 548, kHeight), 150) << "Time:   01'35\".xx";
    EXPECT_GT(GoldPixels(frame, 898, 688, 1270, kHeight), 150) << "Score: ...";

    // Above the panel the level itself: not one flat colour.
    std::set<uint32_t> colours;
    for (int y = 0; y < kHeight - 110; y += 7)
        for (int x = 0; x < kWidth; x += 7)
            colours.insert(frame[static_cast<size_t>(y) * kWidth + x] & 0xFFFFFFu);
    EXPECT_GT(colours.size(), 20u);

    // The level copies the player's emptied life into the HUD: the bar shows dim. A hidden HUD
    // leaves the level's picture there.
    static_cast<teLifeComponent*>(level.Player()->GetComponent(CT_LIFE))->ChangeHealth(0.f, true);
    Frame();
    Frame();
    const Rgb emptied = At(ReadBack(), 590, kHeight - 60);
    EXPECT_LT(emptied.r, life.r / 2) << "an empty life bar";
    vxGetHUD()->Hide();
    Frame();
    const std::vector<uint32_t> hidden = ReadBack();
    EXPECT_LT(GoldPixels(hidden, 100, kHeight - 101, 101, kHeight - 98), 1);
    EXPECT_EQ(GoldPixels(hidden, 898, 688, 1270, kHeight), 0);
}

TEST_F(HUDFrameTest, AfterADeviceResetTheHUDDrawsAgain)
{
    teGetGameStateManager()->ChangeState(&level);
    Frame();
    TeD3DForceDeviceLost(teGetDevice());
    for (int i = 0; i < 4; ++i)
        Frame(); // lost, reset, then drawn again
    ASSERT_EQ(teGetDevice()->TestCooperativeLevel(), D3D_OK);
    const std::vector<uint32_t> frame = ReadBack();
    ASSERT_FALSE(frame.empty());
    ExpectBars(frame);
    EXPECT_GT(GoldPixels(frame, 898, 688, 1270, kHeight), 150) << "the labels' text after the reset";
}

TEST_F(HUDFrameTest, TheLevelsInputSlotDrivesThePlayerAndCommaSwitchesTheCompositeTechnique)
{
    teGetGameStateManager()->ChangeState(&level);
    Frame();
    teScreenViewport* viewport = teGetRenderer()->GetScreenViewport();
    ASSERT_TRUE(viewport->IsMotionBlur()) << "the level's Resume turned it on";
    ID3DXEffect* composite = viewport->GetCompositeEffect() ? viewport->GetCompositeEffect()->GetEffect() : nullptr;
    ASSERT_NE(composite, nullptr);

    const bool before = vxGameplayController::IsMotionBlurSwitchOn();
    for (bool expected : {!before, before})
    {
        InputTestSetKey(TEK_COMMA, true);
        Frame();
        InputTestSetKey(TEK_COMMA, false);
        Frame();
        EXPECT_EQ(viewport->IsMotionBlur(), expected);
        EXPECT_EQ(composite->GetCurrentTechnique(),
                  composite->GetTechniqueByName(expected ? "CompositeMotionBlur" : "CompositeNoMotionBlur"));
    }

    // D held for a third of a second: the player rolls right.
    teRigidBody* body = level.Player()->GetBody();
    ASSERT_NE(body, nullptr);
    const float x = body->GetPosition().x;
    InputTestSetKey(TEK_D, true);
    for (int i = 0; i < 20; ++i)
        Frame();
    InputTestSetKey(TEK_D, false);
    EXPECT_GT(body->GetVelocity().x, 1.f);
    EXPECT_GT(body->GetPosition().x, x + 0.1f);
}

namespace
{
struct ScreenSize
{
    int width, height;
};

void PrintTo(const ScreenSize& size, std::ostream* out)
{
    *out << size.width << " x " << size.height;
}

/// The HUD alone on a black screen of the parameter's size. Drawn with the labels' widest texts
/// and again with empty ones, the pixels that differ are the labels' own.
class HUDLabelFitTest : public GameFixture, public ::testing::WithParamInterface<ScreenSize>
{
protected:
    HUDLabelFitTest()
    {
        screenWidth = GetParam().width;
        screenHeight = GetParam().height;
    }
    std::vector<uint32_t> DrawHUD(const wchar_t* score, const wchar_t* time)
    {
        vxHUD* hud = Hud();
        hud->GetScoreLabel()->SetText(L"%ls", score);
        hud->GetTimeLabel()->SetText(L"%ls", time);
        IDirect3DDevice9* device = teGetDevice();
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.f, 0);
        device->BeginScene();
        hud->Draw();
        device->EndScene();
        unsigned width = 0, height = 0;
        std::vector<uint32_t> pixels = teReadBackBuffer(&width, &height);
        EXPECT_EQ(width, static_cast<unsigned>(screenWidth));
        EXPECT_EQ(height, static_cast<unsigned>(screenHeight));
        return pixels;
    }
};
} // namespace

TEST_P(HUDLabelFitTest, TheClockAndTheScoreStayOnTheirPlatesInsideThePanel)
{
    const int width = screenWidth, height = screenHeight;
    ASSERT_EQ(teGetWindowManager()->GetScreenRect().bottom, height);
    const std::vector<uint32_t> bare = DrawHUD(L"", L"");
    const std::vector<uint32_t> shown = DrawHUD(L"Score: -2147483648", L"Time:   59'59\".99");
    ASSERT_EQ(bare.size(), static_cast<size_t>(width) * height);
    ASSERT_EQ(shown.size(), bare.size());

    // The plates' columns on the stretched panel, and the rows every label pixel must keep to:
    // inside the panel and clear of the screen's last four rows.
    const int timeLeft = width * 190 / 1280, timeRight = width * 548 / 1280;
    const int scoreLeft = width * 888 / 1280, scoreRight = width * 1270 / 1280;
    const int top = height - 101, bottom = height - 4;
    int onTime = 0, onScore = 0, astray = 0, lowest = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const size_t i = static_cast<size_t>(y) * width + x;
            if (shown[i] == bare[i])
                continue;
            lowest = std::max(lowest, y);
            const bool rows = y >= top && y < bottom;
            if (rows && x >= timeLeft && x < timeRight)
                ++onTime;
            else if (rows && x >= scoreLeft && x < scoreRight)
                ++onScore;
            else
                ++astray;
        }
    EXPECT_GT(onTime, 40) << "the clock is drawn";
    EXPECT_GT(onScore, 40) << "the score is drawn";
    EXPECT_EQ(astray, 0) << "label pixels off their plates; the lowest on row " << lowest << " of " << height;
}

TEST_P(HUDLabelFitTest, TheFullBarsShowThroughThePanelsWindows)
{
    const int width = screenWidth, height = screenHeight;
    vxHUD* hud = Hud();
    hud->SetMaxHealth(150.f);
    hud->SetHealth(150.f);
    hud->SetBulletTimeMax(4.f, true);
    hud->Update(0.f);
    const std::vector<uint32_t> frame = DrawHUD(L"", L"");
    ASSERT_EQ(frame.size(), static_cast<size_t>(width) * height);
    // The middles of the two windows (x 553..628 and 631..728 of the 1280-wide panel).
    const auto at = [&](int x1280) {
        const uint32_t p = frame[static_cast<size_t>(height - 60) * width + static_cast<size_t>(x1280 * width / 1280)];
        return Rgb{static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
    };
    const Rgb life = at(590), energy = at(680);
    EXPECT_GT(life.r, 140) << "the life bar's red";
    EXPECT_LT(life.g, 80);
    EXPECT_GT(energy.b, 150) << "the bullet-time bar's blue";
    EXPECT_LT(energy.r, 100);
}

INSTANTIATE_TEST_SUITE_P(SettingsResolutions, HUDLabelFitTest,
                         ::testing::Values(ScreenSize{1280, 720}, ScreenSize{800, 600}, ScreenSize{640, 360},
                                           ScreenSize{1024, 768}, ScreenSize{1280, 1024}, ScreenSize{1920, 1080}),
                         [](const ::testing::TestParamInfo<ScreenSize>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });
