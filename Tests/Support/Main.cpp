// Test main: every test program runs headless, so message boxes answer at once, and the
// registries hold the renderer's classes and the profiler draws its overlay, as in the program
// (GameCore sets both up).
#include <gtest/gtest.h>

#include "Engine/Frame/ProfilerOverlay.h"
#include "Engine/Render/RenderRegistries.h"
#include "Platform/Win32/MessageBox.h"

#if defined(__SANITIZE_ADDRESS__)
// The leak check at exit walks the dynamic TLS of every thread; with Mesa's threads and modules
// its record of that TLS can hold a stale block, and the check then faults instead of reporting.
// Not tracking dynamic TLS avoids it (the leak check still scans stacks, static TLS and globals).
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
#endif

int main(int argc, char** argv)
{
    WinSetHeadless(true);
    teRegisterRenderClasses();
    teInstallProfilerOverlay();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
