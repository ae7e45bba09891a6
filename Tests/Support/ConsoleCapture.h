// What the engine prints to its console during a test: the capture is switched on (and emptied)
// for as long as a teCapturedConsole lives and switched off when it goes, however the test leaves.
#pragma once

#include <string>
#include <vector>

class teCapturedConsole
{
public:
    teCapturedConsole();
    ~teCapturedConsole();
    teCapturedConsole(const teCapturedConsole&) = delete;
    teCapturedConsole& operator=(const teCapturedConsole&) = delete;

    /// The lines printed (without markup) since construction or the last Take.
    std::vector<std::wstring> Take();
};

/// Every console line printed while fn runs (without markup).
template <class Fn> std::vector<std::wstring> teCaptureConsole(Fn fn)
{
    teCapturedConsole console;
    fn();
    return console.Take();
}

/// Whether one of the lines holds the text.
bool teMentions(const std::vector<std::wstring>& lines, const std::wstring& what);
