// The fire level's cost per frame, headless and without drawing, with the game set up as the entry
// point sets it up, with scripted input (D held, Space tapped) for 600 frames of 1/60 s each:
// "fire level update per frame" is the level's input and update, the world's update with its
// physics step (882 bricks, the falling rocks, about 650 lights) and the HUD's update.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "Bench/Support/Summary.h"
#include "App/GameHandOver.h"
#include "Engine/Core/InputCodes.h"
#include "Engine/Core/InputManager.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Frame/FrameHooks.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Scene/World.h"
#include "Platform/Audio/Mixer.h"
#include "Platform/Input/InputTestSeam.h"
#include "Platform/Win32/Time.h"
#include "Vexil/GameSetup.h"
#include "Vexil/States/LevelFire.h"

namespace
{
constexpr int kFrames = 600;
constexpr double kStep = 1.0 / 60.0;

class BenchCore : public GameCore
{
public:
    void UpdateSystems() override
    {
        WinAdvanceFakeClockSeconds(kStep);
        GameCore::UpdateSystems();
    }
    void StartPostprocessServer() override {}
    void UpdatePostprocessServer() override {}
    void StopPostprocessServer() override {}
};

/// The content of the repository (the working directory) in a scratch folder of links, with
/// settings for a small window (nothing is drawn).
std::string MirrorContent()
{
    namespace fs = std::filesystem;
    const fs::path source = fs::current_path();
    const fs::path dir = fs::temp_directory_path() / "vivovuruzo-bench-fire";
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    fs::create_directories(dir / "Resources" / "Config");
    for (const fs::directory_entry& entry : fs::directory_iterator(source / "Resources"))
        if (entry.path().filename() != "Config")
            fs::create_directory_symlink(entry.path(), dir / "Resources" / entry.path().filename(), ignored);
    fs::create_directory_symlink(source / "EditorFiles", dir / "EditorFiles", ignored);
    std::ofstream(dir / "Resources" / "Config" / "engine.ini") << "[Graphics]\nResolution_X=320\nResolution_Y=180\n";
    fs::current_path(dir);
    return source.string();
}

/// As the program hands the game over, with the fire level as the first state.
void HandOver()
{
    HandOverGameToFrame();
    teGetFrameHooks().firstState = []() -> GameState* { return &vxGSLevelFire::Get(); };
}

/// Scripted input of frame i: D held, Space down in every 90th frame.
void Input(int i)
{
    InputTestSetKey(TEK_D, true);
    InputTestSetKey(TEK_SPACE, i % 90 == 45);
}

double g_updateMs = -1.0;

void BM_FireLevel(benchmark::State& state)
{
    for (auto _ : state)
    {
        BenchCore core;
        core.Initialize();
        if (!teGetDevice())
        {
            state.SkipWithError("no device");
            core.Quit();
            return;
        }
        GameStateManager* states = teGetGameStateManager();
        // The update alone: what a frame does before it draws.
        double seconds = 0.0;
        for (int i = 0; i < kFrames; ++i)
        {
            Input(i);
            WinAdvanceFakeClockSeconds(kStep);
            const auto start = std::chrono::steady_clock::now();
            if (InputManager* input = teGetInputManager())
                input->Update();
            states->HandleInput();
            states->Update(static_cast<float>(kStep));
            if (teWorld* world = core.GetActiveWorld())
                world->Update(static_cast<float>(kStep));
            if (teGetFrameHooks().updateHUD)
                teGetFrameHooks().updateHUD(static_cast<float>(kStep));
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            states->ApplyPendingChanges();
        }
        g_updateMs = seconds * 1000.0 / kFrames;
        core.Quit();
    }
}
BENCHMARK(BM_FireLevel)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    const std::string source = MirrorContent();
    WinUseFakeClock(true);
    InputUseTestDevices(true);
    AudioSetManualMixing(true);
    vxRegisterGame();
    HandOver();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::current_path(source);
    if (g_updateMs >= 0.0)
        teBenchSummary("fire level update per frame", g_updateMs, "ms");
    return 0;
}
