/*
 * Collects a shell command's output through a pipe, then turns its wait status into an exit code.
 */
#include "Tests/Support/RunCommand.h"

#include <sys/wait.h>

#include <cstdio>

teCommandRun teRunCommand(const std::string& command)
{
    teCommandRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char chunk[4096];
    size_t got;
    // Reading to the end before pclose keeps the command from blocking on a full pipe.
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        run.output.append(chunk, got);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
