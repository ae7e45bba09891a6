/*
 * Splits a console line into a command and its arguments, finds the command's handler and keeps
 * the text it returns as the reply. Parse has to run before Execute, which looks up the index
 * stored under the command's name and calls that entry of m_handlers. The handlers check their
 * arguments and then reach the rest of the program through one shared table of hooks, any of which
 * may be empty. The reply says in short what happened, while the reason for a failed load or
 * render state change is printed to the console separately.
 */
#include "Engine/Core/CommandInterpreter.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

#include "Engine/Core/Strings.h"
#include "Engine/Core/WindowManager.h"
#include "Platform/Win32/Path.h"
#include "Platform/Win32/Window.h"

namespace
{

// Direct3D render states and values the "SetRenderState" command sets.
constexpr DWORD kRsZEnable = 7;
constexpr DWORD kRsFillMode = 8;
constexpr DWORD kRsShadeMode = 9;
constexpr DWORD kRsZWriteEnable = 14;
constexpr DWORD kRsCullMode = 22;
constexpr DWORD kRsFogEnable = 28;
constexpr DWORD kRsLighting = 137;

const char* const kMissingArguments = "Missing arguments";
const char* const kTooManyArguments = "Too many arguments";
const char* const kOutsideGameFolder = "Path is outside the game folder";
/// The reply of an editor command while the program has no editor to run it.
const char* const kNoEditor = "Command not implemented yet";

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char can hold for non-ASCII text.
std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

/// Prints why a command could not do what its reply says.
void PrintError(const std::string& what)
{
    WindowManager::ConsolePrint(L"{f=12;}Error:{end} %s", teStringToWString(what).c_str());
}

/// Paths typed into the console stay inside the game folder.
bool Confined(const std::string& path) { return WinIsConfinedPath(teStringToWString(path)); }

teConsoleCommandHooks& Hooks() { return teGetConsoleCommandHooks(); }

std::string QuitCommand(const teCommandInterpreter::Arguments&)
{
    // Without the window manager's own quit, the quit message ends the main loop all the same.
    if (Hooks().quit)
        Hooks().quit();
    else
        PostQuitMessage(0);
    return "You made the tupa cry...";
}

// The option is lowered before the comparison, so "ON" works here, unlike in DebugPhysics. The
// reply does not depend on whether a hook is set.
std::string DebugWorldQuadTree(const teCommandInterpreter::Arguments& args)
{
    if (args.empty())
        return kMissingArguments;
    const std::string option = Lower(args[0]);
    if (option == "true" || option == "on")
    {
        if (Hooks().showWorldQuadTree)
            Hooks().showWorldQuadTree(true);
        return "Showing world's quad tree.";
    }
    if (option == "false" || option == "off")
    {
        if (Hooks().showWorldQuadTree)
            Hooks().showWorldQuadTree(false);
        return "Hiding world's quad tree.";
    }
    return "Invalid option for quad tree debugging.";
}

std::string DebugPhysics(const teCommandInterpreter::Arguments& args)
{
    if (args.empty())
        return kMissingArguments;
    // Compared as typed: "ON" is no option here.
    const std::string& option = args[0];
    if (option == "true" || option == "on")
    {
        if (Hooks().physicsDebugDraw)
            Hooks().physicsDebugDraw(true);
        return "Physics debug mode on";
    }
    if (option == "false" || option == "off")
    {
        if (Hooks().physicsDebugDraw)
            Hooks().physicsDebugDraw(false);
        return "Physics debug mode off";
    }
    return kMissingArguments;
}

std::string Hide(const teCommandInterpreter::Arguments&)
{
    if (Hooks().hideConsole)
        Hooks().hideConsole();
    return "OK";
}

/// The shader model words: 0..3, or -1.
int ShaderModel(const std::string& word)
{
    const std::string model = Lower(word);
    if (model == "sv_1.1")
        return 0;
    if (model == "sv_2.0")
        return 1;
    if (model == "sv_2.a")
        return 2;
    if (model == "sv_3.0")
        return 3;
    return -1;
}

/// The resource type words: "texture" 0 ... "vertexshader" 5, anything else -1.
int ResourceType(const std::string& word)
{
    static const char* const kTypes[] = {"texture", "mesh", "sound", "material", "pixelshader",
                                         "vertexshader"};
    const std::string type = Lower(word);
    // The position in kTypes is the number Load branches on, so reordering the words would send a
    // type to the wrong loader.
    for (int i = 0; i < 6; ++i)
        if (type == kTypes[i])
            return i;
    return -1;
}

// Needs all four words: type, file, shader model and a last one that is handed to the hook
// unchanged. "Load pixelshader a.psh sv_2.0 main" passes model 1 and "main". The model is checked
// before the path, so with both wrong the reply names the model.
std::string LoadShader(const teCommandInterpreter::Arguments& args, bool pixel)
{
    if (args.size() != 4)
        return kMissingArguments;
    const int model = ShaderModel(args[2]);
    if (model < 0)
        return "Bad Shader Version Argument";
    if (!Confined(args[1]))
        return kOutsideGameFolder;
    // An empty string means success. A missing hook is turned into an error text as well, so the
    // one test below covers both cases.
    const std::string error = Hooks().loadShader
                                  ? Hooks().loadShader(pixel, teStringToWString(args[1]), model, args[3])
                                  : "there is no resource manager to load \"" + args[1] + "\" into";
    if (!error.empty())
    {
        PrintError(error);
        return pixel ? "Could not add pixel shader to resource manager."
                     : "Could not add vertex shader to resource manager.";
    }
    return pixel ? "Added pixel shader to resource manager." : "Added vertex shader to resource manager.";
}

// The order of the checks decides the reply: materials are refused first, shaders leave for
// LoadShader with their own argument count, and a mesh needs exactly three arguments. An unknown
// type is answered like a missing argument.
std::string Load(const teCommandInterpreter::Arguments& args)
{
    if (args.size() < 2)
        return kMissingArguments;
    const int type = ResourceType(args[0]);
    if (type == 3)
        return "Not supported on this version...";
    if (type == 4 || type == 5)
        return LoadShader(args, type == 4);
    if (type == 1 && args.size() != 3)
        return kMissingArguments;
    if (type < 0)
        return kMissingArguments;
    // A mesh passes both args[1] and args[2] to its hook, so both are tested. For a texture or
    // sound a third word is tested too, although only args[1] is loaded.
    for (size_t i = 1; i < args.size() && i < 3; ++i)
        if (!Confined(args[i]))
            return kOutsideGameFolder;

    const std::wstring file = teStringToWString(args[1]);
    // Built ahead of the switch because each case falls back to it when its hook is empty.
    const std::string noManager = "there is no resource manager to load \"" + args[1] + "\" into";
    switch (type)
    {
    case 0:
    {
        const std::string error = Hooks().loadTexture ? Hooks().loadTexture(file) : noManager;
        if (!error.empty())
        {
            PrintError(error);
            return "Could not add texture to resource manager.";
        }
        return "Added texture to resource manager.";
    }
    case 1:
    {
        const std::string error = Hooks().loadMesh ? Hooks().loadMesh(file, teStringToWString(args[2])) : noManager;
        if (!error.empty())
        {
            PrintError(error);
            return "Could not add mesh to resource manager.";
        }
        return "Added mesh to resource manager.";
    }
    // Only type 2, the sound, gets here; negative types and 3 to 5 have returned above.
    default:
    {
        const std::string error = Hooks().loadSound ? Hooks().loadSound(file) : noManager;
        if (!error.empty())
        {
            PrintError(error);
            return "Could not open sound file.";
        }
        return "Added sound to resource manager.";
    }
    }
}

/// The checks before an editor loads a file: one confined argument naming a readable file whose
/// first line begins with "LEDSAVE". Empty when the file may be loaded, else the reply.
std::string CheckLevelFile(const teCommandInterpreter::Arguments& args)
{
    if (args.empty())
        return kMissingArguments;
    if (args.size() > 1)
        return kTooManyArguments;
    if (!Confined(args[0]))
        return kOutsideGameFolder;
    FILE* file = WinFopen(args[0].c_str(), "r");
    if (!file)
        return "File does not exist";
    // fgets stores at most 14 characters, enough for the 7 that are compared, so a longer first
    // line does no harm.
    char firstLine[15] = {};
    const bool read = std::fgets(firstLine, sizeof firstLine, file) != nullptr;
    // Closed before the result is judged, so neither return below leaves the file open and the
    // editor can open it itself.
    std::fclose(file);
    if (!read || std::strncmp(firstLine, "LEDSAVE", 7) != 0)
        return "Wrong file";
    return "";
}

// Shared by LoadEditor and LoadLevel, which differ only in the hook they pass. The file is checked
// before the hook, so a wrong file is reported even when there is no editor.
std::string LoadInto(const teCommandInterpreter::Arguments& args,
                     const std::function<bool(const std::wstring&)>& editor)
{
    const std::string refusal = CheckLevelFile(args);
    if (!refusal.empty())
        return refusal;
    if (!editor)
        return kNoEditor;
    if (!editor(teStringToWString(args[0])))
        return "Could not load from \"" + args[0] + "\"";
    return "Loaded successfully from \"" + args[0] + "\"";
}

// Checks the path but not the file, since the target of a save need not exist yet.
std::string SaveFrom(const teCommandInterpreter::Arguments& args,
                     const std::function<bool(const std::wstring&)>& editor)
{
    if (args.empty())
        return kMissingArguments;
    if (args.size() > 1)
        return kTooManyArguments;
    if (!Confined(args[0]))
        return kOutsideGameFolder;
    if (!editor)
        return kNoEditor;
    if (!editor(teStringToWString(args[0])))
        return "Could not save in \"" + args[0] + "\"";
    return "Saved successfully in \"" + args[0] + "\"";
}

struct RenderStateWord
{
    const char* word;
    DWORD value;
};

// One render state with the words it accepts. Entries with two words leave the third one null, so
// a search has to stop at wordCount: comparing a string with a null word would be undefined.
struct RenderStateEntry
{
    const char* name;
    DWORD state;
    RenderStateWord words[3];
    int wordCount;
    const char* badValue;
};

// Names and words are in lower case because SetRenderState lowers the input before comparing; an
// entry with capitals could not match. A state with more than three words needs a larger words
// array.
const RenderStateEntry kRenderStates[] = {
    {"zenable", kRsZEnable, {{"true", 1}, {"false", 0}}, 2, "Invalid option for ZENABLE."},
    {"fillmode", kRsFillMode, {{"solid", 3}, {"wireframe", 2}, {"points", 1}}, 3, "Invalid option for FILLMODE."},
    {"shademode", kRsShadeMode, {{"gouraud", 2}, {"flat", 1}, {"phong", 3}}, 3, "Invalid option for SHADEMODE."},
    {"zwriteenable", kRsZWriteEnable, {{"true", 1}, {"false", 0}}, 2, "Invalid option for ZWRITEENABLE."},
    {"cullmode", kRsCullMode, {{"none", 1}, {"cw", 2}, {"ccw", 3}}, 3, "Invalid option for CULLMODE."},
    {"fogenable", kRsFogEnable, {{"true", 1}, {"false", 0}}, 2, "Invalid option for FOGENABLE."},
    {"lighting", kRsLighting, {{"true", 1}, {"false", 0}}, 2, "Invalid option for LIGHTING."},
};

// Finds the entry by name, then the word inside it, and hands both numbers to the hook:
// "SetRenderState CullMode CW" gives state 22 and value 2. Arguments after the second are ignored.
std::string SetRenderState(const teCommandInterpreter::Arguments& args)
{
    if (args.size() < 2)
        return kMissingArguments;
    const std::string name = Lower(args[0]);
    const std::string value = Lower(args[1]);
    for (const RenderStateEntry& entry : kRenderStates)
    {
        if (name != entry.name)
            continue;
        for (int i = 0; i < entry.wordCount; ++i)
            if (value == entry.words[i].word)
            {
                const std::string error = Hooks().setRenderState
                                              ? Hooks().setRenderState(entry.state, entry.words[i].value)
                                              : "there is no device to set the render state on";
                if (!error.empty())
                {
                    PrintError(error);
                    return "Render state not changed.";
                }
                return "Render state successfully changed.";
            }
        // The name matched but none of its words did, so the search ends with that entry's own
        // message.
        return entry.badValue;
    }
    return "Invalid argument or render state change not supported.";
}

// Gives the lambdas with a fixed answer the same std::string return type as the other handlers.
std::string Reply(const char* text) { return text; }

} // namespace

// Created on the first call and the same table on later ones, so whoever sets the hooks and the
// commands that call them share it.
teConsoleCommandHooks& teGetConsoleCommandHooks()
{
    static teConsoleCommandHooks hooks;
    return hooks;
}

teCommandInterpreter::teCommandInterpreter() { RegisterCommands(); }

// The editor hooks are read inside the lambdas each time a command runs, not captured here, so a
// hook that is set or replaced after construction still takes effect.
void teCommandInterpreter::RegisterCommands()
{
    using A = const Arguments&;
    Register("DebugWorldQuadTree", [](A a) { return DebugWorldQuadTree(a); });
    Register("DebugPhysics", [](A a) { return DebugPhysics(a); });
    Register("Exit", [](A a) { return QuitCommand(a); });
    Register("Orveks", [](A) { return Reply("He is the wild tupa from Latvia!"); });
    Register("Plovick", [](A) { return Reply("Don't fuck around with me!"); });
    Register("Hide", [](A a) { return Hide(a); });
    Register("Load", [](A a) { return Load(a); });
    Register("LoadEditor", [](A a) { return LoadInto(a, Hooks().editorLoad); });
    Register("LoadLevel", [](A a) { return LoadInto(a, Hooks().levelEditorLoad); });
    Register("MotionBlur", [](A) { return Reply("Command not implemented yet"); });
    Register("Quit", [](A a) { return QuitCommand(a); });
    Register("QuitThis", [](A a) { return QuitCommand(a); });
    Register("SaveEditor", [](A a) { return SaveFrom(a, Hooks().editorSave); });
    Register("SaveLevel", [](A a) { return SaveFrom(a, Hooks().levelEditorSave); });
    Register("SetRenderState", [](A a) { return SetRenderState(a); });
    Register("Zandor", [](A) { return Reply("The physics developer, he is a good tupa in the end!"); });
}

void teCommandInterpreter::Register(const std::string& name, Handler handler)
{
    // Taken before push_back, so it is the slot the handler is about to fill: 0 for the first
    // command, 1 for the second. Handlers must keep their places, because the names refer to them
    // by index.
    int index = static_cast<int>(m_handlers.size());
    m_handlers.push_back(std::move(handler));
    Insert(name.c_str(), &index);
}

// Splits at spaces, while quotes hold words together: Load texture "my file.dds" gives the three
// tokens Load, texture and my file.dds. Only the space character separates, so a tab stays inside
// its word.
std::vector<std::string> teCommandInterpreter::Tokenize(const std::string& line)
{
    std::vector<std::string> tokens;
    size_t position = 0;
    const size_t length = line.size();
    while (true)
    {
        while (position < length && line[position] == ' ')
            ++position;
        if (position >= length)
            break;
        if (line[position] == '"')
        {
            const size_t close = line.find('"', position + 1);
            // Without a closing quote the rest of the line becomes one last token and keeps its
            // opening quote.
            if (close == std::string::npos)
            {
                tokens.push_back(line.substr(position));
                break;
            }
            // An empty pair of quotes adds no token, so an empty argument cannot be passed this
            // way.
            if (close > position + 1)
                tokens.push_back(line.substr(position + 1, close - position - 1));
            // The token ends at the closing quote even when no space follows: "a"b gives a and b.
            position = close + 1;
            continue;
        }
        // A quote counts only at the start of a token; inside a word it is an ordinary character,
        // so a"b c" splits into a"b and c".
        const size_t blank = line.find(' ', position);
        const size_t end = blank == std::string::npos ? length : blank;
        tokens.push_back(line.substr(position, end - position));
        position = end;
    }
    return tokens;
}

// Both members are cleared first, so an empty or blank line does not leave the previous command
// ready to run again.
void teCommandInterpreter::Parse(const std::string& line)
{
    m_command.clear();
    m_arguments.clear();
    if (line.empty())
        return;
    std::vector<std::string> tokens = Tokenize(line);
    if (tokens.empty())
        return;
    // Moved, not copied: a long line's words are held once.
    m_command = std::move(tokens[0]);
    // With a single token the range is empty and the command simply has no arguments.
    m_arguments.assign(std::make_move_iterator(tokens.begin() + 1), std::make_move_iterator(tokens.end()));
}

// Returns 1 when no handler is found, leaving m_reply as it was, and 0 once a handler was called.
// A handler that fails still gives 0, so its failure shows only in the reply text.
int teCommandInterpreter::Execute()
{
    int index = -1;
    try
    {
        // An exception from the lookup is taken to mean that the name is not registered.
        index = *At(m_command.c_str());
    }
    catch (...)
    {
        return 1;
    }
    // Keeps an index outside m_handlers from being used and treats it as an unknown command.
    if (index < 0 || static_cast<size_t>(index) >= m_handlers.size())
        return 1;
    try
    {
        // Exceptions from a handler are turned into a reply below, so a failing command does not
        // throw out of Execute.
        m_reply = m_handlers[static_cast<size_t>(index)](m_arguments);
    }
    catch (const std::exception& error)
    {
        m_reply = std::string("Command failed: ") + error.what();
    }
    catch (...)
    {
        m_reply = "Command failed";
    }
    return 0;
}

// Copies the keys found for the prefix into a vector. An exception on the way becomes an empty
// list, so to the caller a failure looks the same as no match.
std::vector<std::string> teCommandInterpreter::Complete(const std::string& prefix)
{
    try
    {
        const auto keys = Collect(prefix.c_str());
        return std::vector<std::string>(keys.begin(), keys.end());
    }
    catch (...)
    {
        return {};
    }
}
