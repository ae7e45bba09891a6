// A level of the game run headless for a benchmark, set up as the entry point sets the game up:
// the repository's content mirrored into a scratch folder of links with a window of the given
// size, the game handed over to the frame with the level as its first state, a fake clock of
// 1/60 s frames and scripted input (D held, Space down in every 90th frame).
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "Engine/Frame/GameCore.h"
#include "Platform/D3D9/D3D9.h"

class GameState;

/// The frame shell with the fake clock advanced one step per frame and no tuning server.
class teBenchCore : public GameCore
{
public:
    void UpdateSystems() override;
    void StartPostprocessServer() override {}
    void UpdatePostprocessServer() override {}
    void StopPostprocessServer() override {}
};

/// The device's work over a run of frames (see TeD3DCounters), and the frame's time.
struct teBenchFrameCost
{
    double milliseconds = 0.0; ///< per frame
    int frames = 1;            ///< frames of the run, which the counters are divided by
    TeD3DCounters before;      ///< the device's counters as the run starts
    TeD3DCounters after;       ///< and as it ends

    /// One summary line per figure: "<level> frame per frame at <size>" and "<level> <counter> per frame".
    void Summarise(const std::string& level, const std::string& size) const;
};

class teBenchLevelRun
{
public:
    /// Frames of each run; TE_BENCH_FRAMES (a positive number) shortens a run for a quick look.
    static int Frames();
    static constexpr int kFrames = 600;
    static constexpr double kStep = 1.0 / 60.0;

    /// Mirrors the content into a scratch folder named after `name`, enters it, and sets up the
    /// game with `level` as the first state. `level` is borrowed and must outlive the run.
    teBenchLevelRun(const std::string& name, unsigned width, unsigned height, GameState* level);
    /// Goes back to the repository folder.
    ~teBenchLevelRun();

    /// The benchmarks the command line names, run inside a level run set up as the constructor
    /// does; back in the repository folder afterwards.
    static void RunBenchmarks(const std::string& name, unsigned width, unsigned height, GameState* level, int* argc,
                              char** argv);
    /// The benchmarks the command line names, each setting up its own level run.
    static void RunBenchmarks(int* argc, char** argv);
    /// Initialises the core for one iteration; without a device the benchmark is skipped with
    /// "no device", the core quit again, and false returned.
    static bool StartCore(teBenchCore& core, benchmark::State& state);

    /// Sets frame i's keys through the input seam.
    static void Input(int i);
    /// Frames() frames of input, the level's update, the world's update with its physics step and
    /// the HUD's update - no drawing; milliseconds per frame.
    static double UpdateMilliseconds(teBenchCore& core);
    /// Frames() whole frames of the frame shell, drawing included: milliseconds per frame and
    /// the device's counters before and after the run.
    static teBenchFrameCost FrameCost(teBenchCore& core);

private:
    std::string m_source;
};
