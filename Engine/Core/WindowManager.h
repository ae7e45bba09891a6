// The window manager: the game window, the Direct3D device and the process's text console, and
// the engine's formatted printing into the console's "History" window.
#pragma once

class WindowManager
{
public:
    /// Formats with the wide printf rules (Windows meaning of %s / %S) into the console's History.
    /// Text past 999 characters is cut. Safe from the background loader thread.
    static void ConsolePrint(const wchar_t* format, ...);
    /// The same with the narrow printf rules.
    static void ConsolePrintA(const char* format, ...);
};
