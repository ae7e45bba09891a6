// The older editor's particle page on its shown panel: the chosen emitter alone emits and every
// row shows its value and range; moved rows (by the mouse or by value) change the emitter; a
// system or emitter that is not there leaves the page hidden and touches nothing, also when the
// system leaves the world while the page is shown; an untouched page does not cut an endless
// emitter short.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Editor/Editor.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Gui/GuiLabel.h"
#include "Engine/Gui/GuiSlider.h"
#include "Engine/Render/ParticleEmitterShapes.h"
#include "Engine/Render/ParticleSystem.h"
#include "Platform/Input/InputTestSeam.h"
#include "Tests/Editor/EditorWorld.h"

namespace
{
constexpr float kNever = 3.4028235e38f;

class OldParticlePage : public EditorWorld
{
protected:
    void SetUp() override
    {
        EditorWorld::SetUp();
        if (IsSkipped())
            return;
        system = new ParticleSystem;
        for (int i = 0; i < 3; ++i)
        {
            auto* e = new SphereEmitter;
            e->SetDefaults();
            e->GpuBuffer = 1;
            e->SetTexture(L"Resources\\Textures\\flare.tga");
            e->SetEffect(L"Resources\\Shaders\\Effects\\GeneralParticle.fx");
            e->MaxNumber = 400;
            e->Build();
            e->StartEmitting();
            system->AddEmitter(e);
        }
        world->AddEntity(system, ET_PARTICLESYSTEM);
        old().SetUpPanel();
        old().SetParticlePageOn(true);
    }
    void TearDown() override
    {
        if (!IsSkipped())
        {
            old().SetParticlePageOn(false);
            old().SetParticleSystem(nullptr);
            old().SelectEmitter(0);
            old().Shutdown(true);
        }
        EditorWorld::TearDown();
    }

    teEditor& old() { return teEditor::Get(); }
    ParticleEmitter* Emitter(unsigned i) { return system->GetEmitter(i); }
    teGuiSlider* Slider(int row) { return old().GetSliders()[row]; }
    std::wstring Label(int row) { return old().GetLabels()[row]->GetText(); }
    int VisibleRows()
    {
        int shown = 0;
        for (int row = 0; row < teEditor::kSliderRows; ++row)
            shown += (Slider(row)->IsVisible() ? 1 : 0) + (old().GetLabels()[row]->IsVisible() ? 1 : 0);
        return shown;
    }

    /// The second emitter with a value of its own on every row.
    void Distinguish(ParticleEmitter& e)
    {
        e.SetDirection(0.f, 0.6f, 0.8f);
        e.SetAngle(0.1f, 0.2f, 0.3f);
        e.SetAcceleration(1.5f, -9.5f, 2.f);
        e.SetSize(0.5f, 2.f);
        e.SetDuration(1.5f, 3.f);
        e.SetSpeed(4.f, 6.f);
        e.SetEmissionDuration(8.f);
        e.Rate = 300.f;
        e.ColorMask = D3DXCOLOR(0.75f, 0.25f, 0.5f, 0.9f);
        e.SetParticlesLeft(500);
        e.LocalMode = true;
        e.MaxNumber = 600;
        e.SetColors(D3DXCOLOR(0.1f, 0.2f, 0.3f, 0.4f), D3DXCOLOR(0.5f, 0.6f, 0.7f, 0.8f),
                    D3DXCOLOR(0.15f, 0.25f, 0.35f, 0.45f), D3DXCOLOR(0.55f, 0.65f, 0.75f, 0.85f));
    }

    /// Emitter 2 chosen on the page and the page updated once.
    void ChooseSecond()
    {
        Distinguish(*Emitter(1));
        old().SetParticleSystem(system);
        old().SelectEmitter(2);
        old().UpdatePanel(0.016f);
    }


    ParticleSystem* system = nullptr; ///< the world's
};
} // namespace

TEST_F(OldParticlePage, TheChosenEmitterAloneEmitsAndEveryRowShowsItsValueAndRange)
{
    ChooseSecond();
    ASSERT_EQ(old().GetEditedEmitter(), Emitter(1));
    EXPECT_TRUE(old().IsParticlePageShown());
    EXPECT_FALSE(Emitter(0)->IsEmitting());
    EXPECT_TRUE(Emitter(1)->IsEmitting());
    EXPECT_FALSE(Emitter(2)->IsEmitting());

    struct Row
    {
        float min, max, value;
        const wchar_t* label;
    };
    const Row rows[teEditor::kSliderRows] = {
        {-1, 1, 0.f, L"Direction X: 0.00"},
        {-1, 1, 0.6f, L"Direction Y: 0.60"},
        {-1, 1, 0.8f, L"Direction Z: 0.80"},
        {-1, 1, 0.1f, L"Angle X: 0.10"},
        {-1, 1, 0.2f, L"Angle Y: 0.20"},
        {-1, 1, 0.3f, L"Angle Z: 0.30"},
        {-100, 100, 1.5f, L"Acceleration X: 1.50"},
        {-100, 100, -9.5f, L"Acceleration Y: -9.50"},
        {-100, 100, 2.f, L"Acceleration Z: 2.00"},
        {0, 20, 0.5f, L"Start size: 0.50"},
        {0, 20, 2.f, L"End size: 2.00"},
        {0, 10, 1.5f, L"Duration min: 1.50"},
        {0, 10, 3.f, L"Duration max: 3.00"},
        {0, 100, 4.f, L"Speed min: 4.00"},
        {0, 100, 6.f, L"Speed max: 6.00"},
        {-0.1f, 10, 8.f, L"Emitter duration: 8.00"},
        {0, 2024, 300.f, L"Rate: 300.00"},
        {0, 1, 0.9f, L"Alpha color mask: 0.90"},
        {0, 2024, 0.75f, L"Red color mask: 0.75"},
        {0, 1, 0.25f, L"Green color mask: 0.25"},
        {0, 1, 0.5f, L"Blue color mask: 0.50"},
        {0, 2024, 500.f, L"Particles to emit: 500.00"},
        {0, 1, 1.f, L"World transform: 1.00"},
        {0, 1, 0.f, L"Emitting light: 0.00"},
        {0, 2024, 600.f, L"Maximum particles: 600.00"},
        {0, 1, 0.4f, L"Alpha start min: 0.40"},
        {0, 1, 0.1f, L"Red start min: 0.10"},
        {0, 1, 0.2f, L"Green start min: 0.20"},
        {0, 1, 0.3f, L"Blue start min: 0.30"},
        {0, 1, 0.8f, L"Alpha start max: 0.80"},
        {0, 1, 0.5f, L"Red start max: 0.50"},
        {0, 1, 0.6f, L"Green start max: 0.60"},
        {0, 1, 0.7f, L"Blue start max: 0.70"},
        {0, 1, 0.45f, L"Alpha end min: 0.45"},
        {0, 1, 0.15f, L"Red end min: 0.15"},
        {0, 1, 0.25f, L"Green end min: 0.25"},
        {0, 1, 0.35f, L"Blue end min: 0.35"},
        {0, 1, 0.85f, L"Alpha end max: 0.85"},
        {0, 1, 0.55f, L"Red end max: 0.55"},
        {0, 1, 0.65f, L"Green end max: 0.65"},
        {0, 1, 0.75f, L"Blue end max: 0.75"},
    };
    for (int row = 0; row < teEditor::kSliderRows; ++row)
    {
        SCOPED_TRACE(row);
        EXPECT_TRUE(Slider(row)->IsVisible());
        EXPECT_TRUE(old().GetLabels()[row]->IsVisible());
        EXPECT_FLOAT_EQ(Slider(row)->GetMin(), rows[row].min);
        EXPECT_FLOAT_EQ(Slider(row)->GetMax(), rows[row].max);
        EXPECT_NEAR(Slider(row)->GetCurrent(), rows[row].value, 1e-6f);
        EXPECT_EQ(Label(row), rows[row].label);
    }
    // Shown and written back unmoved, the emitter keeps its values.
    EXPECT_FLOAT_EQ(Emitter(1)->GetAcceleration()->y, -9.5f);
    EXPECT_EQ(*Emitter(1)->GetColorEndMax(), D3DXCOLOR(0.55f, 0.65f, 0.75f, 0.85f));
    EXPECT_EQ(Emitter(1)->ColorMask, D3DXCOLOR(0.75f, 0.25f, 0.5f, 0.9f));
    EXPECT_EQ(Emitter(1)->GetParticlesLeft(), 500);

    // Emitter 3 next: it alone emits and the rows show its values.
    old().SelectEmitter(3);
    old().UpdatePanel(0.016f);
    EXPECT_EQ(old().GetEditedEmitter(), Emitter(2));
    EXPECT_FALSE(Emitter(1)->IsEmitting());
    EXPECT_TRUE(Emitter(2)->IsEmitting());
    EXPECT_FLOAT_EQ(Slider(16)->GetCurrent(), 128.f);

    // Number 0: the whole system emits again and the page is hidden.
    old().SelectEmitter(0);
    old().UpdatePanel(0.016f);
    EXPECT_EQ(old().GetEditedEmitter(), nullptr);
    EXPECT_FALSE(old().IsParticlePageShown());
    EXPECT_EQ(VisibleRows(), 0);
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_TRUE(Emitter(i)->IsEmitting()) << i;
}

TEST_F(OldParticlePage, MovedRowsChangeTheEmitter)
{
    ChooseSecond();
    ParticleEmitter& e = *Emitter(1);
    struct Case
    {
        int row;
        float set, expected;
        std::function<float()> emitter;
        const wchar_t* label;
    };
    const Case cases[] = {
        {7, -50.f, -50.f, [&] { return e.GetAcceleration()->y; }, L"Acceleration Y: -50.00"},
        {2, -0.5f, -0.5f, [&] { return e.GetDirection()->z; }, L"Direction Z: -0.50"},
        {10, 7.f, 7.f, [&] { return e.GetSizeEnd(); }, L"End size: 7.00"},
        {16, 1000.f, 1000.f, [&] { return e.Rate; }, L"Rate: 1000.00"},
        {17, 0.5f, 0.5f, [&] { return e.ColorMask.a; }, L"Alpha color mask: 0.50"},
        {18, 0.f, 0.f, [&] { return e.ColorMask.r; }, L"Red color mask: 0.00"},
        {20, 0.25f, 0.25f, [&] { return e.ColorMask.b; }, L"Blue color mask: 0.25"},
        {21, 99.9f, 99.f, [&] { return static_cast<float>(e.GetParticlesLeft()); }, L"Particles to emit: 99.90"},
        {24, 812.7f, 812.f, [&] { return static_cast<float>(e.MaxNumber); }, L"Maximum particles: 812.70"},
        {24, 812.7f, 812.f, [&] { return static_cast<float>(e.EmitCount); }, L"Maximum particles: 812.70"},
        {22, 0.f, 0.f, [&] { return e.LocalMode ? 1.f : 0.f; }, L"World transform: 0.00"},
        {25, 0.05f, 0.05f, [&] { return e.GetColorStartMin()->a; }, L"Alpha start min: 0.05"},
        {26, 0.95f, 0.95f, [&] { return e.GetColorStartMin()->r; }, L"Red start min: 0.95"},
        {31, 0.f, 0.f, [&] { return e.GetColorStartMax()->g; }, L"Green start max: 0.00"},
        {36, 1.f, 1.f, [&] { return e.GetColorEndMin()->b; }, L"Blue end min: 1.00"},
        {37, 0.2f, 0.2f, [&] { return e.GetColorEndMax()->a; }, L"Alpha end max: 0.20"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.row);
        Slider(c.row)->SetCurrent(c.set);
        old().UpdatePanel(0.016f);
        EXPECT_FLOAT_EQ(c.emitter(), c.expected);
        EXPECT_EQ(Label(c.row), c.label);
    }
    // Each colour channel went to its own colour and channel only.
    EXPECT_EQ(*e.GetColorStartMin(), D3DXCOLOR(0.95f, 0.2f, 0.3f, 0.05f));
    EXPECT_EQ(*e.GetColorStartMax(), D3DXCOLOR(0.5f, 0.f, 0.7f, 0.8f));
    EXPECT_EQ(*e.GetColorEndMin(), D3DXCOLOR(0.15f, 0.25f, 1.f, 0.45f));
    EXPECT_EQ(*e.GetColorEndMax(), D3DXCOLOR(0.55f, 0.65f, 0.75f, 0.2f));
    EXPECT_EQ(e.ColorMask, D3DXCOLOR(0.f, 0.25f, 0.25f, 0.5f));
    EXPECT_TRUE(e.IsLimited());
    // The emission time at the bottom of its row: the emitter never stops.
    Slider(15)->SetCurrent(-0.1f);
    old().UpdatePanel(0.016f);
    EXPECT_EQ(e.GetEmissionDuration(), kNever);

    // Through the mouse over the running frame: the "Red end max" knob dragged to the bar's left
    // end takes the channel to 0 in the frame after.
    teGuiSlider* red = Slider(38);
    const RECT knob = red->GetKnobRect();
    const RECT bar = red->GetBarRect();
    MoveTo((knob.left + knob.right) / 2, (knob.top + knob.bottom) / 2);
    InputTestSetMouseButton(0, true);
    Pump();
    ASSERT_TRUE(red->IsGrabbed());
    MoveTo(bar.left - 20, (knob.top + knob.bottom) / 2);
    InputTestSetMouseButton(0, false);
    Pump();
    EXPECT_FLOAT_EQ(red->GetCurrent(), 0.f);
    EXPECT_FLOAT_EQ(e.GetColorEndMax()->r, 0.f);
    EXPECT_EQ(Label(38), L"Red end max: 0.00");
}

TEST_F(OldParticlePage, WithoutASystemOrAnEmitterThePageIsHiddenAndTouchesNothing)
{
    Emitter(0)->StopEmitting();
    // The page on without a system.
    old().SelectEmitter(2);
    old().UpdatePanel(0.016f);
    EXPECT_EQ(VisibleRows(), 0);
    EXPECT_EQ(old().GetEditedEmitter(), nullptr);
    EXPECT_TRUE(Emitter(1)->IsEmitting());

    // An emitter number past the system's emitters.
    old().SetParticleSystem(system);
    old().SelectEmitter(7);
    old().UpdatePanel(0.016f);
    EXPECT_EQ(VisibleRows(), 0);
    EXPECT_EQ(old().GetEditedEmitter(), nullptr);
    EXPECT_FALSE(Emitter(0)->IsEmitting());
    EXPECT_TRUE(Emitter(1)->IsEmitting());

    // The page off: a chosen emitter waits.
    old().SetParticlePageOn(false);
    old().SelectEmitter(2);
    old().UpdatePanel(0.016f);
    EXPECT_EQ(VisibleRows(), 0);
    EXPECT_TRUE(Emitter(2)->IsEmitting());
    old().SetParticlePageOn(true);
    old().UpdatePanel(0.016f);
    EXPECT_EQ(old().GetEditedEmitter(), Emitter(1));
    EXPECT_FALSE(Emitter(2)->IsEmitting());
    // Switching the page off hides its rows.
    old().SetParticlePageOn(false);
    EXPECT_EQ(VisibleRows(), 0);
}

TEST_F(OldParticlePage, ASystemThatLeavesTheWorldWhileShownIsNotTouchedAgain)
{
    ChooseSecond();
    ASSERT_TRUE(old().IsParticlePageShown());
    Slider(16)->SetCurrent(50.f);
    world->RemoveEntity(static_cast<int>(system->GetId()));
    Settle();
    Settle();
    old().UpdatePanel(0.016f);
    Frame();
    EXPECT_EQ(old().GetParticleSystem(), nullptr);
    EXPECT_EQ(old().GetEditedEmitter(), nullptr);
    EXPECT_EQ(VisibleRows(), 0);

    // The same with a level change: the new world's entities are not reached through old ids.
    system = new ParticleSystem;
    system->AddEmitter(new SphereEmitter);
    world->AddEntity(system, ET_PARTICLESYSTEM);
    old().SetParticleSystem(system);
    old().SelectEmitter(1);
    old().UpdatePanel(0.016f);
    ASSERT_TRUE(old().IsParticlePageShown());
    ReplaceWorld();
    old().UpdatePanel(0.016f);
    EXPECT_EQ(old().GetEditedEmitter(), nullptr);
    EXPECT_EQ(VisibleRows(), 0);
}

TEST_F(OldParticlePage, AnUntouchedPageLeavesAnEndlessEmitterEmitting)
{
    // The first emitter never stops, counts nothing and has a rate past its row's range.
    ParticleEmitter& e = *Emitter(0);
    e.Rate = 5000.f;
    e.SetDuration(10.f, 10.f);
    old().SetParticleSystem(system);
    old().SelectEmitter(1);
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_FALSE(e.IsLimited());
    EXPECT_EQ(e.GetEmissionDuration(), kNever);
    EXPECT_TRUE(e.IsActive());
    EXPECT_GT(e.GetLiveCount(), 100);
    EXPECT_FLOAT_EQ(Slider(15)->GetCurrent(), -0.1f) << "never: the bottom of the row";
    EXPECT_FLOAT_EQ(Slider(16)->GetCurrent(), 2024.f) << "the rate brought into the range";
    EXPECT_FLOAT_EQ(e.Rate, 2024.f);

    // Moving the count makes it count.
    Slider(21)->SetCurrent(40.f);
    old().UpdatePanel(0.016f);
    EXPECT_TRUE(e.IsLimited());
    EXPECT_EQ(e.GetParticlesLeft(), 40);
}
