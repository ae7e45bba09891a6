// The game window, the device and the per-frame device test (see WindowManager.h). The console
// printing lives with the log (ConsoleLog.cpp).
#include "Engine/Core/WindowManager.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "Engine/Core/CommandInterpreter.h"
#include "Engine/Core/IniReader.h"
#include "Engine/Core/ResolutionFinder.h"
#include "Engine/Core/WindowsConsole.h"
#include "Platform/TweakBar/AntTweakBar.h"
#include "Platform/Win32/Debug.h"
#include "Platform/Win32/Time.h"
#include "Platform/Win32/WideFormat.h"

namespace
{
// Set by CreateDevice and given up in Release, not in the destructor. It lives at file level so
// that teGetDevice and the static WindowProc can reach it.
IDirect3DDevice9* g_device = nullptr;
// WindowProc has no instance of its own and finds it here. Messages that arrive while this is
// null, such as those sent during window creation before teSetWindowManager is called, skip the
// steps that need an instance.
WindowManager* g_windowManager = nullptr;
std::function<void()> g_onDeviceLost;
std::function<void()> g_onDeviceReset;
std::function<void()> g_onEnterFullscreen;

const wchar_t* const kSettingsFile = L"Resources\\Config\\engine.ini";
const wchar_t* const kWindowClass = L"Tupa Engine";
// Window creation and OuterRect must use the same two styles, or the computed frame would not
// match the real one.
constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW;
constexpr DWORD kWindowExStyle = WS_EX_CLIENTEDGE;
constexpr int kAspect16To9 = NRF_16_9;
constexpr int kDefaultPositionX = 100;
constexpr int kDefaultPositionY = 100;
constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;
/// The largest back buffer side, in pixels, the device makes (its MaxTextureWidth).
constexpr int kMaxResolution = 8192;
constexpr int kConsoleColumns = 110;
constexpr int kConsoleRows = 30;

[[noreturn]] void Fatal(const wchar_t* text, const wchar_t* title, int code)
{
    MessageBoxW(nullptr, text, title, MB_ICONWARNING);
    exit(code);
}

/// The value when it lies in [low, high], else the default, with a console warning.
int CheckedPosition(const wchar_t* key, int value, int low, int high, int fallback)
{
    // Both bounds are inclusive, which is why the callers pass the last pixel of the desktop and
    // not its end.
    if (value >= low && value <= high)
        return value;
    WindowManager::ConsolePrint(L"{f=14;}Warning:{end} engine.ini [Graphics] %s=%i is off the desktop (%i to %i), "
                                L"using %i",
                                key, value, low, high, fallback);
    return fallback;
}

/// Where a window starts on one axis of the area [low, high): where it is when it lies inside,
/// else centred. A window whose frame does not fit but whose client area does has its client area
/// centred, the frame passing the edges (a client area as large as the area fills it). A client
/// area larger than the area is centred as a whole, or with keepStart starts at the area's start,
/// so the title bar stays reachable. before: the frame's width before the client area.
int FitOnAxis(int position, int outerSize, int clientSize, int before, int low, int high, bool keepStart)
{
    // With an area of 0 to 1920 and an outer size of 820, position 100 ends at 920 and is kept.
    // Position 1500 would end at 2320, so the next test centres the window at (1920 - 820) / 2 =
    // 550.
    if (position >= low && position + outerSize <= high)
        return position;
    if (outerSize <= high - low)
        return low + (high - low - outerSize) / 2;
    // The result is the frame's position, so the frame part before the client area is subtracted.
    // A 1920 client in an area of 0 to 1920 with a frame of 10 before it starts at -10, which puts
    // the client's first pixel at 0.
    if (clientSize <= high - low)
        return low + (high - low - clientSize) / 2 - before;
    // The numerator is negative here: an outer size of 1200 in an area of 0 to 1040 gives -80,
    // which keepStart raises to 0.
    const int centred = low + (high - low - outerSize) / 2;
    return keepStart ? std::max(low, centred) : centred;
}

/// The window rectangle around a client area of width x height at (0, 0): left and top are minus
/// the frame before the client area.
RECT OuterRect(int width, int height)
{
    RECT outer = {0, 0, width, height};
    AdjustWindowRectEx(&outer, kWindowStyle, FALSE, kWindowExStyle);
    return outer;
}

/// The debugger line of the sizing messages: what the client size fits at 16:9.
void ReportFit(HWND hwnd)
{
    RECT client;
    GetClientRect(hwnd, &client);
    // The mode is only reported to the debugger; nothing is resized here.
    teDisplayMode mode = teResolutionFinder::FitModeToSize(static_cast<UINT>(client.right - client.left),
                                                           static_cast<UINT>(client.bottom - client.top), kAspect16To9);
    wchar_t line[100];
    WinSnwprintf(line, 100, L"Width: %i -- Height: %i -- XY(%u,%u) AspectRatio: %i\n", static_cast<int>(mode.UsedWidth),
                 static_cast<int>(mode.UsedHeight), static_cast<unsigned>(mode.X), static_cast<unsigned>(mode.Y),
                 static_cast<int>(mode.AspectRatio));
    OutputDebugStringW(line);
}
} // namespace

IDirect3DDevice9* teGetDevice()
{
    return g_device;
}

WindowManager* teGetWindowManager()
{
    return g_windowManager;
}

void teSetWindowManager(WindowManager* manager)
{
    g_windowManager = manager;
}

void WindowManager::SetFullscreenListener(std::function<void()> entering)
{
    g_onEnterFullscreen = std::move(entering);
}

void WindowManager::SetDeviceResetListeners(std::function<void()> lost, std::function<void()> reset)
{
    g_onDeviceLost = std::move(lost);
    g_onDeviceReset = std::move(reset);
}

WindowManager::WindowManager()
{
    // The order of the steps matters: the settings give size and position, placement corrects the
    // position, the window is created from both, and the device and the console each need the
    // window handle. A fatal failure on the way ends the process, so the constructor returns only
    // with a window and a device.
    g_device = nullptr;
    m_console = nullptr;
    m_direct3D = nullptr;
    teIniReader settings(kSettingsFile);
    m_instance = GetModuleHandleW(nullptr);
    m_showCommand = SW_SHOWDEFAULT;
    wchar_t name[256];
    settings.ReadString(L"Global", L"WindowName", L"VivoVuruzo", name, 256);
    m_windowName = name;
    m_deviceType = D3DDEVTYPE_HAL;
    m_vertexProcessing = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    m_standardOutput = nullptr;
    ReadWindowSettings(settings);
    PlaceInWorkArea();
    CreateAppWindow();
    CreateDevice();
    CreateConsole();
    m_mouseX = m_mouseY = 0;
    settings.Close();
}

void WindowManager::ReadWindowSettings(const teIniReader& settings)
{
    // Read as int and checked before narrowing to short, so a huge value cannot wrap into the
    // valid range. One bad side replaces both: 5000x9000 becomes 800x600, not 5000x600.
    const int width = settings.ReadInt(L"Graphics", L"Resolution_X", kDefaultWidth);
    const int height = settings.ReadInt(L"Graphics", L"Resolution_Y", kDefaultHeight);
    if (width < 1 || width > kMaxResolution || height < 1 || height > kMaxResolution)
    {
        ConsolePrint(L"{f=14;}Warning:{end} engine.ini [Graphics] Resolution_X/_Y %ix%i is out of range (1 to %i "
                     L"each), using %ix%i",
                     width, height, kMaxResolution, kDefaultWidth, kDefaultHeight);
        m_width = kDefaultWidth;
        m_height = kDefaultHeight;
    }
    else
    {
        m_width = static_cast<short>(width);
        m_height = static_cast<short>(height);
    }
    // A position outside the desktop (the rectangle around every display) puts the window on no
    // screen; without a display to ask, any value the 16-bit position holds is taken.
    const int screenX = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int screenY = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int screenWidth = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    const bool known = screenWidth > 0 && screenHeight > 0;
    // Screen origins can be negative when a display lies left of the primary one: with screenX
    // -1920 and a width of 3840, -1920 to 1919 is accepted. The fallback itself is not checked
    // against the desktop; PlaceInWorkArea corrects the position afterwards.
    m_positionX = static_cast<short>(CheckedPosition(
        L"WindowPosition_X", settings.ReadInt(L"Graphics", L"WindowPosition_X", kDefaultPositionX),
        known ? screenX : SHRT_MIN, known ? screenX + screenWidth - 1 : SHRT_MAX, kDefaultPositionX));
    m_positionY = static_cast<short>(CheckedPosition(
        L"WindowPosition_Y", settings.ReadInt(L"Graphics", L"WindowPosition_Y", kDefaultPositionY),
        known ? screenY : SHRT_MIN, known ? screenY + screenHeight - 1 : SHRT_MAX, kDefaultPositionY));
}

void WindowManager::PlaceInWorkArea()
{
    // The usable area of the display nearest the window's corner, else of the primary display.
    MONITORINFO monitor = {};
    // GetMonitorInfoW fails unless the structure's size is filled in beforehand.
    monitor.cbSize = sizeof monitor;
    RECT work;
    // If neither call can name a work area, the configured position stays as it is.
    if (GetMonitorInfoW(MonitorFromPoint(POINT{m_positionX, m_positionY}, MONITOR_DEFAULTTONEAREST), &monitor))
        work = monitor.rcWork;
    else if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0))
        return;
    const RECT outer = OuterRect(m_width, m_height);
    // outer.left and outer.top are negative, so negating them gives the frame's thickness before
    // the client area: -10 passes 10. Only the vertical call keeps the start, because the title
    // bar is at the top.
    m_positionX = static_cast<short>(
        FitOnAxis(m_positionX, outer.right - outer.left, m_width, -outer.left, work.left, work.right, false));
    m_positionY = static_cast<short>(
        FitOnAxis(m_positionY, outer.bottom - outer.top, m_height, -outer.top, work.top, work.bottom, true));
}

WindowManager::~WindowManager()
{
    // The console, the device and the Direct3D object are not touched here; Release has to be
    // called for them.
    delete m_resolutionFinder;
    m_resolutionFinder = nullptr;
    // The window must be gone before its class can be unregistered. IsWindow covers a handle whose
    // window has already been destroyed.
    if (m_window && IsWindow(m_window))
        DestroyWindow(m_window);
    UnregisterClassW(kWindowClass, m_instance);
}

void WindowManager::DetectOSVersion()
{
    // No Windows version to ask for: the kind is unknown, as for a failing GetVersionExW.
    m_osVersion = OS_UNKNOWN;
}

void WindowManager::CreateAppWindow()
{
    DetectOSVersion();
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.style = 0;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = m_instance;
    wc.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    wc.hIconSm = LoadIconW(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Windows expects a system colour used as a class brush to be passed as its index plus one.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = kWindowClass;
    if (!RegisterClassExW(&wc))
        Fatal(L"Window Registration Failed!", L"Fatal Error!", -1);

    const RECT outer = OuterRect(m_width, m_height);
    m_window = CreateWindowExW(kWindowExStyle, kWindowClass, m_windowName.c_str(), kWindowStyle, m_positionX,
                               m_positionY, outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                               m_instance, nullptr);
    if (!m_window)
        Fatal(L"Window Creation Failed!", L"Fatal Error!", -2);

    // Grow the window by what its client area lacks, so the client is exactly the resolution.
    RECT client, window;
    GetClientRect(m_window, &client);
    GetWindowRect(m_window, &window);
    // A client rectangle starts at (0, 0), so right and bottom are its size. If 800 was wanted and
    // the client came out 796 wide, the window grows by 4; a client that is too large shrinks it
    // the same way.
    int width = (window.right - window.left) + (m_width - client.right);
    int height = (window.bottom - window.top) + (m_height - client.bottom);
    SetWindowPos(m_window, nullptr, 0, 0, width, height, SWP_NOMOVE);
    // Shown only after the size is corrected, so the adjustment is not visible.
    ShowWindow(m_window, m_showCommand);
    UpdateWindow(m_window);
}

void WindowManager::FillPresentParameters(int width, int height)
{
    // Fills a complete windowed set. SetFullscreen overwrites the size, the format and the
    // Windowed flag when it enters full screen, and calls this again when it leaves. ResetDevice
    // reuses whatever was stored last.
    m_presentParameters = {};
    m_presentParameters.BackBufferWidth = static_cast<UINT>(width);
    m_presentParameters.BackBufferHeight = static_cast<UINT>(height);
    m_presentParameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    m_presentParameters.BackBufferCount = 1;
    m_presentParameters.MultiSampleType = D3DMULTISAMPLE_NONE;
    m_presentParameters.MultiSampleQuality = 0;
    m_presentParameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    m_presentParameters.hDeviceWindow = m_window;
    m_presentParameters.Windowed = TRUE;
    m_presentParameters.EnableAutoDepthStencil = TRUE;
    m_presentParameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    m_presentParameters.Flags = 0;
    m_presentParameters.FullScreen_RefreshRateInHz = 0;
    // Present does not wait for the vertical retrace, so the display does not cap the frame rate.
    m_presentParameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
}

void WindowManager::CreateDevice()
{
    m_direct3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (!m_direct3D)
    {
        // Every manager made after this one needs the device: end start-up here, as the other
        // device failures do, instead of running on without one.
        Fatal(L"Direct3DCreate9 FAILED", L"Fatal Error", -1);
    }
    D3DDISPLAYMODE mode;
    if (FAILED(m_direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode)))
        Fatal(L"Could not get display adapter mode", L"Fatal Error", -1);
    // Windowed mode is tested with the desktop's own format and full screen with X8R8G8B8, the
    // format SetFullscreen asks for. Both are tested at start-up because one device serves both
    // modes.
    if (FAILED(m_direct3D->CheckDeviceType(D3DADAPTER_DEFAULT, m_deviceType, mode.Format, mode.Format, TRUE)))
        Fatal(L"Current settings for windowed mode not supported!", L"Fatal Error", -1);
    if (FAILED(m_direct3D->CheckDeviceType(D3DADAPTER_DEFAULT, m_deviceType, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE)))
        Fatal(L"Current settings for fullscreen mode are not supported!", L"Fatal Error", -1);
    D3DCAPS9 caps;
    if (FAILED(m_direct3D->GetDeviceCaps(D3DADAPTER_DEFAULT, m_deviceType, &caps)))
        Fatal(L"Could not get device capabilities!", L"Fatal Error", -1);
    // Without hardware transform and lighting, vertices are processed in software, since creating
    // the device with hardware processing would fail.
    DWORD flags = (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) ? m_vertexProcessing
                                                                   : D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    // Makes Direct3D guard its calls with a lock, so that more than one thread may use the device,
    // at some cost per call.
    flags |= D3DCREATE_MULTITHREADED;

    FillPresentParameters(m_width, m_height);
    // Half a pixel as a fraction of the back buffer: 0.5 / 800 = 0.000625. It depends on the size,
    // so SetFullscreen works it out again on entering full screen.
    m_halfPixel[0] = 0.5f / m_width;
    m_halfPixel[1] = 0.5f / m_height;

    UINT adapter = D3DADAPTER_DEFAULT;
    D3DDEVTYPE type = m_deviceType;
    // The first adapter whose description contains PerfHUD is used with the reference device type,
    // which that tool requires. Without a match, the default adapter and the hardware type stay.
    for (UINT i = 0; i < m_direct3D->GetAdapterCount(); ++i)
    {
        D3DADAPTER_IDENTIFIER9 id;
        if (SUCCEEDED(m_direct3D->GetAdapterIdentifier(i, 0, &id)) && strstr(id.Description, "PerfHUD"))
        {
            adapter = i;
            type = D3DDEVTYPE_REF;
            break;
        }
    }
    m_deviceType = type;
    if (FAILED(m_direct3D->CreateDevice(adapter, type, m_window, flags, &m_presentParameters, &g_device)))
        Fatal(L"Failed creating the device!", L"Fatal Error", -1);

    // CheckDevice returns true when the device can't be used, so the negated test means it is
    // ready.
    if (!CheckDevice())
    {
        g_device->SetRenderState(D3DRS_ZENABLE, TRUE);
        g_device->SetRenderState(D3DRS_LIGHTING, FALSE);
        g_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
        g_device->SetRenderState(D3DRS_AMBIENT, 0xFF646464);
        g_device->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
        g_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        g_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        g_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    }
    const float fogStart = 120.f, fogEnd = 145.f;
    DWORD fogStartBits, fogEndBits;
    // SetRenderState takes a DWORD, but Direct3D reads these two states as float bits. Copying the
    // bytes keeps the pattern; a cast would turn 120.f into the integer 120, which reads as a tiny
    // float.
    memcpy(&fogStartBits, &fogStart, sizeof fogStartBits);
    memcpy(&fogEndBits, &fogEnd, sizeof fogEndBits);
    g_device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    g_device->SetRenderState(D3DRS_FOGCOLOR, 0xFF000000);
    g_device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    g_device->SetRenderState(D3DRS_FOGSTART, fogStartBits);
    g_device->SetRenderState(D3DRS_FOGEND, fogEndBits);
    g_device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    // With GREATER as the comparison, a pixel of alpha 4 is dropped and one of alpha 5 is drawn.
    g_device->SetRenderState(D3DRS_ALPHAREF, 4);
    g_device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    // Vertex and texture alpha are multiplied, so 0.5 and 0.5 give 0.25, and either of them can
    // fade a surface on its own.
    g_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    g_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    g_device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
    m_resolutionFinder = new teResolutionFinder(m_direct3D);
    m_resolutionFinder->KeepRefreshRate(60);
}

void WindowManager::CreateConsole()
{
    // AllocConsole fails when the process already has a console. The flag then stays false, so
    // Release does not free a console that was not allocated here.
    if (!m_consoleAllocated && AllocConsole())
    {
        m_standardOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        m_consoleAllocated = true;
    }
    // The game can run without its console: on failure the pointer stays null, and UpdateConsole
    // does nothing.
    try
    {
        m_console = new teWindowsConsole(m_window, kConsoleColumns, kConsoleRows);
        m_console->Hide();
    }
    catch (const char* error)
    {
        fprintf(stderr, "The console could not be made: %s\n", error);
        m_console = nullptr;
    }
    // The console's quit commands close the game through this window.
    teConsoleCommandHooks& hooks = teGetConsoleCommandHooks();
    // The manager is looked up when the command runs instead of being captured here, so the hook
    // holds no pointer that could go stale. Without a manager it posts the quit message itself.
    hooks.quit = [] {
        if (WindowManager* manager = teGetWindowManager())
            manager->Quit();
        else
            PostQuitMessage(0);
    };
    SetActiveWindow(m_window);
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

bool WindowManager::ResetDevice()
{
    // Direct3D 9 refuses a Reset while resources in the default pool are alive, so the lost
    // listener must release them first. If Reset fails, the reset listener is not called, and the
    // next CheckDevice that finds the device still not reset starts over. The lost listener can
    // therefore run several times before one reset notice and must cope with that.
    if (g_onDeviceLost)
        g_onDeviceLost();
    if (FAILED(g_device->Reset(&m_presentParameters)))
        return false;
    if (g_onDeviceReset)
        g_onDeviceReset();
    return true;
}

bool WindowManager::CheckDevice()
{
    // True means the caller must not draw. A missing device counts as unusable, which lets callers
    // use g_device without a null test of their own once this returns false.
    if (!g_device)
        return true;
    HRESULT hr = g_device->TestCooperativeLevel();
    if (hr == D3DERR_DEVICELOST)
    {
        // A lost device can't be reset yet, so the short sleep keeps the frame loop from spinning
        // at full speed while it waits.
        Sleep(20);
        return true;
    }
    if (hr == D3DERR_DEVICENOTRESET)
    {
        ResetDevice();
        return true; // the frame that reset the device draws nothing
    }
    // Other failures, such as an internal driver error, also make the device unusable, but no
    // reset is tried for them.
    return hr != D3D_OK;
}

void WindowManager::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    // The state is dropped, not stored, when the device is unusable. The test can also sleep or
    // reset the device, so this costs more than a direct call.
    if (!CheckDevice())
        g_device->SetRenderState(state, value);
}

bool WindowManager::SetFullscreen(bool full)
{
    // False means nothing was changed. True means the switch was carried out, even if the reset at
    // the end failed; CheckDevice then tries again with the parameters stored here.
    if (!g_device || full == IsFullscreen())
        return false;
    if (full)
    {
        // Runs before the size members are overwritten, so the listener can still read the
        // windowed values.
        if (g_onEnterFullscreen)
            g_onEnterFullscreen();
        m_halfPixel[0] = 0.5f / FullscreenWidth;
        m_halfPixel[1] = 0.5f / FullscreenHeight;
        m_width = FullscreenWidth;
        m_height = FullscreenHeight;
        m_presentParameters.BackBufferWidth = FullscreenWidth;
        m_presentParameters.BackBufferHeight = FullscreenHeight;
        m_presentParameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        m_presentParameters.Windowed = FALSE;
        // A popup window has no frame, so its outer size equals the client size and no OuterRect
        // is needed.
        SetWindowLongW(m_window, GWL_STYLE, static_cast<LONG>(WS_POPUP));
        SetWindowPos(m_window, HWND_TOP, 0, 0, FullscreenWidth, FullscreenHeight, SWP_SHOWWINDOW | SWP_NOZORDER);
    }
    else
    {
        FillPresentParameters(m_width, m_height);
        SetWindowLongW(m_window, GWL_STYLE, static_cast<LONG>(kWindowStyle));
        const RECT outer = OuterRect(m_width, m_height);
        SetWindowPos(m_window, HWND_TOP, m_positionX, m_positionY, outer.right - outer.left,
                     outer.bottom - outer.top, SWP_SHOWWINDOW | SWP_NOZORDER);
        SetFocus(m_window);
    }
    // The parameters and the window are both changed by now; Reset reads the parameters and
    // applies them to the device.
    ResetDevice();
    return true;
}

void WindowManager::Clear()
{
    // Clears to opaque black and to depth 1, the farthest value. The stencil bits are left alone
    // because their flag is not passed.
    if (g_device)
        g_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.f, 0);
}

void WindowManager::BeginScene()
{
    if (g_device)
        g_device->BeginScene();
}

void WindowManager::EndScene()
{
    if (g_device)
        g_device->EndScene();
}

void WindowManager::UpdateConsole()
{
    if (m_console)
        m_console->Update();
}

RECT WindowManager::GetScreenRect()
{
    m_screenRect = {0, 0, m_width, m_height};
    return m_screenRect;
}

void WindowManager::Quit()
{
    // Only the message is sent; the window itself is not destroyed. WindowProc answers by posting
    // the quit message, and the destructor can still destroy the window later.
    SendMessageCallbackW(m_window, WM_DESTROY, 0, 0, nullptr, 0);
}

void WindowManager::Release()
{
    // Cleared first, so a quit command can no longer reach this window through the hook during
    // shutdown.
    teGetConsoleCommandHooks().quit = nullptr;
    delete m_console;
    m_console = nullptr;
    if (m_consoleAllocated)
        FreeConsole();
    m_consoleAllocated = false;
    m_standardOutput = nullptr;
    // The device goes before the Direct3D object that created it.
    SAFE_RELEASE(g_device);
    SAFE_RELEASE(m_direct3D);
}

LRESULT WindowManager::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowManager* self = g_windowManager;
    // The tweak bars see every message first; what they make of it does not change ours.
    TwEventWin(hwnd, message, wParam, lParam);
    switch (message)
    {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_SETCURSOR:
        // Returning TRUE tells Windows the cursor is handled, so the default procedure does not
        // set the class cursor over it.
        if (self && g_device)
            g_device->ShowCursor(TRUE);
        return TRUE;
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
    case WM_CAPTURECHANGED:
        // The default procedure is what turns WM_WINDOWPOSCHANGED into WM_SIZE and WM_MOVE.
        // Answering here means those two messages are not generated from it.
        return 0;
    case WM_SYSCOMMAND:
        // The default handling comes first, so that after a maximize ReportFit measures the new
        // client area.
        DefWindowProcW(hwnd, message, wParam, lParam);
        // Windows uses the low four bits of the command internally, so they are masked off:
        // 0xF032, sent for a double click on the title bar, becomes 0xF030, which is SC_MAXIMIZE.
        if ((wParam & 0xFFF0u) == SC_MAXIMIZE)
            ReportFit(hwnd);
        return 0;
    case WM_MOUSEMOVE:
        if (self)
        {
            // The cast to short keeps the sign, since a coordinate can be negative while the mouse
            // is captured or on another display: 0xFFFF becomes -1, not 65535.
            self->m_mouseX = static_cast<short>(LOWORD(lParam));
            self->m_mouseY = static_cast<short>(HIWORD(lParam));
        }
        return 0;
    case WM_SIZING:
    {
        // Windows passes the proposed window rectangle in screen coordinates and takes over
        // changes made to it when TRUE is returned.
        auto* dragged = reinterpret_cast<RECT*>(lParam);
        if (!self || !dragged)
            return TRUE;
        RECT client;
        GetClientRect(hwnd, &client);
        if (wParam == WMSZ_RIGHT || wParam == WMSZ_BOTTOMRIGHT)
        {
            // The snapshot's window bottom minus its client bottom is the window's top plus the
            // frame height, which stays fixed because this drag does not move the top. With 700
            // and 600 the difference is 100, so a computed height of 720 puts the bottom edge at
            // 820.
            dragged->bottom = self->m_sizeMoveWindow.bottom - self->m_sizeMoveClient.bottom + client.top +
                              static_cast<LONG>(teHeightForWidth(static_cast<UINT>(client.right - client.left),
                                                                 kAspect16To9));
            ReportFit(hwnd);
        }
        else if (wParam == WMSZ_BOTTOM)
        {
            // The same sum on the other axis: the height leads and the right edge follows. Drags
            // on the remaining edges and corners are not adjusted.
            dragged->right = self->m_sizeMoveWindow.right - self->m_sizeMoveClient.right + client.left +
                             static_cast<LONG>(teWidthForHeight(static_cast<UINT>(client.bottom - client.top),
                                                                kAspect16To9));
            ReportFit(hwnd);
        }
        return TRUE;
    }
    case WM_ENTERSIZEMOVE:
        if (self)
        {
            // Both rectangles are taken once per drag, before any resizing, and WM_SIZING derives
            // the fixed frame offset from the pair. They must describe the same moment.
            GetWindowRect(hwnd, &self->m_sizeMoveWindow);
            GetClientRect(hwnd, &self->m_sizeMoveClient);
        }
        return 0;
    case WM_EXITSIZEMOVE:
        if (self)
            self->m_sizeMoveClient = {0, 0, 0, 0};
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}
