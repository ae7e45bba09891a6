#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "Tests/Support/OwnNetwork.h"

namespace
{

/// Runs the program from the repository root with the given text on its standard input; returns
/// what it printed and its exit status.
std::string RunProgram(const std::string& input, int& status)
{
    const std::string command = "cd '" TE_SOURCE_DIR "' && printf '" + input +
                                "' | timeout 120 '" TE_BINARY_DIR "/bin/vivovuruzo' 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
    {
        status = -1;
        return output;
    }
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        output.append(chunk, got);
    status = pclose(pipe);
    return output;
}

// The frame loop polls the console each frame, so a typed Exit ends the program.
TEST(ConsoleExit, ExitOnStandardInputEndsTheGameCleanly)
{
    const std::string skip = ClaimLoopbackPort(19888);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    int status = 0;
    const std::string output = RunProgram("Exit\\n", status);
    EXPECT_NE(output.find("] Exit"), std::string::npos) << output;
    EXPECT_NE(output.find("You made the tupa cry..."), std::string::npos) << output;
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
}

} // namespace
