// Loaders fed the large files a hostile content folder holds: a state machine of 60,000 states
// and 200,000 transitions, and an effect of 80,000 parameters. Both read in linear time (states
// found by id in a map, effect names checked in a set). Then the text readers at two sizes each,
// the second four times the first, so a summary line pair shows how the cost grows: an INI of many
// sections and one with a long line (a missing key, so the whole file is searched), a console line
// of many words, a button file of many buttons and a level save file of many lines (every line
// damaged, so each is warned about). Summary: milliseconds per load.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "Bench/Support/CapturingReporter.h"
#include "Bench/Support/Summary.h"
#include "Editor/EditorPanel.h"
#include "Editor/LevelSaveFile.h"
#include "Engine/Core/CommandInterpreter.h"
#include "Engine/Core/ConsoleLog.h"
#include "Engine/Core/IniReader.h"
#include "Engine/Script/StateMachine.h"
#include "Platform/D3DX9/EffectParser.h"

namespace
{
const uint32_t kStates = 60000;
const uint32_t kTransitions = 200000;
const int kParameters = 80000;

// Lays the file out as the header, then the state records, then the transition records, each
// copied byte for byte from its struct. A change to one of those structs therefore changes these
// bytes too.
std::string MachineBytes()
{
    // Zeroed first, so bytes that are not set below have a fixed value instead of stack contents.
    teStateMachineFileHeader header = {};
    // Copies exactly the eight letters, without a terminating null.
    std::memcpy(header.magic, "TUPAKOLM", 8);
    header.stateCount = kStates;
    header.transitionCount = kTransitions;
    std::strcpy(header.scriptName, "machine.lua");
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    for (uint32_t i = 0; i < kStates; ++i)
    {
        teStateMachineStateRecord record = {};
        record.id = static_cast<int32_t>(i);
        std::snprintf(record.name, sizeof record.name, "S%u", i);
        bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
    }
    for (uint32_t i = 0; i < kTransitions; ++i)
    {
        // The second value cycles through the state ids and the third scatters over them: both i =
        // 1 and i = 60001 give 1 and 7919, under different first values. The largest product,
        // 199999 * 7919 = 1583792081, still fits in 32 bits.
        const teStateMachineTransitionRecord record = {static_cast<int32_t>(i), static_cast<int32_t>(i % kStates),
                                                       static_cast<int32_t>((i * 7919u) % kStates), 0};
        bytes.append(reinterpret_cast<const char*>(&record), sizeof record);
    }
    return bytes;
}

// Works in a temporary folder named after the process id, because the machine and its script are
// written under relative names. The files are made before the timed loop.
void BM_LoadLargeStateMachine(benchmark::State& state)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("te_bench_loaders_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    {
        const std::string bytes = MachineBytes();
        FILE* file = std::fopen("m.tsd", "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        // An empty file under the script name stored in the header, so the script brings no code
        // of its own into the timing.
        file = std::fopen("machine.lua", "wb");
        std::fclose(file);
    }
    teConsoleMirrorToStdout(false);
    for (auto _ : state)
    {
        // Built and destroyed in every pass, so the teardown is timed together with the load.
        teStateMachine machine("m.tsd", nullptr);
        benchmark::DoNotOptimize(machine.GetTransitionCount());
    }
    // The working directory is restored before the folder is removed, so the process does not
    // stand in a deleted folder.
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
}

void BM_ParseLargeEffect(benchmark::State& state)
{
    std::string text;
    // The names p0 to p79999 are all different, so the parser meets no duplicate and has to keep
    // every one.
    for (int i = 0; i < kParameters; ++i)
        text += "float p" + std::to_string(i) + ";\n";
    for (auto _ : state)
    {
        // A fresh description for each pass, so results do not pile up from one parse to the next.
        EffectDescription fx;
        std::string error;
        benchmark::DoNotOptimize(ParseEffect(text, &fx, &error));
    }
}

/// A scratch folder as the working directory for one benchmark, removed afterwards.
class ScratchFolder
{
public:
    // The old working directory is saved in the initialiser, before the body changes it. Console
    // text is captured instead of mirrored, so printing warnings to the terminal does not distort
    // the timings.
    ScratchFolder() : m_previous(std::filesystem::current_path())
    {
        m_dir = std::filesystem::temp_directory_path() / ("te_bench_loaders_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_dir);
        std::filesystem::current_path(m_dir);
        teConsoleMirrorToStdout(false);
        teConsoleCapture(true);
    }
    ~ScratchFolder()
    {
        // Empties the captured text before capturing ends.
        teConsoleTakeCaptured();
        teConsoleCapture(false);
        std::filesystem::current_path(m_previous);
        std::filesystem::remove_all(m_dir);
    }
    // Takes a relative name, which lands in the scratch folder only while a ScratchFolder object
    // is alive.
    static void Write(const char* name, const std::string& text)
    {
        FILE* file = std::fopen(name, "wb");
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_dir;
};

void BM_IniManySections(benchmark::State& state)
{
    // Declared first and so destroyed last: the reader below is gone before its folder is removed.
    ScratchFolder folder;
    std::string text;
    for (int64_t i = 0; i < state.range(0); ++i)
        text += "[Section" + std::to_string(i) + "]\nKey=" + std::to_string(i) + "\n";
    ScratchFolder::Write("many.ini", text);
    teIniReader ini(L"many.ini");
    // The sections are named Section0, Section1 and so on, so "Missing" matches none of them
    // although every one holds a "Key". Only this lookup is timed; the reader is built once.
    for (auto _ : state)
        benchmark::DoNotOptimize(ini.ReadInt(L"Missing", L"Key", 0));
}

void BM_IniLongLine(benchmark::State& state)
{
    ScratchFolder folder;
    ScratchFolder::Write("long.ini", "[Global]\nKey=" + std::string(static_cast<size_t>(state.range(0)), 'x') + "\n");
    teIniReader ini(L"long.ini");
    // Here the section exists and the key does not, so the lookup has to get past the one long
    // value.
    for (auto _ : state)
        benchmark::DoNotOptimize(ini.ReadInt(L"Global", L"Missing", 0));
}

void BM_ConsoleLongLine(benchmark::State& state)
{
    std::string line = "Zandor";
    // Each step adds a one-letter word and its space. From the 6 characters of "Zandor", 1249997
    // steps reach exactly 2500000.
    while (line.size() < static_cast<size_t>(state.range(0)))
        line += " a";
    teCommandInterpreter interpreter;
    for (auto _ : state)
    {
        interpreter.Parse(line);
        // Execute takes no line of its own and works on what Parse left in the interpreter, so the
        // order matters.
        interpreter.Execute();
        benchmark::DoNotOptimize(interpreter.Complete(line).size());
    }
}

void BM_ButtonFile(benchmark::State& state)
{
    ScratchFolder folder;
    std::string text = "*EDBUTTONS*\n";
    for (int64_t i = 0; i < state.range(0); ++i)
        text += "Up     = {up.png}\nDown   = {down.png}\nOver   = {over.png}\nType   = {1}\nBUTTON = {13}\n";
    ScratchFolder::Write("buttons.tup", text);
    // Holds the two values that the file's Type and BUTTON lines use.
    const std::map<std::string, int> names = {{"1", 1}, {"13", 13}};
    for (auto _ : state)
    {
        // A new panel for each pass; a shared one would carry the buttons of earlier passes into
        // later timings.
        teEditorPanel panel;
        benchmark::DoNotOptimize(
            teReadButtonFile(L"buttons.tup", panel, teButtonKeys(), names, teButtonPlacement::ByGroup, 1280));
    }
}

/// Builds nothing: every line is read and parsed, then refused.
class RefusingSink : public teLevelFileSink
{
public:
    bool PlaceRecord(const teLevelRecord&) override { return false; }
    void ReadObjectText(FILE*) override {}
    void SetMarkers(const std::vector<D3DXVECTOR3>&) override {}
};

void BM_LevelSaveFile(benchmark::State& state)
{
    std::string text = "LEDSAVE\n";
    for (int64_t i = 0; i < state.range(0); ++i)
        text += "damaged line " + std::to_string(i) + "\n";
    RefusingSink sink;
    teConsoleMirrorToStdout(false);
    teConsoleCapture(true);
    for (auto _ : state)
    {
        // Presents the string as a FILE, so no disk access is timed. Opened for reading only, the
        // text stays unchanged and serves every pass.
        FILE* file = fmemopen(&text[0], text.size(), "r");
        benchmark::DoNotOptimize(teReadLevelSaveFile(file, sink, L"bench.led").lines);
        std::fclose(file);
        // Drops this pass's warnings; otherwise the captured text would grow by one warning per
        // damaged line in every pass.
        teConsoleTakeCaptured();
    }
    teConsoleCapture(false);
}

BENCHMARK(BM_LoadLargeStateMachine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseLargeEffect)->Unit(benchmark::kMillisecond);
// Each Arg value becomes part of the run's name, and main finds the times by those names, so a
// size changed here must be changed in main's table too.
BENCHMARK(BM_IniManySections)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IniLongLine)->Arg(1 << 20)->Arg(4 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConsoleLongLine)->Arg(2500000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ButtonFile)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelSaveFile)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    teCapturingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    teBenchSummary("state machine of 60000 states and 200000 transitions, load", reporter.times["BM_LoadLargeStateMachine"], "ms");
    teBenchSummary("effect of 80000 parameters, parse", reporter.times["BM_ParseLargeEffect"], "ms");
    struct Figure
    {
        const char* name;
        const char* run;
    };
    // A run name is the function's name, a slash and the Arg value: 4 << 20 is 4194304, hence
    // "BM_IniLongLine/4194304".
    const Figure figures[] = {
        {"INI of 25000 sections, one missing key", "BM_IniManySections/25000"},
        {"INI of 100000 sections, one missing key", "BM_IniManySections/100000"},
        {"INI with a 1 MB line, one missing key", "BM_IniLongLine/1048576"},
        {"INI with a 4 MB line, one missing key", "BM_IniLongLine/4194304"},
        {"console line of 2.5 MB, parse, run and complete", "BM_ConsoleLongLine/2500000"},
        {"console line of 10 MB, parse, run and complete", "BM_ConsoleLongLine/10000000"},
        {"button file of 2500 buttons, read", "BM_ButtonFile/2500"},
        {"button file of 10000 buttons, read", "BM_ButtonFile/10000"},
        {"level save file of 50000 damaged lines, read", "BM_LevelSaveFile/50000"},
        {"level save file of 200000 damaged lines, read", "BM_LevelSaveFile/200000"},
    };
    for (const Figure& figure : figures)
        teBenchSummary(figure.name, reporter.times[figure.run], "ms");
    return 0;
}
