/*
 * Feeds typed lines to the console's command interpreter and checks both the reply and what the
 * command asked of the engine. The fixture swaps the global hook table for functions that write to
 * a log, so commands act on the log and not on a device or an editor. Run passes a line through
 * Parse and Execute and folds the outcome into one string. The hook table and the console's
 * capture and mirror settings are shared by the process, so they are set before each test of the
 * fixture and put back after it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Engine/Core/CommandInterpreter.h"
#include "Engine/Core/ConsoleLog.h"
#include "Engine/Core/Strings.h"
#include "Platform/Win32/Window.h"
#include "Tests/Support/TempDir.h"

namespace
{

using Strings = std::vector<std::string>;

/// Records what the commands asked of the rest of the engine.
struct HookLog
{
    int quits = 0;
    int hides = 0;
    // The arguments are kept and not just counted, so a test sees both the values and the order of
    // the calls.
    std::vector<bool> quadTree;
    std::vector<bool> physics;
    std::vector<std::pair<DWORD, DWORD>> renderStates;
    // Written by Loaded, so a load that its hook refuses leaves no entry.
    Strings loads;
    // Each entry is added before the hook answers, so it shows that the editor was asked, not that
    // it succeeded.
    Strings editorCalls;
};

class CommandInterpreterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Keeps the console's lines out of the test output; the capture below makes them readable
        // to the test that checks printed reasons.
        teConsoleMirrorToStdout(false);
        teConsoleCapture(true);
        teConsoleCommandHooks& h = teGetConsoleCommandHooks();
        // h refers to the global table itself, so the copy has to be taken before the next line
        // clears it.
        saved = h;
        // Starting from an empty table means that a hook not set below is absent, and no real one
        // can be called by mistake.
        h = teConsoleCommandHooks();
        // These functions hold a pointer to the fixture, so they must not stay in the global table
        // after the test; TearDown sees to that.
        h.quit = [this] { ++log.quits; };
        h.hideConsole = [this] { ++log.hides; };
        h.showWorldQuadTree = [this](bool on) { log.quadTree.push_back(on); };
        h.physicsDebugDraw = [this](bool on) { log.physics.push_back(on); };
        // An empty string means success and any other text is the reason for the failure. The load
        // hooks follow the same rule.
        h.setRenderState = [this](DWORD state, DWORD value) {
            log.renderStates.push_back({state, value});
            return std::string();
        };
        h.loadTexture = [this](const std::wstring& f) { return Loaded("texture " + teWStringToString(f)); };
        h.loadMesh = [this](const std::wstring& f, const std::wstring& d) {
            return Loaded("mesh " + teWStringToString(f) + " from " + teWStringToString(d));
        };
        h.loadSound = [this](const std::wstring& f) {
            // One name that fails without changing the hook, so the sound command's failure reply
            // can sit in the plain table of replies.
            if (teWStringToString(f) == "missing.ogg")
                return std::string("missing.ogg: no such file");
            return Loaded("sound " + teWStringToString(f));
        };
        // The shader version arrives as a number and not as typed: sv_2.0 comes as 1 and sv_2.a as
        // 2.
        h.loadShader = [this](bool pixel, const std::wstring& f, int model, const std::string& entry) {
            return Loaded(std::string(pixel ? "ps " : "vs ") + teWStringToString(f) + " " +
                          std::to_string(model) + " " + entry);
        };
        // The editor hooks answer with a bool and carry no reason. editorAnswer is read at the
        // time of the call.
        h.editorLoad = [this](const std::wstring& f) { log.editorCalls.push_back("editor load " + teWStringToString(f)); return editorAnswer; };
        h.editorSave = [this](const std::wstring& f) { log.editorCalls.push_back("editor save " + teWStringToString(f)); return editorAnswer; };
        h.levelEditorLoad = [this](const std::wstring& f) { log.editorCalls.push_back("level load " + teWStringToString(f)); return editorAnswer; };
        h.levelEditorSave = [this](const std::wstring& f) { log.editorCalls.push_back("level save " + teWStringToString(f)); return editorAnswer; };
    }
    void TearDown() override
    {
        // Put back even when a test has nulled or replaced single hooks.
        teGetConsoleCommandHooks() = saved;
        teConsoleCapture(false);
        teConsoleMirrorToStdout(true);
    }

    // Notes the load and answers with the empty string that stands for success.
    std::string Loaded(const std::string& what)
    {
        log.loads.push_back(what);
        return std::string();
    }

    /// Runs a line; the reply, or "<not recognized>" when Execute answers 1.
    std::string Run(const std::string& line)
    {
        // Parse only stores the name and arguments; Execute runs them. After an unknown name the
        // interpreter still holds the reply of the command before, so the fixed text is returned
        // to keep an old reply from passing for a new one.
        interpreter.Parse(line);
        return interpreter.Execute() == 0 ? interpreter.GetReply() : "<not recognized>";
    }

    teConsoleCommandHooks saved;
    HookLog log;
    bool editorAnswer = true; ///< what the editor hooks answer
    teCommandInterpreter interpreter;
};

// Tokenize needs no fixture, as it is called on the class and touches no hooks.
TEST(CommandInterpreterTokenize, SplitsOnSpacesAndKeepsQuotedTextTogether)
{
    struct Case
    {
        const char* line;
        Strings tokens;
    };
    // The less obvious rules: a closing quote ends the token, so "b c"d gives two; an empty pair
    // of quotes gives none; a quote that is never closed keeps its mark and takes the rest of the
    // line; a tab does not separate.
    const Case cases[] = {
        {"", {}},
        {"     ", {}},
        {"Load texture a.png", {"Load", "texture", "a.png"}},
        {"  Load   texture  ", {"Load", "texture"}},
        {"LoadLevel \"my level.txt\"", {"LoadLevel", "my level.txt"}},
        {"a \"b c\"d", {"a", "b c", "d"}},
        {"a \"\" b", {"a", "b"}},
        {"a \"never closed", {"a", "\"never closed"}},
        {"tab\tis\tno blank", {"tab\tis\tno", "blank"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(teCommandInterpreter::Tokenize(c.line), c.tokens) << c.line;
}

TEST_F(CommandInterpreterTest, ParseKeepsNameAndArgumentsUntilTheNextLine)
{
    interpreter.Parse("SaveLevel \"a b.txt\" extra");
    EXPECT_EQ(interpreter.GetCommandName(), "SaveLevel");
    EXPECT_EQ(interpreter.GetArguments(), (Strings{"a b.txt", "extra"}));
    // An empty line is parsed like any other and clears both name and arguments.
    interpreter.Parse("");
    EXPECT_EQ(interpreter.GetCommandName(), "");
    EXPECT_TRUE(interpreter.GetArguments().empty());
}

TEST_F(CommandInterpreterTest, UnknownNamesAreNotRecognizedAndChangeNothing)
{
    // Leaves a known reply behind, so the loop can see that unknown names do not overwrite it.
    EXPECT_EQ(Run("Orveks"), "He is the wild tupa from Latvia!");
    // Names must match in full and in case: a wrong first letter, the prefix "Lo" and the longer
    // "Quitter" all fail.
    for (const char* line : {"Foo", "load texture a.png", "   ", "orveks", "Lo", "Quitter"})
    {
        EXPECT_EQ(Run(line), "<not recognized>") << line;
        EXPECT_EQ(interpreter.GetReply(), "He is the wild tupa from Latvia!") << line;
    }
}

TEST_F(CommandInterpreterTest, CommandsAnswerTheirRepliesForMissingGoodAndBadArguments)
{
    struct Case
    {
        const char* line;
        const char* reply;
    };
    // Case matters differently from word to word: the quad tree switch, the kinds after Load,
    // shader versions and render state values ignore it, while DebugPhysics takes only lower case
    // and answers ON as if nothing had been given. Load wants the exact number of words, so one
    // too many also replies "Missing arguments", as does an unknown kind. Exit and Orveks ignore
    // extra words. A quoted name with a space counts as one argument.
    const Case cases[] = {
        {"DebugWorldQuadTree", "Missing arguments"},
        {"DebugWorldQuadTree ON", "Showing world's quad tree."},
        {"DebugWorldQuadTree true", "Showing world's quad tree."},
        {"DebugWorldQuadTree Off", "Hiding world's quad tree."},
        {"DebugWorldQuadTree FALSE", "Hiding world's quad tree."},
        {"DebugWorldQuadTree maybe", "Invalid option for quad tree debugging."},
        {"DebugPhysics", "Missing arguments"},
        {"DebugPhysics on", "Physics debug mode on"},
        {"DebugPhysics true", "Physics debug mode on"},
        {"DebugPhysics off", "Physics debug mode off"},
        {"DebugPhysics false", "Physics debug mode off"},
        {"DebugPhysics ON", "Missing arguments"},
        {"Exit", "You made the tupa cry..."},
        {"Quit now", "You made the tupa cry..."},
        {"QuitThis", "You made the tupa cry..."},
        {"Orveks x", "He is the wild tupa from Latvia!"},
        {"Plovick", "Don't fuck around with me!"},
        {"Zandor", "The physics developer, he is a good tupa in the end!"},
        {"Hide", "OK"},
        {"MotionBlur on", "Command not implemented yet"},
        {"Load", "Missing arguments"},
        {"Load texture", "Missing arguments"},
        {"Load TEXTURE a.png", "Added texture to resource manager."},
        {"Load cloud a.png", "Missing arguments"},
        {"Load mesh crate.x", "Missing arguments"},
        {"Load mesh crate.x Meshes extra", "Missing arguments"},
        {"Load mesh crate.x Meshes", "Added mesh to resource manager."},
        {"Load sound boom.ogg", "Added sound to resource manager."},
        {"Load sound missing.ogg", "Could not open sound file."},
        {"Load material", "Missing arguments"},
        {"Load material stone", "Not supported on this version..."},
        {"Load pixelshader a.ps sv_3.0", "Missing arguments"},
        {"Load pixelshader a.ps SV_3.0 main", "Added pixel shader to resource manager."},
        {"Load pixelshader a.ps sv_4.0 main", "Bad Shader Version Argument"},
        {"Load vertexshader a.vs sv_1.1 main", "Added vertex shader to resource manager."},
        {"Load vertexshader a.vs sv_2.a main extra", "Missing arguments"},
        {"SetRenderState", "Missing arguments"},
        {"SetRenderState fillmode", "Missing arguments"},
        {"SetRenderState fillmode WIREFRAME", "Render state successfully changed."},
        {"SetRenderState fillmode lines", "Invalid option for FILLMODE."},
        {"SetRenderState zenable yes", "Invalid option for ZENABLE."},
        {"SetRenderState shademode square", "Invalid option for SHADEMODE."},
        {"SetRenderState zwriteenable 1", "Invalid option for ZWRITEENABLE."},
        {"SetRenderState cullmode both", "Invalid option for CULLMODE."},
        {"SetRenderState fogenable on", "Invalid option for FOGENABLE."},
        {"SetRenderState lighting off", "Invalid option for LIGHTING."},
        {"SetRenderState ambient 1", "Invalid argument or render state change not supported."},
        {"SaveEditor", "Missing arguments"},
        {"SaveEditor a.txt b.txt", "Too many arguments"},
        {"SaveEditor a.txt", "Saved successfully in \"a.txt\""},
        {"SaveLevel", "Missing arguments"},
        {"SaveLevel a.txt b.txt", "Too many arguments"},
        {"SaveLevel \"my level.txt\"", "Saved successfully in \"my level.txt\""},
        {"LoadEditor", "Missing arguments"},
        {"LoadEditor a b", "Too many arguments"},
        {"LoadLevel", "Missing arguments"},
        {"LoadLevel a b", "Too many arguments"},
        {"LoadLevel nowhere.txt", "File does not exist"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.line), c.reply) << c.line;
}

TEST_F(CommandInterpreterTest, CommandsReachTheirSubsystems)
{
    // Of the two lines for each debug switch, the second is refused and must not reach its hook,
    // so each list below holds one entry.
    Run("DebugWorldQuadTree on");
    Run("DebugWorldQuadTree maybe");
    Run("DebugPhysics off");
    Run("DebugPhysics ON");
    // Three names for the same request, hence three quits.
    Run("Exit");
    Run("Quit");
    Run("QuitThis");
    Run("Hide");
    EXPECT_EQ(log.quadTree, (std::vector<bool>{true}));
    EXPECT_EQ(log.physics, (std::vector<bool>{false}));
    EXPECT_EQ(log.quits, 3);
    EXPECT_EQ(log.hides, 1);

    // The state and value pairs expected from the lines below, in the same order: ZENABLE true
    // gives {7, 1} and fillmode solid gives {8, 3}. There are 19 lines but 17 pairs, because the
    // last two lines are refused before the hook is called.
    const std::pair<DWORD, DWORD> states[] = {{7, 1}, {7, 0}, {8, 3}, {8, 2}, {8, 1}, {9, 2}, {9, 1},
                                              {9, 3}, {14, 1}, {14, 0}, {22, 1}, {22, 2}, {22, 3},
                                              {28, 1}, {28, 0}, {137, 1}, {137, 0}};
    for (const char* line :
         {"SetRenderState ZENABLE true", "SetRenderState zenable false", "SetRenderState fillmode solid",
          "SetRenderState fillmode wireframe", "SetRenderState fillmode points", "SetRenderState shademode gouraud",
          "SetRenderState shademode flat", "SetRenderState shademode phong", "SetRenderState zwriteenable true",
          "SetRenderState zwriteenable false", "SetRenderState cullmode none", "SetRenderState cullmode cw",
          "SetRenderState cullmode ccw", "SetRenderState fogenable true", "SetRenderState fogenable false",
          "SetRenderState lighting true", "SetRenderState lighting false", "SetRenderState fillmode bad",
          "SetRenderState ambient 1"})
        Run(line);
    EXPECT_EQ(log.renderStates, (std::vector<std::pair<DWORD, DWORD>>(std::begin(states), std::end(states))));

    // Six loads but five entries below: sv_4.0 is turned down before the shader hook is asked.
    Run("Load texture a.png");
    Run("Load mesh crate.x Meshes");
    Run("Load sound boom.ogg");
    Run("Load pixelshader a.ps sv_2.0 main");
    Run("Load vertexshader a.vs sv_2.a vsMain");
    Run("Load pixelshader a.ps sv_4.0 main");
    EXPECT_EQ(log.loads, (Strings{"texture a.png", "mesh crate.x from Meshes", "sound boom.ogg",
                                  "ps a.ps 1 main", "vs a.vs 2 vsMain"}));

    // The quotes are gone by the time the name reaches the editor hook.
    Run("SaveEditor a.txt");
    Run("SaveLevel \"my level.txt\"");
    EXPECT_EQ(log.editorCalls, (Strings{"editor save a.txt", "level save my level.txt"}));
}

TEST_F(CommandInterpreterTest, WithoutTheWindowManagerExitPostsTheQuitMessage)
{
    // With no hook to call, the command falls back to posting the quit message to the thread's
    // queue.
    teGetConsoleCommandHooks().quit = nullptr;
    MSG msg = {};
    // Empties the queue first, so that the message found afterwards can only come from the
    // command.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
    }
    EXPECT_EQ(Run("QuitThis"), "You made the tupa cry...");
    // Taking the message off the queue also keeps it from reaching later tests. Its wParam is the
    // exit code, here 0.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 0u);
}

TEST_F(CommandInterpreterTest, LevelFilesMustBeginWithTheSaveMark)
{
    // Entering the folder lets the commands find the files by bare name.
    TempDir dir;
    dir.Enter();
    // Only the start of the file counts: text may follow the mark directly, as in LEDSAVEv2, while
    // LEDSAV is one letter short and an empty file has nothing to match.
    dir.Write("good.txt", "LEDSAVE anything after\r\nmore\r\n");
    dir.Write("my level.txt", "LEDSAVEv2\n");
    dir.Write("wrong.txt", "LEDSAV\n");
    dir.Write("empty.txt", "");

    EXPECT_EQ(Run("LoadEditor good.txt"), "Loaded successfully from \"good.txt\"");
    EXPECT_EQ(Run("LoadLevel \"my level.txt\""), "Loaded successfully from \"my level.txt\"");
    EXPECT_EQ(Run("LoadLevel wrong.txt"), "Wrong file");
    EXPECT_EQ(Run("LoadEditor empty.txt"), "Wrong file");
    EXPECT_EQ(Run("LoadEditor missing.txt"), "File does not exist");
    // The editor is asked only for the two files that passed; a wrong or missing file stops the
    // command earlier.
    EXPECT_EQ(log.editorCalls, (Strings{"editor load good.txt", "level load my level.txt"}));
}

// The two lines holding a NUL are built with their lengths, 18 and 25, because a string made from
// the bare literal would end at the NUL and the rest would never be tested.
TEST_F(CommandInterpreterTest, TypedPathsStayInsideTheGameFolder)
{
    // Covers absolute paths, climbing out with either kind of slash, and arguments other than the
    // first, such as the folder of a mesh.
    for (const char* line : {"LoadLevel /etc/passwd", "LoadEditor ../../x.txt", "SaveLevel /tmp/out.txt",
                             "SaveEditor ..\\..\\out.txt", "Load texture /etc/a.png",
                             "Load mesh crate.x /usr/share", "Load sound ../s.ogg",
                             "Load pixelshader /a.ps sv_3.0 main"})
        EXPECT_EQ(Run(line), "Path is outside the game folder") << line;
    // A NUL ends the name where the file system reads it: "..<NUL>x" would open "..".
    for (const std::string& line :
         {std::string("LoadLevel ..\0x.txt", 18), std::string("Load sound a\0/../../s.ogg", 25)})
        EXPECT_EQ(Run(line), "Path is outside the game folder") << line.c_str();
    // The refusal comes before the hooks, so neither the editor nor the loaders saw these names.
    EXPECT_TRUE(log.editorCalls.empty());
    EXPECT_TRUE(log.loads.empty());
}

// A command never answers success for what did not happen: a failing or missing hook gives a
// failure reply and the reason on the console; an editor command without its editor says so.
TEST_F(CommandInterpreterTest, FailuresAreRepliedAsFailuresAndTheReasonIsPrinted)
{
    TempDir dir;
    dir.Enter();
    // The load commands check the file before they look for the editor, so a valid file is needed
    // to get as far as the broken hook.
    dir.Write("good.txt", "LEDSAVE\n");
    // Makes a hook that takes whatever arguments it is given and answers with the reason, so one
    // helper fits hooks of different signatures.
    const auto fail = [](const char* why) { return [why](auto&&...) { return std::string(why); }; };
    struct Case
    {
        const char* line;
        // Changes the live hook table just before the line is run.
        std::function<void(teConsoleCommandHooks&)> breakHook;
        const char* reply;
        const wchar_t* printed; ///< null: nothing printed
    };
    // For loads and render states a failing and an absent hook give the same reply, and only the
    // printed reason tells them apart. For the editor commands the reply itself differs: an absent
    // hook is "not implemented", one that answers false is "could not", and nothing is printed.
    const Case cases[] = {
        {"Load texture a.png", [&](teConsoleCommandHooks& h) { h.loadTexture = fail("a.png: not a texture"); },
         "Could not add texture to resource manager.", L"Error: a.png: not a texture"},
        {"Load texture a.png", [](teConsoleCommandHooks& h) { h.loadTexture = nullptr; },
         "Could not add texture to resource manager.",
         L"Error: there is no resource manager to load \"a.png\" into"},
        {"Load mesh crate.x Meshes", [&](teConsoleCommandHooks& h) { h.loadMesh = fail("crate.x: no mesh"); },
         "Could not add mesh to resource manager.", L"Error: crate.x: no mesh"},
        {"Load sound missing.ogg", [](teConsoleCommandHooks&) {}, "Could not open sound file.",
         L"Error: missing.ogg: no such file"},
        {"Load pixelshader a.ps sv_2.0 main", [&](teConsoleCommandHooks& h) { h.loadShader = fail("a.ps: 1 error"); },
         "Could not add pixel shader to resource manager.", L"Error: a.ps: 1 error"},
        {"Load vertexshader a.vs sv_2.0 main", [](teConsoleCommandHooks& h) { h.loadShader = nullptr; },
         "Could not add vertex shader to resource manager.",
         L"Error: there is no resource manager to load \"a.vs\" into"},
        {"SetRenderState fillmode wireframe", [&](teConsoleCommandHooks& h) { h.setRenderState = fail("device lost"); },
         "Render state not changed.", L"Error: device lost"},
        {"SetRenderState cullmode none", [](teConsoleCommandHooks& h) { h.setRenderState = nullptr; },
         "Render state not changed.", L"Error: there is no device to set the render state on"},
        {"SaveEditor a.txt", [](teConsoleCommandHooks& h) { h.editorSave = nullptr; }, "Command not implemented yet",
         nullptr},
        {"SaveLevel a.txt", [](teConsoleCommandHooks& h) { h.levelEditorSave = nullptr; },
         "Command not implemented yet", nullptr},
        {"LoadEditor good.txt", [](teConsoleCommandHooks& h) { h.editorLoad = nullptr; },
         "Command not implemented yet", nullptr},
        {"LoadLevel good.txt", [](teConsoleCommandHooks& h) { h.levelEditorLoad = nullptr; },
         "Command not implemented yet", nullptr},
        // An editor that could not write or read the file: the reply says so.
        {"SaveEditor a.txt", [](teConsoleCommandHooks& h) { h.editorSave = [](const std::wstring&) { return false; }; },
         "Could not save in \"a.txt\"", nullptr},
        {"SaveLevel a.txt", [](teConsoleCommandHooks& h) { h.levelEditorSave = [](const std::wstring&) { return false; }; },
         "Could not save in \"a.txt\"", nullptr},
        {"LoadEditor good.txt", [](teConsoleCommandHooks& h) { h.editorLoad = [](const std::wstring&) { return false; }; },
         "Could not load from \"good.txt\"", nullptr},
        {"LoadLevel good.txt", [](teConsoleCommandHooks& h) { h.levelEditorLoad = [](const std::wstring&) { return false; }; },
         "Could not load from \"good.txt\"", nullptr},
        // The file checks still come first.
        {"LoadLevel missing.txt", [](teConsoleCommandHooks& h) { h.levelEditorLoad = nullptr; },
         "File does not exist", nullptr},
    };
    for (const Case& c : cases)
    {
        // Copied for each row and put back after it, so that a hook broken for one row works again
        // in the next.
        const teConsoleCommandHooks working = teGetConsoleCommandHooks();
        c.breakHook(teGetConsoleCommandHooks());
        // Throws away what was printed before, so the lines taken after Run belong to this
        // command.
        teConsoleTakeCaptured();
        EXPECT_EQ(Run(c.line), c.reply) << c.line;
        const auto printed = teConsoleTakeCaptured();
        if (c.printed)
        {
            // Stops here on a mismatch, since the next line reads the first element.
            ASSERT_EQ(printed.size(), 1u) << c.line;
            EXPECT_EQ(printed[0], c.printed) << c.line;
        }
        else
            EXPECT_TRUE(printed.empty()) << c.line;
        teGetConsoleCommandHooks() = working;
    }
    // Every render state and editor row runs with its hook absent or replaced, so the fixture's
    // log must stay empty.
    EXPECT_TRUE(log.renderStates.empty());
    EXPECT_TRUE(log.editorCalls.empty());
}

TEST_F(CommandInterpreterTest, CompletionListsNamesInCharacterOrder)
{
    // An empty prefix matches every registered name.
    EXPECT_EQ(interpreter.Complete(""),
              (Strings{"DebugPhysics", "DebugWorldQuadTree", "Exit", "Hide", "Load", "LoadEditor", "LoadLevel",
                       "MotionBlur", "Orveks", "Plovick", "Quit", "QuitThis", "SaveEditor", "SaveLevel",
                       "SetRenderState", "Zandor"}));
    EXPECT_EQ(interpreter.Complete("Lo"), (Strings{"Load", "LoadEditor", "LoadLevel"}));
    // A name that is already complete is not offered again: "Load" leaves only the two longer
    // names.
    EXPECT_EQ(interpreter.Complete("Load"), (Strings{"LoadEditor", "LoadLevel"}));
    EXPECT_EQ(interpreter.Complete("Quit"), (Strings{"QuitThis"}));
    EXPECT_TRUE(interpreter.Complete("X").empty());
}

TEST_F(CommandInterpreterTest, HandlersThatThrowStillReply)
{
    // Registered in the fixture's own interpreter, so the command is gone with the test. Execute
    // turns the exception into a reply and still counts the command as recognized, otherwise Run
    // would answer "<not recognized>".
    interpreter.Register("Boom", [](teCommandInterpreter::Arguments) -> std::string {
        throw std::runtime_error("bad");
    });
    EXPECT_EQ(Run("Boom"), "Command failed: bad");
}

} // namespace
