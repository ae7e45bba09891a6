/*
 * Ties the engine's console capture to an object's lifetime and searches the captured lines for a
 * text.
 */
#include "Tests/Support/ConsoleCapture.h"

#include "Engine/Core/ConsoleLog.h"

teCapturedConsole::teCapturedConsole()
{
    teConsoleCapture(true);
    // Drops lines captured earlier, so Take returns only this test's.
    teConsoleTakeCaptured();
}

teCapturedConsole::~teCapturedConsole()
{
    teConsoleCapture(false);
}

std::vector<std::wstring> teCapturedConsole::Take()
{
    return teConsoleTakeCaptured();
}

bool teMentions(const std::vector<std::wstring>& lines, const std::wstring& what)
{
    for (const std::wstring& line : lines)
        if (line.find(what) != std::wstring::npos)
            return true;
    return false;
}
