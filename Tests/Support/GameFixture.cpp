/*
 * Builds a private copy of the game's content, then brings up the core on a fake clock and test
 * input devices. SetUp saves the frame hooks before the game changes them, and TearDown puts them
 * back after the core has shut down. Each frame moves the clock before the systems update, so they
 * see the new time.
 */
#include "Tests/Support/GameFixture.h"

#include <filesystem>
#include <string>

#include "App/GameHandOver.h"
#include "Engine/Core/WindowManager.h"
#include "Platform/Input/InputTestSeam.h"
#include "Platform/Win32/Time.h"
#include "Platform/Win32/Window.h"
#include "Tests/Support/NoDevice.h"
#include "Vexil/GameSetup.h"
#include "Vexil/HUD.h"

void GameFixture::Core::UpdateSystems()
{
    WinAdvanceFakeClockSeconds(frameSeconds);
    GameCore::UpdateSystems();
}

void GameFixture::SetUp()
{
    namespace fs = std::filesystem;
    const fs::path source = fs::path(TE_SOURCE_DIR) / "Resources";
    const fs::path to = fs::path(dir.Path()) / "Resources";
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::directory_iterator(source))
        if (entry.is_directory() && entry.path().filename() != "Videos")
            fs::copy(entry.path(), to / entry.path().filename(), fs::copy_options::recursive);
    // Written after the copy, since fs::copy without an overwrite option throws on a file that
    // already exists.
    dir.Write("Resources/Config/engine.ini", "[Graphics]\r\nResolution_X=" + std::to_string(screenWidth) +
                                                 "\r\nResolution_Y=" + std::to_string(screenHeight) + "\r\n");
    dir.Enter();
    WinUseFakeClock(true);
    InputUseTestDevices(true);
    vxRegisterGame();

    // The game's HUD and editors as main hands them over (the first state is not pushed here).
    m_savedHooks = teGetFrameHooks();
    HandOverGameToFrame();
    core.CreateManagers();
    // Set before the device check: TearDown also runs after a skip and must shut down the managers
    // made above.
    m_open = true;
    if (!teGetDevice())
        TE_SKIP_WITHOUT_DEVICE() << "no GL device";
    core.InitDevices();
}

void GameFixture::TearDown()
{
    if (m_open)
        core.Shutdown();
    teGetFrameHooks() = m_savedHooks;
    InputUseTestDevices(false);
    WinUseFakeClock(false);
    MSG message;
    // Removes what closing the window left in the queue, so that the next test does not meet it.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
    {
    }
}

void GameFixture::Frame()
{
    core.RunFrame();
}

vxHUD* GameFixture::Hud() const
{
    return vxGetHUD();
}
