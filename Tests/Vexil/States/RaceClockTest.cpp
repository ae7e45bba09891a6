// The race clock's text for a table of times, and the same text written into a label.
#include <gtest/gtest.h>

#include <limits>

#include "Engine/Gui/GuiLabel.h"
#include "Vexil/States/RaceClock.h"

TEST(RaceClock, TextForATableOfTimes)
{
    struct Case
    {
        float seconds;
        const wchar_t* text;
    };
    const Case cases[] = {
        {0.f, L" 0: 0: 0: 0"},
        {0.25f, L" 0: 0: 0:25"},
        {0.996f, L" 0: 0: 0:100"}, // the hundredths are rounded, the seconds are not
        {9.5f, L" 0: 0: 9:50"},
        {59.75f, L" 0: 0:59:75"},
        {60.f, L" 0: 1: 0: 0"},
        {61.5f, L" 0: 1: 1:50"},
        {75.5f, L" 0: 1:15:50"},
        {120.f, L" 0: 2: 0: 0"},
        {3599.f, L" 0:59:59: 0"},
        {3600.f, L" 1: 0: 0: 0"},
        {3661.25f, L" 1: 1: 1:25"},
        {90061.5f, L"25: 1: 1:50"}, // hours go on past a day
        {360000.f, L"100: 0: 0: 0"},
        // A race clock goes on below 0: every field is floored, so each turns negative.
        {-0.5f, L"-1:-1:-1:50"},
        {-61.f, L"-1:-2:-1: 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(vxRaceClockText(c.seconds), c.text);
    }
}

TEST(RaceClock, WritesIntoTheLabel)
{
    teGuiLabel label;
    FormatRaceClock(75.5f, &label);
    EXPECT_EQ(label.GetText(), L" 0: 1:15:50");
    FormatRaceClock(120.f, &label);
    EXPECT_EQ(label.GetText(), L" 0: 2: 0: 0");
    FormatRaceClock(1.f, nullptr); // nothing to write into

    // Times no race reaches still give text, never a fault.
    EXPECT_FALSE(vxRaceClockText(std::numeric_limits<float>::max()).empty());
    EXPECT_FALSE(vxRaceClockText(std::numeric_limits<float>::quiet_NaN()).empty());
    EXPECT_FALSE(vxRaceClockText(-1.5f).empty());
}
