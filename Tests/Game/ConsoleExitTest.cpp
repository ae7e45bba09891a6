#include <gtest/gtest.h>

#include <string>

#include "Tests/Support/OwnNetwork.h"
#include "Tests/Support/RunCommand.h"

namespace
{

/// Runs the program from the repository root with the given text on its standard input.
teCommandRun RunProgram(const std::string& input)
{
    return teRunCommand("cd '" TE_SOURCE_DIR "' && printf '" + input +
                        "' | timeout 120 '" TE_BINARY_DIR "/bin/vivovuruzo' 2>&1");
}

// The frame loop polls the console each frame, so a typed Exit ends the program.
TEST(ConsoleExit, ExitOnStandardInputEndsTheGameCleanly)
{
    const std::string skip = ClaimLoopbackPort(19888);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    const teCommandRun run = RunProgram("Exit\\n");
    const std::string& output = run.output;
    EXPECT_NE(output.find("] Exit"), std::string::npos) << output;
    EXPECT_NE(output.find("You made the tupa cry..."), std::string::npos) << output;
    EXPECT_EQ(run.exitCode, 0) << output;
}

} // namespace
