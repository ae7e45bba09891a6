// libFuzzer target for console lines: each line of the input is typed into the command
// interpreter (tokenized, parsed, run, completed) with no subsystem hooked up, and its reply and
// the line itself go through the console's markup reader. A find is any crash or sanitizer report,
// or a command name that is not the line's first token.
#include <cstdlib>
#include <string>

#include "Engine/Core/CommandInterpreter.h"
#include "Engine/Core/ConsoleLog.h"
#include "Engine/Core/ConsoleMarkup.h"
#include "Engine/Core/Strings.h"
#include "Fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnterFolder("console_line");
    static teCommandInterpreter* interpreter = new teCommandInterpreter();
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    for (int lines = 0; start <= text.size() && lines < 16; ++lines)
    {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const std::vector<std::string> tokens = teCommandInterpreter::Tokenize(line);
        interpreter->Parse(line);
        if (!tokens.empty() && interpreter->GetCommandName() != tokens[0])
            std::abort();
        interpreter->Execute();
        interpreter->Complete(line);
        const std::wstring wide = teStringToWString(line);
        teBuildConsoleLine(wide);
        teStripConsoleMarkup(wide);
        teBuildConsoleLine(teStringToWString(interpreter->GetReply()));
        teConsoleWrite(wide);
    }
    fuzz::LeaveRun();
    return 0;
}
