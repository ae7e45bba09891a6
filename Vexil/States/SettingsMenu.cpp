/*
 * Builds a volume menu whose sliders start at the audio manager's current values and are copied
 * back to it on each update. Load makes the world and container first, then what goes into them,
 * then the tab ring over the finished elements. The back button's callback only sets m_staying to
 * 0; Update sees that, scrolls the waterfalls and pops the state at the end. Unload forgets the
 * pointers into the popped world and container.
 */
#include "Vexil/States/SettingsMenu.h"

#include "Engine/Frame/GameCore.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Gui/GuiButton.h"
#include "Engine/Gui/GuiContainer.h"
#include "Engine/Gui/GuiFocusNavigator.h"
#include "Engine/Gui/GuiLabel.h"
#include "Engine/Gui/GuiSlider.h"
#include "Engine/Render/AudioManager.h"
#include "Engine/Render/Primitives.h"
#include "Vexil/States/GSInit.h"

namespace
{
/// The captions' face: a Windows font path, which the game's bundled bold face stands for.
const wchar_t* const kCaptionFace = L"C:\\Windows\\Fonts\\Segoe UI\\segoeuib.ttf";
constexpr unsigned kCaptionSize = 40;
constexpr int kSliderX = 630;
constexpr int kSliderWidth = 493;
constexpr int kSliderHeight = 23;
constexpr int kKnobWidth = 50;
constexpr int kKnobHeight = 31;
constexpr float kSliderStep = 1.f;
constexpr int kCaptionAbove = 50; ///< pixels between a caption's top and its slider's

struct SliderSpec
{
    int y;
    const wchar_t* caption;
};
// Voice, music, sound effects, master.
const SliderSpec kSliderSpecs[vxGSSettingsMenu::SliderCount] = {
    {225, L"Voice Volume"}, {325, L"Music Volume"}, {425, L"SoundFx Volume"}, {525, L"Master Volume"}};

float CurrentVolume(int slider)
{
    teAudioManager* audio = teGetAudioManager();
    // With no audio manager the sliders start full.
    if (!audio)
        return 1.f;
    switch (slider)
    {
    case vxGSSettingsMenu::SliderVoice: return audio->GetVoicesVolume();
    case vxGSSettingsMenu::SliderMusic: return audio->GetMusicVolume();
    case vxGSSettingsMenu::SliderEffects: return audio->GetSoundEffectsVolume();
    // Master is the default branch, so an index outside the enum would read the master volume too.
    default: return audio->GetMasterVolume();
    }
}

// Sets both directions at once, so tabbing backwards mirrors tabbing forwards.
void Link(teGuiElement* from, teGuiElement* to)
{
    from->SetNextTab(to);
    to->SetPrevTab(from);
}
} // namespace

void SettingsBackCallback(int userData)
{
    if (userData == 0)
        vxGSSettingsMenu::Get().m_staying = 0;
}

vxGSSettingsMenu::~vxGSSettingsMenu()
{
    // Covers a menu destroyed without Unload. After Unload the pointer is null and the delete does
    // nothing.
    delete m_navigator;
}

void vxGSSettingsMenu::Load()
{
    // The same state object is used for each visit. Without this reset, a 0 left by an earlier
    // back click would start the scroll-out at once.
    m_staying = -1;
    vxPushWorldAndGui();
    m_ownCamera = vxCreateFrontEndCamera();
    const float width = vxScreenWidth();
    const float height = vxScreenHeight();
    vxAddFullScreenQuad(L"Resources\\Textures\\Titles\\settings.png", 2);

    const wchar_t* noise = L"Resources\\Textures\\Volume\\NoiseVolume.dds";
    m_waterfallA = vxAddScreenQuad(0.f, 0.f, width, height, 0, noise, 2, 1);
    m_waterfallAEffect = vxSetQuadEffect(m_waterfallA, L"Resources\\Shaders\\Effects\\waterfall_menu.fx");
    // Both offsets are set again here because an earlier scroll-out leaves them at its end values.
    m_waterfallAOffset = 0.68f;
    vxSetEffectFloat(m_waterfallAEffect, "uvOffset", m_waterfallAOffset);
    // On a 720 pixel high screen this layer is 370 high and starts at 400, so it reaches 50 pixels
    // past the bottom edge.
    m_waterfallB = vxAddScreenQuad(0.f, 400.f, width, height - 350.f, 0, noise, 2, 1);
    m_waterfallBEffect = vxSetQuadEffect(m_waterfallB, L"Resources\\Shaders\\Effects\\waterfall_settings.fx");
    m_waterfallBOffset = 1.4f;
    vxSetEffectFloat(m_waterfallBEffect, "uvOffset", m_waterfallBOffset);

    // A second Load without an Unload between would otherwise leak the earlier navigator.
    delete m_navigator;
    m_navigator = new teGuiFocusNavigator;
    teGuiContainer* gui = teGetActiveGuiContainer();
    const std::wstring face = vxFontFace(kCaptionFace);
    for (int i = 0; i < SliderCount; ++i)
    {
        const SliderSpec& spec = kSliderSpecs[i];
        auto* slider = new teGuiSlider;
        slider->Create(kSliderX, spec.y, kSliderWidth, kSliderHeight, kKnobWidth, kKnobHeight, 0.f, 1.f,
                       CurrentVolume(i), kSliderStep);
        slider->SetBackTexture(L"Resources\\Gui\\slider_base.png", 0);
        slider->SetFillTexture(L"Resources\\Gui\\slider_fill.png", 0);
        slider->SetKnobTexture(L"Resources\\Gui\\slider_bar.png", 0);
        if (gui)
            gui->Add(slider);
        m_sliders[i] = slider;

        auto* label = new teGuiLabel;
        // The caption goes in as an argument, so a percent sign in it would not be read as a
        // format code.
        label->SetText(L"%s", spec.caption);
        label->SetFont(face.c_str());
        label->SetFontSize(kCaptionSize);
        label->MoveX(static_cast<float>(kSliderX), true);
        // The voice slider at 225 gets its caption at 175.
        label->MoveY(static_cast<float>(spec.y - kCaptionAbove), true);
        if (gui)
            gui->Add(label);
        m_labels[i] = label;
    }
    m_back = new teGuiButton;
    m_back->Create(20, 350, 393, 46);
    m_back->SetUpTexture(L"Resources\\Gui\\back_up.png", 0);
    m_back->SetDownTexture(L"Resources\\Gui\\back_over.png", 0);
    m_back->SetOverTexture(L"Resources\\Gui\\back_over.png", 0);
    // The 0 is the user data that SettingsBackCallback tests for; with another value the click
    // would do nothing.
    m_back->SetClickCallback(&SettingsBackCallback, 0);
    if (gui)
        gui->Add(m_back);
    // Ring: voice, music, sound effects, master, back, voice.
    Link(m_sliders[SliderVoice], m_sliders[SliderMusic]);
    Link(m_sliders[SliderMusic], m_sliders[SliderEffects]);
    Link(m_sliders[SliderEffects], m_sliders[SliderMaster]);
    Link(m_sliders[SliderMaster], m_back);
    // Closes the ring, so tabbing on from the back button returns to the first slider.
    Link(m_back, m_sliders[SliderVoice]);
    m_navigator->Add(m_back);
    for (teGuiSlider* slider : m_sliders)
        m_navigator->Add(slider);
}

void vxGSSettingsMenu::Resume()
{
    StateResumeCamera(m_ownCamera);
}

void vxGSSettingsMenu::HandleInput()
{
    MenuStateEscape();
}

void vxGSSettingsMenu::Update(float dt)
{
    if (m_navigator)
        m_navigator->Update();
    if (teAudioManager* audio = teGetAudioManager())
    {
        // The sliders are used without a null check, so Update may run only between Load and
        // Unload. The volumes are written before the m_staying test and so keep being applied
        // during the scroll-out.
        audio->SetSoundEffectsVolume(m_sliders[SliderEffects]->GetCurrent(), true);
        audio->SetVoicesVolume(m_sliders[SliderVoice]->GetCurrent(), true);
        audio->SetMusicVolume(m_sliders[SliderMusic]->GetCurrent(), true);
        audio->SetMasterVolume(m_sliders[SliderMaster]->GetCurrent(), true);
    }
    // While the value is -1 the menu stays and the rest of the update is skipped.
    if (m_staying != 0)
        return;
    for (int i = 0; i < SliderCount; ++i)
    {
        // Repeated on each frame of the scroll-out, so only the picture and the waterfalls remain.
        m_sliders[i]->Hide();
        m_labels[i]->Hide();
    }
    m_back->Hide();
    // The two layers move in opposite directions at the same rate. A runs from 0.68 down to 0.3,
    // so the scroll-out lasts for about 0.38 of summed dt, while B climbs from 1.4 to about 1.78.
    m_waterfallAOffset -= dt;
    m_waterfallBOffset += dt;
    vxSetEffectFloat(m_waterfallAEffect, "uvOffset", m_waterfallAOffset);
    vxSetEffectFloat(m_waterfallBEffect, "uvOffset", m_waterfallBOffset);
    if (m_waterfallAOffset < kScrollOutEnd)
    {
        // A long frame can overshoot the end, for example to 0.25; the effect gets exactly 0.3, so
        // the last picture does not depend on the frame rate.
        vxSetEffectFloat(m_waterfallAEffect, "uvOffset", kScrollOutEnd);
        if (GameStateManager* states = teGetGameStateManager())
            states->PopState();
    }
}

void vxGSSettingsMenu::Unload()
{
    // The navigator goes first, while the elements it was given still exist.
    delete m_navigator;
    m_navigator = nullptr;
    StateUnloadWorld();
    for (int i = 0; i < SliderCount; ++i)
    {
        m_sliders[i] = nullptr;
        m_labels[i] = nullptr;
    }
    m_back = nullptr;
    m_waterfallA = m_waterfallB = nullptr;
    // The effects belong to the resource manager, so they are forgotten here and not deleted.
    m_waterfallAEffect = m_waterfallBEffect = nullptr;
    m_ownCamera = nullptr;
}
