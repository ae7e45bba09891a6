// The whole program, started headless from the repository root with its state trace on: it
// enters the boot state and the first logo, runs its frames until SIGTERM, then shuts down in
// order, prints its run time and exits with status 0 (under the sanitizer build also without
// memory errors or leaks).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "Tests/Support/OwnNetwork.h"
#include "Tests/Support/TempDir.h"

namespace
{
struct ProgramRun
{
    int status = -1;
    std::string output; ///< standard output and standard error together
};

std::string ReadLog(const char* name)
{
    std::ifstream in(name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Starts the program in the folder (the repository root by default), lets it run for the time and
/// then on until it ends or its output holds the marker (at most a minute more, for a loaded
/// machine), sends SIGTERM and waits.
ProgramRun RunProgram(std::chrono::milliseconds runTime, const std::string& marker,
                      const std::string& folder = TE_SOURCE_DIR,
                      const std::string& binary = std::string(TE_BINARY_DIR) + "/bin/vivovuruzo")
{
    char logName[] = "/tmp/vivovuruzo-run-XXXXXX";
    int log = mkstemp(logName);
    ProgramRun run;
    if (log < 0)
        return run;
    pid_t pid = fork();
    if (pid == 0)
    {
        dup2(log, 1);
        dup2(log, 2);
        if (chdir(folder.c_str()) != 0)
            _exit(120);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("TE_HEADLESS", "1", 1);
        setenv("TE_TRACE_STATES", "1", 1);
        execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        _exit(121);
    }
    int status = 0;
    bool ended = false;
    const auto step = std::chrono::milliseconds(100);
    for (auto waited = std::chrono::milliseconds(0); waited < runTime && !ended; waited += step)
    {
        std::this_thread::sleep_for(step);
        ended = waitpid(pid, &status, WNOHANG) == pid;
    }
    for (int wait = 0; wait < 600 && !ended && ReadLog(logName).find(marker) == std::string::npos; ++wait)
    {
        std::this_thread::sleep_for(step);
        ended = waitpid(pid, &status, WNOHANG) == pid;
    }
    if (!ended)
    {
        kill(pid, SIGTERM);
        waitpid(pid, &status, 0);
    }
    run.status = status;
    close(log);
    run.output = ReadLog(logName);
    unlink(logName);
    return run;
}
} // namespace

TEST(ProgramTest, RunsUntilTerminatedThenShutsDownCleanly)
{
    const std::string skip = ClaimLoopbackPort(19888);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    ProgramRun run = RunProgram(std::chrono::milliseconds(3000), "[state] change vxGSPellamLogo ");
    ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
    size_t line = run.output.find("Tupa worked for ");
    ASSERT_NE(line, std::string::npos) << run.output;
    double seconds = std::stod(run.output.substr(line + 16));
    EXPECT_GT(seconds, 1.0) << "the run time covers the frames before the signal";
    EXPECT_NE(run.output.find(" seconds\n", line), std::string::npos);
    // The entry point hands the frame the boot state, which changes to the first logo at once.
    const size_t boot = run.output.find("[state] change vxGSInit ");
    EXPECT_NE(boot, std::string::npos) << run.output;
    EXPECT_NE(run.output.find("[state] change vxGSPellamLogo ", boot), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("ERROR: AddressSanitizer"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("runtime error"), std::string::npos) << run.output;
}

TEST(ProgramTest, StartedFromAnotherFolderFindsItsGameFolder)
{
    const std::string skip = ClaimLoopbackPort(19888);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    TempDir elsewhere;
    ProgramRun run = RunProgram(std::chrono::milliseconds(3000), "[state] change vxGSPellamLogo ", elsewhere.Path());
    ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
    EXPECT_NE(run.output.find("[state] change vxGSPellamLogo "), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Effect Error"), std::string::npos) << "the content was found:\n" << run.output;
}

TEST(ProgramTest, WithoutAGameFolderItSaysWhereItLookedAndFails)
{
    // The program, linked into a folder of the build tree with no Resources above it.
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(TE_BINARY_DIR) / "testwork" / "no-game-folder";
    const fs::path bin = folder / "a" / "b" / "bin";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(bin);
    std::error_code linked;
    fs::create_hard_link(fs::path(TE_BINARY_DIR) / "bin" / "vivovuruzo", bin / "vivovuruzo", linked);
    if (linked)
        fs::copy_file(fs::path(TE_BINARY_DIR) / "bin" / "vivovuruzo", bin / "vivovuruzo");
    ProgramRun run = RunProgram(std::chrono::milliseconds(30000), "", folder.string(), (bin / "vivovuruzo").string());
    fs::remove_all(folder, ignored);
    ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
    EXPECT_EQ(WEXITSTATUS(run.status), 1) << run.output;
    EXPECT_NE(run.output.find("no game folder: none of " + folder.string() + ", " + bin.string()), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(" holds a Resources folder\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("[state]"), std::string::npos) << "nothing started:\n" << run.output;
}
