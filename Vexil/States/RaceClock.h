// The race levels' clock text: seconds as "hours:minutes:seconds:hundredths", each field printed
// two wide without decimals (so 75.5 s reads " 0: 1:15:50"). The hundredths are rounded, so a
// time just below a whole second shows 100 hundredths.
#pragma once

#include <string>

class teGuiLabel;

/// The clock text for t seconds.
std::wstring vxRaceClockText(float seconds);
/// Writes the clock text for t seconds into the label (nothing without one).
void FormatRaceClock(float seconds, teGuiLabel* label);
