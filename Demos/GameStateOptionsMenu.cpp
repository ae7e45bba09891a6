/*
 * Builds four captioned sliders from a table of positions, texts and fonts. Load hands the widgets
 * to the active GUI container and keeps plain pointers to the sliders, which Unload clears before
 * the world goes.
 */
#include "Demos/GameStateOptionsMenu.h"

#include "Demos/DemoCommon.h"
#include "Engine/Gui/GuiContainer.h"
#include "Engine/Gui/GuiLabel.h"
#include "Engine/Gui/GuiSlider.h"
#include "Engine/Frame/GameCore.h"
#include "Vexil/States/GSInit.h"

namespace
{
// One slider with its caption, which stands 50 units above it in all four rows. The face is either
// a face name or a font file path.
struct Row
{
    int y;
    int labelY;
    const wchar_t* text;
    const wchar_t* face;
};
const wchar_t* const kSegoe = L"C:\\Windows\\Fonts\\Segoe UI\\segoeuib.ttf";
const Row kRowsOf[GameStateOptionsMenu::kRows] = {
    {100, 50, L"Voice Volume", L"Chiller Regular"},
    {200, 150, L"Music Volume", kSegoe},
    {300, 250, L"SoundFx Volume", kSegoe},
    {400, 350, L"Master Volume", kSegoe},
};
} // namespace

void GameStateOptionsMenu::Load()
{
    teDemoPushWorld(false);
    m_ownCamera = teDemoCommonCamera();
    teGuiContainer* gui = teGetActiveGuiContainer();
    for (int i = 0; i < kRows; ++i)
    {
        const Row& row = kRowsOf[i];
        auto* slider = new teGuiSlider;
        slider->Create(600, row.y, 493, 23, 50, 31, 0.f, 100.f, 50.f, 1.f);
        slider->SetBackTexture(L"Resources\\Gui\\slider_base.png", 0);
        slider->SetFillTexture(L"Resources\\Gui\\slider_fill.png", 0);
        slider->SetKnobTexture(L"Resources\\Gui\\slider_bar.png", 0);
        auto* label = new teGuiLabel;
        // The caption goes through a format so that a percent sign in it would be printed as it
        // is.
        label->SetText(L"%ls", row.text);
        // The file-path faces name the game's bundled bold face (a path is not a face name).
        label->SetFont(vxFontFace(row.face).c_str());
        label->SetFontSize(40);
        label->MoveX(600.f, true);
        label->MoveY(static_cast<float>(row.labelY), true);
        // The container takes over both widgets. Without one they have no owner, so they are
        // deleted and the slot stays null, which keeps GetSlider from returning a dead pointer.
        if (gui)
        {
            gui->Add(slider);
            gui->Add(label);
        }
        else
        {
            delete slider;
            delete label;
            slider = nullptr;
        }
        m_sliders[i] = slider;
    }
}

void GameStateOptionsMenu::Unload()
{
    for (teGuiSlider*& slider : m_sliders)
        slider = nullptr;
    StateUnloadWorld();
}
