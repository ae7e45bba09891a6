/*
 * Splits a time in seconds into four clock fields and prints them through one shared format, into
 * a string or straight into a label.
 */
#include "Vexil/States/RaceClock.h"

#include <cmath>
#include <cwchar>

#include "Engine/Gui/GuiLabel.h"

namespace
{

const wchar_t* const ClockFormat = L"%2.0f:%2.0f:%2.0f:%2.0f";

struct ClockFields
{
    double hours, minutes, seconds, hundredths;
};

// 3725.25 s has 62 whole minutes, so it gives 1 hour, 2 minutes, 5 seconds and 25 hundredths.
ClockFields Split(float t)
{
    const double whole = std::floor(static_cast<double>(t));
    ClockFields fields;
    fields.hours = std::floor(std::floor(whole / 60.0) / 60.0);
    fields.minutes = std::fmod(std::floor(whole / 60.0), 60.0);
    fields.seconds = std::fmod(whole, 60.0);
    fields.hundredths = (static_cast<double>(t) - whole) * 100.0;
    return fields;
}

} // namespace

std::wstring vxRaceClockText(float seconds)
{
    const ClockFields f = Split(seconds);
    wchar_t text[128];
    const int written = std::swprintf(text, sizeof text / sizeof text[0], ClockFormat, f.hours, f.minutes,
                                      f.seconds, f.hundredths);
    // swprintf returns a negative count when the text does not fit or cannot be formatted; callers
    // then get an empty string.
    return written < 0 ? std::wstring() : std::wstring(text);
}

void FormatRaceClock(float seconds, teGuiLabel* label)
{
    if (!label)
        return;
    const ClockFields f = Split(seconds);
    label->SetText(ClockFormat, f.hours, f.minutes, f.seconds, f.hundredths);
}
