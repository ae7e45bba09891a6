// The window manager: the game window, the Direct3D device and the process's text console, and
// the engine's formatted printing into the console's "History" window.
//
// One instance exists, made by GameCore::CreateManagers right after the memory manager. It reads
// [Global] and [Graphics] of "Resources\Config\engine.ini" (a resolution side outside 1..8192 or a
// window position outside the desktop falls back to its default with a console warning), opens
// the window with the exact client size inside the usable area of the display nearest its corner
// (centred on an axis where it would run off it, but never above its top), creates the device and
// keeps it in the process-wide pointer teGetDevice returns. Each frame CheckDevice tests the
// device; a lost device is reset here, with the lost/reset broadcast around the Reset. Main
// thread only, except ConsolePrint / ConsolePrintA.
#pragma once

#include <functional>
#include <string>

#include "Platform/D3D9/D3D9.h"
#include "Platform/Win32/Window.h"

class teIniReader;
class teResolutionFinder;
class teWindowsConsole;

/// What DetectOSVersion reports (the values are a Lua constant table too).
enum teOSVersion
{
    OS_UNKNOWN = -1,
    WINDOWS_2000 = 0,
    WINDOWS_SERVER_2003 = 1,
    WINDOWS_XP = 2,
    WINDOWS_VISTA = 3,
    WINDOWS_SERVER_2008 = 4,
    WINDOWS_SERVER_2008_R2 = 5,
    WINDOWS_7 = 6,
};

class WindowManager
{
public:
    /// The full-screen resolution SetFullscreen switches to.
    static constexpr int FullscreenWidth = 1280;
    static constexpr int FullscreenHeight = 1024;

    /// Reads the settings, creates the window, the device and the console. Ends the process on a
    /// fatal window or device failure (exit codes -1 and -2, after a message box).
    WindowManager();
    /// Deletes the display-mode finder and frees the window name; Release must have run.
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    /// Formats with the wide printf rules (Windows meaning of %s / %S) into the console's History.
    /// Text past 999 characters is cut. Safe from the background loader thread.
    static void ConsolePrint(const wchar_t* format, ...);
    /// The same with the narrow printf rules.
    static void ConsolePrintA(const char* format, ...);

    /// True when the device cannot be used this frame: lost (after a 20 ms sleep), just reset
    /// (successfully or not), or failing. False when the frame may draw.
    bool CheckDevice();
    /// Sets the render state only while the device is usable.
    void SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
    /// Switches between windowed and full screen (1280 x 1024). False, touching nothing, when the
    /// window is already in the requested mode; true otherwise, also when the Reset fails.
    bool SetFullscreen(bool full);
    /// Clears target and depth to opaque black and 1.0.
    void Clear();
    void BeginScene();
    void EndScene();
    /// The console's per-frame keyboard poll.
    void UpdateConsole();

    /// (0, 0, width, height) of the current resolution.
    RECT GetScreenRect();
    HWND GetHWND() const { return m_window; }
    /// The text console (borrowed); null while the process has none.
    teWindowsConsole* GetConsole() const { return m_console; }
    /// Client position of the last WM_MOUSEMOVE.
    COORD GetMousePosition() const { return COORD{m_mouseX, m_mouseY}; }
    /// (0.5 / width, 0.5 / height) of the resolution the device was made or switched with.
    const float* GetHalfPixelOffset() const { return m_halfPixel; }
    bool IsFullscreen() const { return !m_presentParameters.Windowed; }
    int GetOSVersion() const { return m_osVersion; }
    IDirect3D9* GetDirect3D() const { return m_direct3D; }
    const std::wstring& GetWindowName() const { return m_windowName; }
    /// The display modes of the adapter at 60 Hz (borrowed).
    teResolutionFinder* GetResolutionFinder() const { return m_resolutionFinder; }

    /// Sends WM_DESTROY to the window; its procedure posts the quit message that ends the loop.
    void Quit();
    /// Deletes the console, releases the device (clearing teGetDevice) and the Direct3D object.
    void Release();

    /// The game window's procedure.
    static LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    /// Who hears about a device reset (the renderer's lost/reset registry, the open videos):
    /// lost runs before every Reset, reset after every successful one. Null: nobody.
    static void SetDeviceResetListeners(std::function<void()> lost, std::function<void()> reset);
    /// Who hears that SetFullscreen is about to switch to full screen (the renderer takes letterbox
    /// mode 1). Null: nobody.
    static void SetFullscreenListener(std::function<void()> entering);

private:
    /// The position and resolution of [Graphics], each checked (see the banner).
    void ReadWindowSettings(const teIniReader& settings);
    /// Moves the position so that the window lies in its display's usable area where it can.
    void PlaceInWorkArea();
    void CreateAppWindow();
    void DetectOSVersion();
    void CreateDevice();
    void CreateConsole();
    /// The lost broadcast, Reset with the stored parameters, the reset broadcast on success.
    bool ResetDevice();
    void FillPresentParameters(int width, int height);

    std::wstring m_windowName;
    D3DDEVTYPE m_deviceType = D3DDEVTYPE_HAL;
    DWORD m_vertexProcessing = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    HINSTANCE m_instance = nullptr;
    int m_showCommand = SW_SHOWDEFAULT;
    HWND m_window = nullptr;
    RECT m_screenRect = {0, 0, 0, 0};
    short m_positionX = 100;
    short m_positionY = 100;
    short m_width = 800;  ///< the current resolution
    short m_height = 600;
    int m_osVersion = OS_UNKNOWN;
    short m_mouseX = 0;
    short m_mouseY = 0;
    bool m_consoleAllocated = false;
    teWindowsConsole* m_console = nullptr; ///< owned
    HANDLE m_standardOutput = nullptr;
    IDirect3D9* m_direct3D = nullptr; ///< owned reference
    D3DPRESENT_PARAMETERS m_presentParameters = {};
    float m_halfPixel[2] = {0.f, 0.f};
    RECT m_sizeMoveWindow = {0, 0, 0, 0}; ///< window rectangle at WM_ENTERSIZEMOVE
    RECT m_sizeMoveClient = {0, 0, 0, 0}; ///< client rectangle at WM_ENTERSIZEMOVE
    teResolutionFinder* m_resolutionFinder = nullptr; ///< owned
};

/// The device (null before the window manager made it and after Release).
IDirect3DDevice9* teGetDevice();
/// The process's window manager (null before GameCore creates it and after shut-down).
WindowManager* teGetWindowManager();
void teSetWindowManager(WindowManager* manager);
