/*
 * Sets up a game level to run without real time or real input and measures it in two ways. A
 * teBenchLevelRun must be built first: it enters a scratch folder and switches the clock, input
 * and audio to their test forms, then installs the level as the first state. StartCore then brings
 * up a core, on which either UpdateMilliseconds times the update calls alone or FrameCost runs
 * whole frames. FrameCost's result goes through Summarise to the summary lines.
 */
#include "Bench/Support/LevelRun.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "App/GameHandOver.h"
#include "Bench/Support/Summary.h"
#include "Engine/Core/InputCodes.h"
#include "Engine/Core/InputManager.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Frame/FrameHooks.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Scene/World.h"
#include "Platform/Audio/Mixer.h"
#include "Platform/Input/InputTestSeam.h"
#include "Platform/Win32/Time.h"
#include "Vexil/GameSetup.h"

namespace
{
/// The device's counters in the order and with the names of the summary lines.
const struct
{
    // The label is paired with a pointer to member, so one loop can read the same counter from
    // both snapshots.
    const char* name;
    unsigned long long TeD3DCounters::*counter;
} kCounterLines[] = {{"draw calls", &TeD3DCounters::draws},
                     {"blits", &TeD3DCounters::copies},
                     {"render-target changes", &TeD3DCounters::targetChanges},
                     {"depth-buffer changes", &TeD3DCounters::depthChanges},
                     {"clears", &TeD3DCounters::clears},
                     {"program changes", &TeD3DCounters::programChanges},
                     {"constant bytes", &TeD3DCounters::constantBytes},
                     {"texture binds", &TeD3DCounters::textureBinds},
                     {"buffer bytes", &TeD3DCounters::bufferBytes},
                     {"driver waits", &TeD3DCounters::waits}};
} // namespace

// The counters are running totals, so the work of the run is the difference of the snapshots:
// 1,200 draws before and 61,200 after 600 frames give 100 per frame.
void teBenchFrameCost::Summarise(const std::string& level, const std::string& size) const
{
    teBenchSummary(level + " frame per frame at " + size, milliseconds, "ms");
    for (const auto& line : kCounterLines)
        teBenchSummary(level + " " + line.name + " per frame at " + size,
                       double(after.*line.counter - before.*line.counter) / frames);
}

// atoi gives 0 for text that is not a number, so "abc", "0" and "-5" all fall back to kFrames,
// while "120" gives 120.
int teBenchLevelRun::Frames()
{
    const char* text = std::getenv("TE_BENCH_FRAMES");
    const int frames = text ? std::atoi(text) : 0;
    return frames > 0 ? frames : kFrames;
}

// The clock moves before the base class runs, so its systems see the new frame's time.
// UpdateMilliseconds advances the clock itself instead.
void teBenchCore::UpdateSystems()
{
    WinAdvanceFakeClockSeconds(teBenchLevelRun::kStep);
    GameCore::UpdateSystems();
}

teBenchLevelRun::teBenchLevelRun(const std::string& name, unsigned width, unsigned height, GameState* level)
{
    namespace fs = std::filesystem;
    // Taken before the folder changes: it is absolute, so the links resolve from the scratch
    // folder and the destructor can return here.
    const fs::path source = fs::current_path();
    m_source = source.string();
    const fs::path dir = fs::temp_directory_path() / ("vivovuruzo-bench-" + name);
    // With an error code these calls report failure without throwing. remove_all deletes a link
    // itself, not its target, so clearing an earlier run's folder leaves the linked content alone.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    fs::create_directories(dir / "Resources" / "Config");
    // Config stays a real folder, so the engine.ini written below does not land in the
    // repository's own Config.
    for (const fs::directory_entry& entry : fs::directory_iterator(source / "Resources"))
        if (entry.path().filename() != "Config")
            fs::create_directory_symlink(entry.path(), dir / "Resources" / entry.path().filename(), ignored);
    fs::create_directory_symlink(source / "EditorFiles", dir / "EditorFiles", ignored);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // game is set up.
    std::ofstream(dir / "Resources" / "Config" / "engine.ini")
        << "[Graphics]\nResolution_X=" << width << "\nResolution_Y=" << height << "\n";
    fs::current_path(dir);

    WinUseFakeClock(true);
    InputUseTestDevices(true);
    AudioSetManualMixing(true);
    vxRegisterGame();
    HandOverGameToFrame();
    // Assigned after the hand-over, so this level stands whatever first state that call may have
    // set.
    teGetFrameHooks().firstState = [level]() -> GameState* { return level; };
}

// Only the working folder is restored; the fake clock, test devices, manual mixing and first-state
// hook stay as the constructor left them.
teBenchLevelRun::~teBenchLevelRun()
{
    std::filesystem::current_path(m_source);
}

void teBenchLevelRun::RunBenchmarks(const std::string& name, unsigned width, unsigned height, GameState* level,
                                    int* argc, char** argv)
{
    // Lives until the benchmarks have finished and shut down; its destructor then leaves the
    // scratch folder.
    teBenchLevelRun run(name, width, height, level);
    RunBenchmarks(argc, argv);
}

void teBenchLevelRun::RunBenchmarks(int* argc, char** argv)
{
    benchmark::Initialize(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

// On false the core has already been quit, so the caller must neither use it nor quit it again.
bool teBenchLevelRun::StartCore(teBenchCore& core, benchmark::State& state)
{
    core.Initialize();
    if (teGetDevice())
        return true;
    state.SkipWithError("no device");
    core.Quit();
    return false;
}

void teBenchLevelRun::Input(int i)
{
    InputTestSetKey(TEK_D, true);
    // Space is down for single frames 45, 135, 225 and so on, and released in the next: seven
    // presses in 600 frames.
    InputTestSetKey(TEK_SPACE, i % 90 == 45);
}

// Needs a core that StartCore accepted, as the state manager is used without a null check.
double teBenchLevelRun::UpdateMilliseconds(teBenchCore& core)
{
    GameStateManager* states = teGetGameStateManager();
    const int frames = Frames();
    double seconds = 0.0;
    for (int i = 0; i < frames; ++i)
    {
        // Scripted input and the clock step stay outside the timed span, but come first so that
        // the updates see this frame's keys and time.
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
        // State changes are applied every frame but left out of the measured time.
        states->ApplyPendingChanges();
    }
    return seconds * 1000.0 / frames;
}

teBenchFrameCost teBenchLevelRun::FrameCost(teBenchCore& core)
{
    teBenchFrameCost cost;
    cost.frames = Frames();
    // Both snapshots are taken outside the timed span, so reading the counters adds nothing to the
    // milliseconds.
    TeD3DGetCounters(teGetDevice(), &cost.before);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < cost.frames; ++i)
    {
        Input(i);
        core.RunFrame();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    TeD3DGetCounters(teGetDevice(), &cost.after);
    cost.milliseconds = seconds * 1000.0 / cost.frames;
    return cost;
}
