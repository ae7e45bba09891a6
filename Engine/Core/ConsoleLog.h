// The program's log: every line printed through WindowManager::ConsolePrint/ConsolePrintA ends up
// here. The text console shows it in its "History" window; each line is also written to standard
// output as plain text (colour markup removed). Safe to call from the background loader thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

/// Formats are cut to this many characters, as the console's 1000-character print buffer does.
constexpr int teConsolePrintLimit = 999;

/// Receives each printed text (with its markup) after formatting. Set by the text console.
using teConsoleSink = std::function<void(const std::wstring& text)>;

/// Installs the sink that shows printed text (null: none); returns the previous one.
teConsoleSink teSetConsoleSink(teConsoleSink sink);

/// Prints already formatted text: to the sink and, without markup, to standard output.
void teConsoleWrite(const std::wstring& text);

/// "{f=12;}Error:{end} x" -> "Error: x": the text without colour markup.
std::wstring teStripConsoleMarkup(const std::wstring& text);

/// Test seam: while capturing, every printed text (without markup) is kept.
void teConsoleCapture(bool enabled);
std::vector<std::wstring> teConsoleTakeCaptured();
/// Standard output mirroring on or off (on by default).
void teConsoleMirrorToStdout(bool enabled);
