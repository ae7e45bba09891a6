// The whole program, started headless from the repository root: it runs its frames until
// SIGTERM, then shuts down in order, prints its run time and exits with status 0 (under the
// sanitizer build also without memory errors or leaks).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "Tests/Support/OwnNetwork.h"

namespace
{
struct ProgramRun
{
    int status = -1;
    std::string output; ///< standard output and standard error together
};

/// Starts the program in the repository root, lets it run for the time, sends SIGTERM and waits.
ProgramRun RunProgram(std::chrono::milliseconds runTime)
{
    const std::string binary = std::string(TE_BINARY_DIR) + "/bin/vivovuruzo";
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
        if (chdir(TE_SOURCE_DIR) != 0)
            _exit(120);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("TE_HEADLESS", "1", 1);
        execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        _exit(121);
    }
    std::this_thread::sleep_for(runTime);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = status;
    close(log);
    std::ifstream in(logName);
    std::stringstream text;
    text << in.rdbuf();
    run.output = text.str();
    unlink(logName);
    return run;
}
} // namespace

TEST(ProgramTest, RunsUntilTerminatedThenShutsDownCleanly)
{
    const std::string skip = ClaimLoopbackPort(19888);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    ProgramRun run = RunProgram(std::chrono::milliseconds(3000));
    ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
    size_t line = run.output.find("Tupa worked for ");
    ASSERT_NE(line, std::string::npos) << run.output;
    double seconds = std::stod(run.output.substr(line + 16));
    EXPECT_GT(seconds, 1.0) << "the run time covers the frames before the signal";
    EXPECT_NE(run.output.find(" seconds\n", line), std::string::npos);
    EXPECT_EQ(run.output.find("ERROR: AddressSanitizer"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("runtime error"), std::string::npos) << run.output;
}
