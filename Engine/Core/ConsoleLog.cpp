/*
 * Formats printed text and passes it, markup included, to one replaceable sink, then keeps or
 * prints a plain copy. Both printf-style functions end in teConsoleWrite, which works under the
 * same mutex as the setters, so texts from several threads come out whole and reach the sink and
 * standard output in one order.
 */
#include "Engine/Core/ConsoleLog.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "Engine/Core/WindowManager.h"
#include "Engine/Core/ConsoleMarkup.h"
#include "Platform/Win32/WideFormat.h"

namespace
{
// Recursive because the sink runs with the lock held: a sink that prints re-enters on its own
// thread instead of deadlocking.
std::recursive_mutex g_lock;
teConsoleSink g_sink;
bool g_capture = false;
bool g_mirror = true;
std::vector<std::wstring> g_captured;

} // namespace

teConsoleSink teSetConsoleSink(teConsoleSink sink)
{
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    teConsoleSink previous = std::move(g_sink);
    g_sink = std::move(sink);
    return previous;
}

std::wstring teStripConsoleMarkup(const std::wstring& text)
{
    // The characters of the console's own line, so the log and the History never disagree.
    std::wstring plain;
    for (const CHAR_INFO& cell : teBuildConsoleLine(text))
        plain.push_back(cell.Char.UnicodeChar);
    return plain;
}

void teConsoleWrite(const std::wstring& text)
{
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (g_sink)
        g_sink(text);
    if (g_capture || g_mirror)
    {
        std::wstring plain = teStripConsoleMarkup(text);
        if (g_capture)
            g_captured.push_back(plain);
        if (g_mirror)
        {
            std::string line = WinWideToUtf8(plain);
            // A text that already ends in a newline gets no second one; an empty text prints a
            // blank line.
            if (line.empty() || line.back() != '\n')
                line.push_back('\n');
            std::fputs(line.c_str(), stdout);
            std::fflush(stdout);
        }
    }
}

void teConsoleCapture(bool enabled)
{
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    g_capture = enabled;
    // Cleared when switching off as well, so take the captured texts before disabling capture.
    g_captured.clear();
}

std::vector<std::wstring> teConsoleTakeCaptured()
{
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    std::vector<std::wstring> out;
    // The swap leaves the list empty while capturing goes on.
    out.swap(g_captured);
    return out;
}

void teConsoleMirrorToStdout(bool enabled)
{
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    g_mirror = enabled;
}

void WindowManager::ConsolePrint(const wchar_t* format, ...)
{
    wchar_t buffer[teConsolePrintLimit + 1];
    va_list args;
    va_start(args, format);
    WinVsnwprintf(buffer, teConsolePrintLimit + 1, format, args);
    va_end(args);
    teConsoleWrite(buffer);
}

void WindowManager::ConsolePrintA(const char* format, ...)
{
    char narrow[teConsolePrintLimit + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(narrow, sizeof narrow, format ? format : "", args);
    va_end(args);
    // Bytes widen one for one, as the C locale's mbstowcs does on the original platform.
    std::wstring wide;
    // The step through unsigned char stops bytes from 128 up being sign-extended: 0xE9 becomes
    // 0x00E9, not 0xFFE9.
    for (const char* p = narrow; *p && wide.size() < static_cast<size_t>(teConsolePrintLimit); ++p)
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*p)));
    teConsoleWrite(wide);
}
