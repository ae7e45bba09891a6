#include "Vexil/HUD.h"

#include <algorithm>
#include <cmath>

#include "Engine/Frame/GameCore.h"
#include "Engine/Gui/GuiLabel.h"
#include "Engine/Gui/GuiServices.h"
#include "Engine/Gui/GuiText.h"
#include "Engine/Render/Effect.h"
#include "Engine/Render/Postprocessing.h"
#include "Engine/Render/Primitives.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/Texture.h"
#include "Engine/Scene/World.h"

namespace
{
vxHUD* g_hud = nullptr;

// Bullet time.
constexpr float kBulletTimeScale = 0.25f;  ///< the world's time scale while it runs
constexpr float kReactivationEnergy = 1.4f; ///< seconds of energy that end exhaustion
constexpr float kMaxStrength = 2.5f;       ///< post-processing brightness at full bullet time
constexpr float kStrengthRate = 3.f;       ///< brightness per second, up and down

// Layout, in pixels of a 1280-wide screen (H: the client height); x and widths follow the width.
constexpr float kPanelHeight = 101.f;            ///< panel at (0, H - 101), full width
constexpr float kBarTop = 100.f;                 ///< bars at H - 100
constexpr float kLifeX = 553.f, kLifeWidth = 75.f;
constexpr float kBulletTimeX = 623.f, kBulletTimeWidth = 105.f;
constexpr float kBarHeight = 100.f;
constexpr int kPanelIndex = 612402, kLifeIndex = 612403, kBulletTimeIndex = 612404;
// The labels lie on the panel's two plates. The panel is stretched across the screen's width, so
// the plates (x 200..546 and 898..1268 of a 1280-wide panel, inner rows 64..97 of its 101) move
// and widen with the width while their rows stay; the font follows the width up to its 40 at 1280.
constexpr float kPanelReferenceWidth = 1280.f;
constexpr float kTimeLeft = 200.f, kTimeRight = 546.f;
constexpr float kScoreLeft = 898.f, kScoreRight = 1268.f;
constexpr float kPlateMiddleRow = 81.f; ///< the text's cell is centred on this row of the panel
constexpr float kPlateBottomRow = 97.f; ///< the text is clipped below this row
constexpr unsigned kFontSize = 40;
constexpr unsigned kSmallestFontSize = 6;
const wchar_t* const kFontFace = L"Papyrus";
/// Without a window manager the HUD lays itself out for the game's default client area.
constexpr float kDefaultWidth = 1280.f, kDefaultHeight = 720.f;

// Colours (alpha, red, green, blue).
constexpr uint8_t kNormal[4] = {255, 235, 172, 36};
constexpr uint8_t kWarning[4] = {255, 255, 124, 36}; ///< the clock while 0 < clock < 20
constexpr float kWarningSeconds = 20.f;

const wchar_t* const kPanelTexture = L"Resources\\Textures\\GUI\\gui_bottom.png";
const wchar_t* const kLifeTexture = L"Resources\\Textures\\GUI\\life_bar.png";
const wchar_t* const kBulletTimeTexture = L"Resources\\Textures\\GUI\\btime_bar.png";
const wchar_t* const kPanelEffect = L"Resources\\Shaders\\Effects\\ssdrawing.fx";
const wchar_t* const kLifeEffect = L"Resources\\Shaders\\Effects\\health_gui.fx";
const wchar_t* const kBulletTimeEffect = L"Resources\\Shaders\\Effects\\btime_gui.fx";

template <class T> void Referenced(T*& slot, T* resource)
{
    slot = resource;
    if (slot)
        slot->AddRef();
}

void ReleaseEffect(teEffect*& effect)
{
    if (effect)
        effect->Release();
    effect = nullptr;
}

void SetColor(teGuiLabel* label, const uint8_t color[4])
{
    label->SetColor(color[0], color[1], color[2], color[3]);
}

/// The font size of the labels on a screen of the width: 40 from 1280 pixels up, less below.
unsigned LabelFontSize(float screenWidth)
{
    const float scaled = kFontSize * std::min(screenWidth / kPanelReferenceWidth, 1.f);
    return std::max(static_cast<unsigned>(scaled + 0.5f), kSmallestFontSize);
}

/// A label on the plate from left to right (x of the 1280-wide panel) of a width x height screen.
teGuiLabel* MakeLabel(float left, float right, float width, float height)
{
    const float across = width / kPanelReferenceWidth;
    const unsigned fontSize = LabelFontSize(width);
    const float panelTop = height - kPanelHeight;
    const int x = static_cast<int>(left * across);
    const int y = static_cast<int>(panelTop + kPlateMiddleRow - fontSize * 0.5f);
    const int bottom = static_cast<int>(panelTop + kPlateBottomRow);
    auto* label = new teGuiLabel;
    label->SetRect(x, y, static_cast<int>(right * across) - x, std::max(bottom - y, 1));
    SetColor(label, kNormal);
    label->SetFontSize(fontSize);
    label->SetFont(kFontFace);
    return label;
}

teSSQuad* MakeQuad(float x, float y, float width, float height, int index, Resource* texture, teEffect* effect)
{
    auto* quad = new teSSQuad(x, y, width, height, index);
    quad->SetTexture(texture);
    quad->SetEffect(effect);
    return quad;
}

/// part / whole, or 0 for an empty whole.
float Fraction(float part, float whole)
{
    return whole > 0.f ? part / whole : 0.f;
}

void DrawProcessHUD()
{
    if (g_hud)
        g_hud->Draw();
}
} // namespace

vxHUD* vxGetHUD()
{
    return g_hud;
}

void vxSetHUD(vxHUD* hud)
{
    g_hud = hud;
}

void vxRegisterHUD()
{
    teWorld::SetOverlayHook(&DrawProcessHUD);
}

vxHUD::vxHUD() = default;

vxHUD::~vxHUD()
{
    ReleaseWidgets();
}

void vxHUD::LoadResources()
{
    ResourceManager* manager = teGetResourceManager();
    if (!manager)
        return;
    if (!m_panelTexture)
        Referenced<Resource>(m_panelTexture, manager->GetTexture2D(kPanelTexture, 0));
    if (!m_lifeTexture)
        Referenced<Resource>(m_lifeTexture, manager->GetTexture2D(kLifeTexture, 0));
    if (!m_bulletTimeTexture)
        Referenced<Resource>(m_bulletTimeTexture, manager->GetTexture2D(kBulletTimeTexture, 0));
    if (!m_panelEffect)
        Referenced(m_panelEffect, manager->GetEffect(kPanelEffect, 0));
    if (!m_lifeEffect)
        Referenced(m_lifeEffect, manager->GetEffect(kLifeEffect, 0));
    if (!m_bulletTimeEffect)
        Referenced(m_bulletTimeEffect, manager->GetEffect(kBulletTimeEffect, 0));
}

void vxHUD::Initialize()
{
    LoadResources();
    BuildWidgets();
}

void vxHUD::BuildWidgets()
{
    ReleaseQuadsAndLabels();
    float width = teGuiGetClientWidth();
    float height = teGuiGetClientHeight();
    if (width <= 0.f || height <= 0.f)
    {
        width = kDefaultWidth;
        height = kDefaultHeight;
    }
    m_panelQuad = MakeQuad(0.f, height - kPanelHeight, width, kPanelHeight, kPanelIndex, m_panelTexture, m_panelEffect);
    // The bars show through the panel's windows, which stretch with it across the width.
    const float across = width / kPanelReferenceWidth;
    m_lifeQuad = MakeQuad(kLifeX * across, height - kBarTop, kLifeWidth * across, kBarHeight, kLifeIndex,
                          m_lifeTexture, m_lifeEffect);
    m_bulletTimeQuad = MakeQuad(kBulletTimeX * across, height - kBarTop, kBulletTimeWidth * across, kBarHeight,
                                kBulletTimeIndex, m_bulletTimeTexture, m_bulletTimeEffect);
    m_scoreLabel = MakeLabel(kScoreLeft, kScoreRight, width, height);
    m_scoreLabel->SetText(L"Score: %10i", m_score);
    m_timeLabel = MakeLabel(kTimeLeft, kTimeRight, width, height);
    SetTimeText(m_timeLabel, m_clock);
}

void vxHUD::Release()
{
    ReleaseWidgets();
}

void vxHUD::ReleaseQuadsAndLabels()
{
    for (teSSQuad** quad : {&m_panelQuad, &m_lifeQuad, &m_bulletTimeQuad})
    {
        delete *quad;
        *quad = nullptr;
    }
    for (teGuiLabel** label : {&m_scoreLabel, &m_timeLabel})
    {
        delete *label;
        *label = nullptr;
    }
}

void vxHUD::ReleaseWidgets()
{
    ReleaseQuadsAndLabels();
    ReleaseEffect(m_panelEffect);
    ReleaseEffect(m_lifeEffect);
    ReleaseEffect(m_bulletTimeEffect);
}

void vxHUD::SetHealth(float health)
{
    m_health = std::min(std::max(health, 0.f), m_maxHealth);
}

void vxHUD::SetBulletTimeMax(float seconds, bool fill)
{
    m_bulletTimeMax = seconds;
    if (fill)
        m_energy = seconds;
}

void vxHUD::AddBulletTime(float seconds)
{
    m_energy = std::min(std::max(m_energy + seconds, 0.f), m_bulletTimeMax);
}

bool vxHUD::RequestBulletTime(bool on)
{
    m_active = on && (m_energy > kReactivationEnergy || !m_exhausted);
    return on;
}

void vxHUD::SetTimeText(teGuiLabel* label, float seconds)
{
    if (!label)
        return;
    double value = seconds;
    if (!std::isfinite(value) || value < 0.0)
        value = 0.0;
    // Whole hundredths, cut rather than rounded: .995 shows ".99", never ".100". The small bias
    // keeps a value stored just below a hundredth (1.29f is 1.28999996) on that hundredth.
    const double hundredths = std::floor(value * 100.0 + 1e-4);
    const double minutes = std::fmod(std::floor(hundredths / 6000.0), 60.0);
    const double wholeSeconds = std::fmod(std::floor(hundredths / 100.0), 60.0);
    const double fraction = std::fmod(hundredths, 100.0);
    label->SetText(L"Time:   %02.0f'%02.0f\".%02.0f", minutes, wholeSeconds, fraction);
}

// Update, in order: the clock and its label; the life bar; the bullet-time budget with the time
// scale and the brightness; the bullet-time bar and the panel; the score label.
void vxHUD::Update(float dt)
{
    if (m_frozen || m_hold)
        return;
    m_clock = m_clock - dt >= 0.f ? m_clock - dt : 0.f;
    if (m_timeLabel)
    {
        SetTimeText(m_timeLabel, m_clock);
        SetColor(m_timeLabel, m_clock > 0.f && m_clock < kWarningSeconds ? kWarning : kNormal);
        m_timeLabel->Update(dt);
    }
    if (m_lifeEffect)
        m_lifeEffect->SetFloat("health", Fraction(m_health, m_maxHealth));
    if (m_lifeQuad)
        m_lifeQuad->Update(dt);
    UpdateBulletTime(dt);
    if (m_bulletTimeEffect)
        m_bulletTimeEffect->SetFloat("btime", Fraction(m_energy, m_bulletTimeMax));
    if (m_bulletTimeQuad)
        m_bulletTimeQuad->Update(dt);
    if (m_panelQuad)
        m_panelQuad->Update(dt);
    if (m_scoreLabel)
    {
        m_scoreLabel->SetText(L"Score: %10i", m_score);
        m_scoreLabel->Update(dt);
    }
}

void vxHUD::UpdateBulletTime(float dt)
{
    GameCore* core = teGetGameCore();
    if (m_active)
    {
        m_energy -= dt;
        if (core)
            core->SetTimeScale(kBulletTimeScale);
        if (m_energy <= 0.f)
        {
            m_exhausted = true;
            m_active = false;
            if (core)
                core->ResetTimeScale();
            m_energy = 0.f;
        }
        if (m_exhausted && m_energy > kReactivationEnergy)
            m_exhausted = false;
        m_strength = m_strength > kMaxStrength ? kMaxStrength : std::min(m_strength + kStrengthRate * dt, kMaxStrength);
        ApplyBrightness();
        return;
    }
    if (m_energy < m_bulletTimeMax)
        m_energy = std::min(m_energy + m_regeneration * dt, m_bulletTimeMax);
    if (m_exhausted && m_energy > kReactivationEnergy)
        m_exhausted = false;
    if (m_strength > 1.f)
    {
        m_strength = std::max(m_strength - kStrengthRate * dt, 1.f);
        ApplyBrightness();
    }
    if (core)
        core->ResetTimeScale();
}

void vxHUD::ApplyBrightness() const
{
    if (m_levelFading)
        return;
    if (teRenderer* renderer = teGetRenderer())
        if (tePostprocessing* postprocessing = renderer->GetPostprocessing())
            postprocessing->SetBrightness(m_strength);
}

void vxHUD::Draw()
{
    if (!m_visible)
        return;
    for (teSSQuad* quad : {m_lifeQuad, m_bulletTimeQuad, m_panelQuad})
        if (quad)
            quad->Render();
    for (teGuiLabel* label : {m_scoreLabel, m_timeLabel})
        if (label)
            label->Render();
    teGuiEndTextBatch();
}

void vxHUD::OnLostDevice()
{
    for (teEffect* effect : {m_panelEffect, m_lifeEffect, m_bulletTimeEffect})
        if (effect)
            effect->OnLostDevice();
}

void vxHUD::OnResetDevice()
{
    for (teEffect* effect : {m_panelEffect, m_lifeEffect, m_bulletTimeEffect})
        if (effect)
            effect->OnResetDevice();
}
