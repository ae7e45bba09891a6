// Check boxes, progress bars, sliders and labels: toggling under injected clicks, the checked
// setters and clamping, dragging the knob, and the label's rectangle and text.
#include "Engine/Gui/GuiCheckBox.h"
#include "Engine/Gui/GuiLabel.h"
#include "Engine/Gui/GuiSlider.h"
#include "Engine/Gui/ProgressBar.h"
#include "Tests/Engine/Gui/GuiFixture.h"

namespace
{
// The box covers x and y from 100 to 120, so (110, 110) is its centre and (300, 300) is well
// outside it.
class CheckBoxTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        // The base goes first because it creates the window and input managers; the box then goes
        // into the container, which TearDown resets before releasing them, so the tests never
        // delete the box.
        GuiFixture::SetUp();
        box = new teGuiCheckBox;
        box->Create(100, 100, 20, 20, 0);
        container.Add(box);
    }
    /// A press at (x, y) held for frames, then released.
    void Click(int x, int y, int frames = 1)
    {
        // Setting the position and button only prepares the test devices; the box sees them when
        // Frame captures the input and updates the container. The last frame delivers the release,
        // without which a following Click would look like one long press. The mouse stays at (x,
        // y) afterwards.
        MoveMouse(x, y);
        SetLeftButton(true);
        for (int i = 0; i < frames; ++i)
            Frame(&container);
        SetLeftButton(false);
        Frame(&container);
    }
    teGuiCheckBox* box = nullptr;
};

TEST_F(CheckBoxTest, ClickInsideTogglesAndHoverShowsOnlyWhileUnchecked)
{
    MoveMouse(110, 110);
    Frame(&container);
    EXPECT_EQ(box->GetCheckState(), TECBS_OVER);
    EXPECT_TRUE(box->IsSelected());
    Click(110, 110);
    EXPECT_TRUE(box->IsChecked());
    EXPECT_EQ(box->GetCheckState(), TECBS_CHECKED) << "no hover state while checked";
    Click(110, 110);
    EXPECT_EQ(box->GetCheckState(), TECBS_OVER) << "unchecked, and hovered in the same frame";
    // The click left the mouse over the box, so it has to move away before the plain unchecked
    // state can show.
    MoveMouse(300, 300);
    Frame(&container);
    EXPECT_EQ(box->GetCheckState(), TECBS_UNCHECKED);
    EXPECT_FALSE(box->IsSelected());
}

TEST_F(CheckBoxTest, HeldButtonTogglesOnceAndEdgesDoNotCount)
{
    // Ten held frames are an even number on purpose: a box that toggled on each of them would end
    // unchecked and fail the next check.
    Click(110, 110, 10);
    EXPECT_TRUE(box->IsChecked());
    box->SetChecked(false);
    // The hit test is strict on both sides: x = 100 and x = 120 miss, though y = 110 is well
    // inside.
    for (int x : {100, 120})
    {
        Click(x, 110);
        EXPECT_FALSE(box->IsChecked()) << "x on the edge " << x;
    }
    box->Hide();
    Click(110, 110);
    EXPECT_TRUE(box->IsChecked()) << "a hidden box still toggles";
    box->SetChecked(false);
    EXPECT_FALSE(box->IsChecked());
}

TEST(ProgressBar, SettersTakeOnlyValuesInRange)
{
    teProgressBar bar;
    // The last four arguments are min 0, max 100, current 100 and step 1.
    bar.Create(0, 0, 500, 30, 0, 100, 100, 1);
    bar.SetCurrent(50);
    EXPECT_FLOAT_EQ(bar.GetRatio(), 0.5f);
    struct Case
    {
        const char* name;
        void (teProgressBar::*set)(float);
        float value;
        float (teProgressBar::*get)() const;
        float expected;
    };
    // The cases share one bar and run in order, so each expected value rests on those before it:
    // current stays 50 throughout, and the max of 200 comes last because a wider range would
    // change what the earlier cases refuse.
    const Case cases[] = {
        {"current above max", &teProgressBar::SetCurrent, 150, &teProgressBar::GetCurrent, 50},
        {"current below min", &teProgressBar::SetCurrent, -1, &teProgressBar::GetCurrent, 50},
        {"max 0", &teProgressBar::SetMax, 0, &teProgressBar::GetMax, 100},
        {"max not above min", &teProgressBar::SetMax, -5, &teProgressBar::GetMax, 100},
        {"negative min", &teProgressBar::SetMin, -1, &teProgressBar::GetMin, 0},
        {"min not below max", &teProgressBar::SetMin, 100, &teProgressBar::GetMin, 0},
        {"step above range", &teProgressBar::SetStep, 500, &teProgressBar::GetStep, 1},
        {"step within range", &teProgressBar::SetStep, 30, &teProgressBar::GetStep, 30},
        {"max taken", &teProgressBar::SetMax, 200, &teProgressBar::GetMax, 200},
    };
    for (const Case& c : cases)
    {
        (bar.*c.set)(c.value);
        EXPECT_FLOAT_EQ((bar.*c.get)(), c.expected) << c.name;
    }
    // Current 50 in the range 0 to 200 gives 50 / 200 = 0.25.
    EXPECT_FLOAT_EQ(bar.GetRatio(), 0.25f) << "recomputed by the refused and the taken setters alike";
}

TEST(ProgressBar, RatioCountsFromMinAndStepsClamp)
{
    teProgressBar bar;
    // Min 20, max 120 and current 70 give (70 - 20) / (120 - 20) = 0.5; dividing by max alone
    // would give 0.58.
    bar.Create(0, 0, 100, 10, 20, 120, 70, 30);
    EXPECT_FLOAT_EQ(bar.GetRatio(), 0.5f);
    bar.SetCurrent(80);
    bar.SetMin(0);
    bar.SetMax(100);
    // 80 + 30 = 110 is cut to the max of 100, while the ratio remains 80 / 100 from SetMax.
    bar.StepOnce();
    EXPECT_FLOAT_EQ(bar.GetCurrent(), 100.f);
    EXPECT_FLOAT_EQ(bar.GetRatio(), 0.8f) << "StepOnce leaves the ratio to the next setter";
    // A negative step is accepted when its size fits the range, and it makes StepOnce count down:
    // 100 - 100 = 0.
    bar.SetStep(-100);
    bar.StepOnce();
    EXPECT_FLOAT_EQ(bar.GetCurrent(), 0.f);

    teProgressBar empty;
    empty.Create(0, 0, 100, 10, 5, 5, 5, 1);
    EXPECT_FLOAT_EQ(empty.GetRatio(), 0.f) << "an empty range gives no ratio, not a division by zero";
}

TEST(ProgressBar, MovingChangesTheQuadOnlyAtUpdateTransform)
{
    teProgressBar bar;
    bar.Create(10, 20, 100, 10, 0, 1, 1, 1);
    EXPECT_FLOAT_EQ(bar.GetPlacedQuad()[0].x, 10.f);
    // With false the value is an offset, so x becomes 10 + 50 = 60. Corner 0 is on the left and
    // corner 3 on the right, 100 further on.
    bar.MoveX(50, false);
    EXPECT_FLOAT_EQ(bar.GetPlacedQuad()[0].x, 10.f);
    bar.UpdateTransform();
    EXPECT_FLOAT_EQ(bar.GetPlacedQuad()[0].x, 60.f);
    EXPECT_FLOAT_EQ(bar.GetPlacedQuad()[3].x, 160.f);
}

class SliderTest : public GuiFixture
{
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        slider = new teGuiSlider;
        // The bar starts at (600, 100) and is 493 x 23, the knob is 50 x 31, and the values are
        // min 0, max 100, current 50 and step 1.
        slider->Create(600, 100, 493, 23, 50, 31, 0, 100, 50, 1);
        container.Add(slider);
    }
    teGuiSlider* slider = nullptr;
};

TEST_F(SliderTest, CreatePutsTheKnobAtTheValue)
{
    EXPECT_FLOAT_EQ(slider->GetRatio(), 0.5f);
    // The knob position is its centre: 600 + 0.5 x 493 = 846.5 across and 100 + 23 / 2 = 111.5
    // down. The rectangle drops the fraction, so 846.5 - 25 = 821.5 becomes 821.
    EXPECT_FLOAT_EQ(slider->GetKnobPosition().x, 846.5f);
    EXPECT_FLOAT_EQ(slider->GetKnobPosition().y, 111.5f);
    const RECT& knob = slider->GetKnobRect();
    EXPECT_EQ(knob.left, 821);
    EXPECT_EQ(knob.top, 96);
    EXPECT_EQ(knob.right, 871);
    EXPECT_EQ(knob.bottom, 127);
}

TEST_F(SliderTest, DraggingTheKnobFollowsTheMouseWithinTheRange)
{
    MoveMouse(846, 111);
    SetLeftButton(true);
    Frame(&container);
    ASSERT_TRUE(slider->IsGrabbed());
    struct Step
    {
        int x;
        float expected;
    };
    // The value is the mouse's share of the bar's width: x = 700 gives 100 / 493 of the range,
    // about 20.28. 1200 is past the right end at 1093 and 500 is before the left end at 600, so
    // both are clamped.
    for (Step s : {Step{700, 100.f * 100.f / 493.f}, Step{1200, 100.f}, Step{500, 0.f}})
    {
        MoveMouse(s.x, 400); // leaving the bar keeps the drag
        Frame(&container);
        EXPECT_NEAR(slider->GetCurrent(), s.expected, 1e-3f) << s.x;
    }
    SetLeftButton(false);
    Frame(&container);
    EXPECT_FALSE(slider->IsGrabbed());
    // This point is on the bar and would give about 60.9 if the drag were still active.
    MoveMouse(900, 111);
    Frame(&container);
    EXPECT_FLOAT_EQ(slider->GetCurrent(), 0.f) << "a released knob does not follow";
}

TEST_F(SliderTest, PressBesideTheKnobDoesNotGrabButMovingOntoItWhileHeldDoes)
{
    // x = 650 is on the bar but left of the knob, which starts at 821. Grabbing needs the button
    // down over the knob, not a new press there.
    MoveMouse(650, 111);
    SetLeftButton(true);
    Frame(&container);
    EXPECT_FALSE(slider->IsGrabbed());
    MoveMouse(846, 111);
    Frame(&container);
    EXPECT_TRUE(slider->IsGrabbed());
}

TEST_F(SliderTest, SettersAndStepsAndTheChangedFlag)
{
    // Render clears the changed flag, so this call gives the test a known start after Create.
    slider->Render();
    EXPECT_FALSE(slider->IsChanged());
    slider->SetCurrent(120);
    EXPECT_FLOAT_EQ(slider->GetCurrent(), 50.f);
    EXPECT_TRUE(slider->IsChanged()) << "a refused value still counts as set";
    slider->Render();
    EXPECT_FALSE(slider->IsChanged());
    // Unlike the progress bar, the slider accepts a negative min. The range is now 110, still too
    // small for a step of 500.
    slider->SetMin(-10);
    EXPECT_FLOAT_EQ(slider->GetMin(), -10.f);
    slider->SetStep(500);
    EXPECT_FLOAT_EQ(slider->GetStep(), 1.f);
    slider->SetStep(30);
    // 50 + 30 = 80, then 110 is cut to 100. Going down by 100 gives 0, then -100 is cut to -10.
    slider->StepOnce();
    slider->StepOnce();
    EXPECT_FLOAT_EQ(slider->GetCurrent(), 100.f) << "steps stop at Max";
    slider->SetStep(-100);
    slider->StepOnce();
    slider->StepOnce();
    EXPECT_FLOAT_EQ(slider->GetCurrent(), -10.f) << "and at Min";
}

TEST(Slider, DegenerateCreateGivesFiniteValues)
{
    teGuiSlider slider;
    // Zero width and min = max = current = 3 would make the ratio 0 / 0; a NaN would fail both
    // comparisons.
    slider.Create(0, 0, 0, 10, 5, 5, 3, 3, 3, 1);
    EXPECT_FLOAT_EQ(slider.GetRatio(), 0.f);
    EXPECT_FLOAT_EQ(slider.GetKnobPosition().x, 0.f);
}

// The labels here are locals outside the container; the fixture supplies the 1280 x 1024 window
// that the fractions are taken from.
class LabelTest : public GuiFixture
{
};

TEST_F(LabelTest, RectangleIsKeptInPixelsAndAsFractions)
{
    teGuiLabel label;
    label.SetRect(10, 20, 200, 30);
    RECT r = label.GetTextRect();
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 210);
    EXPECT_EQ(r.bottom, 50);
    EXPECT_FLOAT_EQ(label.GetNormalizedPosition().x, 10.f / 1280.f);
    EXPECT_FLOAT_EQ(label.GetNormalizedPosition().y, 20.f / 1024.f);
    EXPECT_FLOAT_EQ(label.GetNormalizedSize().x, 200.f / 1280.f);
    EXPECT_FLOAT_EQ(label.GetNormalizedSize().y, 30.f / 1024.f);
    // False moves by an offset and true, below, to an absolute place; both keep the size, so right
    // goes to 215 and bottom to 130.
    label.MoveX(5, false);
    EXPECT_EQ(label.GetTextRect().left, 15);
    EXPECT_EQ(label.GetTextRect().right, 215);
    EXPECT_FLOAT_EQ(label.GetX(), 0.f) << "Position is not the label's place";
    label.MoveY(100, true);
    EXPECT_EQ(label.GetTextRect().top, 100);
    EXPECT_EQ(label.GetTextRect().bottom, 130);
    // The moves changed only the pixel rectangle. Rebuilding it from the stored fractions brings
    // back the one given to SetRect.
    label.UpdateTextRect();
    EXPECT_EQ(label.GetTextRect().left, 10);
    EXPECT_EQ(label.GetTextRect().bottom, 50);
}

TEST_F(LabelTest, FormattedTextIsShownAsItIs)
{
    teGuiLabel label;
    label.SetText(L"Score: %i", 1500);
    EXPECT_EQ(label.GetText(), L"Score: 1500");
    // The argument ends in a percent sign, which would be taken as a format if the finished text
    // were formatted again.
    label.SetText(L"%s", L"100%");
    EXPECT_EQ(label.GetText(), L"100%");
    std::wstring longText(3000, L'x');
    label.SetText(L"%s", longText.c_str());
    EXPECT_EQ(label.GetText().size(), teGuiLabelMaxText) << "cut, never written past the buffer";
}
} // namespace
