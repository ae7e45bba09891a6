/*
 * Drives the real game core frame by frame with time, input and audio mixing in the test's hands.
 * The constructor prepares the folder and switches the fakes on, Start registers the game and
 * initialises the core, and Frame then applies keys, empties the message queue and runs one frame.
 * Mouse moves travel through that queue, while keys and buttons are set directly on the test
 * devices. The destructor quits the core before it switches the fakes off.
 */
#include "Tests/Support/GameRun.h"

#include <filesystem>
#include <fstream>
#include <cstring>

#include "App/GameHandOver.h"
#include "Tests/Support/BackBuffer.h"
#include "Engine/Frame/FrameHooks.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Frame/GameStateManager.h"
#include "Platform/D3D9/D3D9.h"
#include "Platform/Audio/Mixer.h"
#include "Platform/Input/InputTestSeam.h"
#include "Platform/Win32/Window.h"
#include "Platform/Win32/Time.h"
#include "Vexil/GameSetup.h"

void teTestCore::UpdateSystems()
{
    // The callback gets the number of frames already run, so 0 on the first, and runs before the
    // clock moves.
    if (beforeFrame)
        beforeFrame(m_frames);
    ++m_frames;
    WinAdvanceFakeClockSeconds(frameSeconds);
    GameCore::UpdateSystems();
}

teGameRun::teGameRun(unsigned width, unsigned height)
{
    namespace fs = std::filesystem;
    const fs::path source(TE_SOURCE_DIR);
    // The content, by links, except the settings: a window of the asked size.
    fs::create_directories(dir.File("Resources/Config"));
    // Config is a real folder, not a link, because engine.ini is written into it below and through
    // a link would land in the source tree.
    for (const fs::directory_entry& entry : fs::directory_iterator(source / "Resources"))
        if (entry.path().filename() != "Config")
            fs::create_directory_symlink(entry.path(), fs::path(dir.File("Resources")) / entry.path().filename());
    // These are linked only where they exist; the standard library has separate calls for links to
    // folders and to files.
    for (const char* name : {"EditorFiles", "citylevel4", "tutorial"})
        if (fs::exists(source / name))
        {
            if (fs::is_directory(source / name))
                fs::create_directory_symlink(source / name, dir.File(name));
            else
                fs::create_symlink(source / name, dir.File(name));
        }
    dir.Write("Resources/Config/engine.ini", "[Graphics]\nResolution_X=" + std::to_string(width) +
                                                 "\nResolution_Y=" + std::to_string(height) + "\n");
    dir.Enter();
    WinUseFakeClock(true);
    InputUseTestDevices(true);
    AudioSetManualMixing(true);
    // An earlier run's window may have left its WM_QUIT behind.
    MSG stale;
    // Otherwise the first Frame would read the old WM_QUIT and refuse to run.
    while (PeekMessageW(&stale, nullptr, 0, 0, PM_REMOVE))
    {
    }
}

teGameRun::~teGameRun()
{
    // Quit is skipped when Start was not called, as the core was then never initialised.
    if (m_started)
        core.Quit();
    teGetFrameHooks() = teFrameHooks();
    AudioSetManualMixing(false);
    WinUseFakeClock(false);
    InputUseTestDevices(false);
}

bool teGameRun::Start(std::function<GameState*()> firstState)
{
    vxRegisterGame();
    HandOverGameToFrame();
    // Set after the hand-over, so this is the first state left in the hooks when the core
    // initialises.
    teGetFrameHooks().firstState = std::move(firstState);
    core.Initialize();
    m_started = true;
    return teGetDevice() != nullptr;
}

GameState* teGameRun::Current() const
{
    GameStateManager* states = teGetGameStateManager();
    return states ? states->GetCurrentState() : nullptr;
}

GameState* teGameRun::Frame(const std::set<int>& held, const std::set<int>& tapped)
{
    // The keys wanted for this frame are held and tapped together. Those down from the last frame
    // but not wanted now are released first: with A and B down and only B held, A goes up and B
    // stays.
    std::set<int> down = held;
    down.insert(tapped.begin(), tapped.end());
    for (int key : m_down)
        if (!down.count(key))
            InputTestSetKey(key, false);
    for (int key : down)
        InputTestSetKey(key, true);
    m_down = down;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    {
        // The flag is never cleared, so from here on Frame runs no more frames and just returns
        // the current state.
        if (message.message == WM_QUIT)
            m_quit = true;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (m_quit)
        return Current();
    core.RunFrame();
    // Tapped keys go up before the next frame.
    for (int key : tapped)
        if (!held.count(key))
        {
            InputTestSetKey(key, false);
            m_down.erase(key);
        }
    return Current();
}

void teGameRun::MoveMouse(int x, int y)
{
    // The message packs y into the high 16 bits and x into the low 16: (160, 90) gives 0x005A00A0.
    // Without a window manager nothing is posted.
    if (WindowManager* window = teGetWindowManager())
        PostMessageW(window->GetHWND(), WM_MOUSEMOVE, 0, static_cast<LPARAM>((y << 16) | (x & 0xFFFF)));
}

void teGameRun::Click(int x, int y)
{
    // Takes three frames, so the game sees the pointer arrive, then the press, then the release,
    // each in an update of its own.
    MoveMouse(x, y);
    Frame();
    InputTestSetMouseButton(0, true);
    Frame();
    InputTestSetMouseButton(0, false);
    Frame();
}

bool teGameRun::RunUntil(GameState* state, int maxFrames, const std::set<int>& held)
{
    // The state is compared after each frame, so at least one runs if maxFrames is above 0, even
    // when state is already current.
    for (int i = 0; i < maxFrames; ++i)
        if (Frame(held) == state)
            return true;
    return Current() == state;
}

std::vector<uint32_t> teGameRun::Grab(unsigned* width, unsigned* height) const
{
    return teReadBackBuffer(width, height);
}

size_t teGameRun::Colours(const std::vector<uint32_t>& pixels)
{
    // Alpha is masked off, so 0xFF102030 and 0x00102030 count as one colour.
    std::set<uint32_t> seen;
    for (size_t i = 0; i < pixels.size(); i += 4)
        seen.insert(pixels[i] & 0xFFFFFFu);
    return seen.size();
}

void teGameRun::Save(const std::string& name) const
{
    const char* folder = std::getenv("ROAD_FRAMES");
    if (!folder)
        return;
    // Both stay 0 when the back buffer cannot be read, and no file is written then.
    unsigned w = 0, h = 0;
    const std::vector<uint32_t> pixels = Grab(&w, &h);
    if (w && h)
        teWritePng(std::string(folder) + "/" + name + ".png", pixels, w, h);
}
