// The console's command interpreter: splits a typed line into a command name and arguments, runs
// the command's handler and keeps its reply for the console to print, and lists the command names
// that begin with a prefix for tab completion. The sixteen built-in commands are registered at
// construction; the names are the keys of the string dictionary it is built on.
//
// The commands reach other subsystems (quitting, the debug flags, the render states, the resource
// manager, the level editors) through teConsoleCommandHooks. The frame shell connects the engine's
// hooks in the running program (Engine/Frame/ConsoleCommands.cpp); the game connects the editor
// hooks (editorLoad, editorSave, levelEditorLoad, levelEditorSave) itself, at any time, and the
// frame shell leaves them alone. A command never replies success for what did not happen: when
// its hook is missing or answers an error, the error is printed and the reply says the command
// failed ("Render state not changed.", "Could not add texture to resource manager."...); an editor command
// without its editor answers "Command not implemented yet".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Engine/Core/StringDictionary.h"
#include "Platform/Win32/Types.h"

/// What the console commands call in the rest of the engine. Filled at start-up, on the main
/// thread; each hook may be empty. The render-state and load hooks answer an empty text on success
/// and the reason otherwise (the console prints it); a resource that failed to load is not added.
struct teConsoleCommandHooks
{
    std::function<void()> quit;                  ///< WindowManager::Quit; unset: the quit message
    std::function<void()> hideConsole;           ///< teWindowsConsole::Hide (set by the console)
    std::function<void(bool)> showWorldQuadTree; ///< the active world's quad-tree debug flag
    std::function<void(bool)> physicsDebugDraw;  ///< the physics debug-draw flag
    /// Sets a device render state (D3DRS_ number, value); answers the error text or "".
    std::function<std::string(DWORD state, DWORD value)> setRenderState;
    std::function<std::string(const std::wstring& file)> loadTexture;
    std::function<std::string(const std::wstring& file, const std::wstring& directory)> loadMesh;
    /// A sound loaded as a stream in software mode; "" only when it holds data and was added.
    std::function<std::string(const std::wstring& file)> loadSound;
    /// pixel: true for a pixel shader, false for a vertex shader; model 0..3 (sv_1.1 .. sv_3.0).
    std::function<std::string(bool pixel, const std::wstring& file, int model, const std::string& entry)>
        loadShader;
    /// The editors' file hooks answer whether the file was read or written whole.
    std::function<bool(const std::wstring& file)> editorLoad;      ///< teEditor::LoadLevel
    std::function<bool(const std::wstring& file)> editorSave;      ///< teEditor::SaveLevel
    std::function<bool(const std::wstring& file)> levelEditorLoad; ///< teLevelEditor::QuickLoad(file, false)
    std::function<bool(const std::wstring& file)> levelEditorSave; ///< teLevelEditor::QuickSave
};

/// The process-wide hooks (main thread only).
teConsoleCommandHooks& teGetConsoleCommandHooks();

class teCommandInterpreter : public teStringDictionary
{
public:
    using Arguments = std::vector<std::string>;
    /// Takes its own copy of the arguments (the command name is not among them); returns the reply.
    using Handler = std::function<std::string(Arguments)>;

    /// Registers the sixteen commands.
    teCommandInterpreter();

    /// Adds (or replaces) a command.
    void Register(const std::string& name, Handler handler);
    /// Clears the last command and arguments, then splits the line: the first token is the command
    /// name, the others the arguments.
    void Parse(const std::string& line);
    /// Tokens separated by spaces; "a b" in double quotes is one token without its quotes, and an
    /// unclosed quote makes the rest of the line (quote included) the last token.
    static std::vector<std::string> Tokenize(const std::string& line);
    /// Runs the parsed command: 0 with its reply stored, or 1 (nothing changed) when no command has
    /// that name. Never throws.
    int Execute();
    /// Command names that begin with the prefix, in the dictionary's order.
    std::vector<std::string> Complete(const std::string& prefix);

    const std::string& GetCommandName() const { return m_command; }
    const Arguments& GetArguments() const { return m_arguments; }
    const std::string& GetReply() const { return m_reply; }

private:
    void RegisterCommands();

    std::string m_command;
    Arguments m_arguments;
    std::string m_reply;
    std::vector<Handler> m_handlers; ///< the dictionary's value is an index into this table
};
