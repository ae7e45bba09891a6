// Running a shell command from a test and keeping what it printed, for the tests that drive a
// built program (the game, the content generator, the layer check) as a user would.
#pragma once

#include <string>

struct teCommandRun
{
    std::string output; ///< standard output (and whatever the command redirects into it)
    int exitCode = -1;  ///< the exit status; -1 when the command did not start or did not exit
};

/// Runs command through the shell and waits for it; its output is read whole.
teCommandRun teRunCommand(const std::string& command);
