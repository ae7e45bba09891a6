// The console commands in the running program: typed lines reach the device and the resource
// manager. In-process, the program is started as main starts it (the game's registration and
// hand-over, then GameCore), lines come in through the console's standard-input seam, and what the
// frame drew with is read back from the device inside the next frame; the piped run checks the
// same replies from the real binary.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "App/GameHandOver.h"
#include "Editor/Editor.h"
#include "Engine/Core/ConsoleLog.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Frame/FrameHooks.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/Texture.h"
#include "Platform/Win32/Console.h"
#include "Tests/Support/OwnNetwork.h"
#include "Tests/Support/RunCommand.h"
#include "Vexil/GameSetup.h"

namespace
{

const wchar_t* const kUnknownTexture = L"Resources\\Textures\\unknown.png";

class RunningProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnterOwnNetwork(nullptr); // the tuning server's port is then this test's alone
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        m_previousDir = cwd;
        ASSERT_EQ(chdir(TE_SOURCE_DIR), 0);
        WinConsoleReadStdin(false);
        teConsoleCapture(true);
        vxRegisterGame();
        HandOverGameToFrame();
        // Inside each frame's drawing (where the editors' panel is drawn) the fill mode in force.
        teFrameHooks& hooks = teGetFrameHooks();
        auto drawEditors = hooks.drawEditors;
        hooks.drawEditors = [this, drawEditors] {
            if (drawEditors)
                drawEditors();
            DWORD fillMode = 0;
            if (IDirect3DDevice9* device = teGetDevice())
                device->GetRenderState(D3DRS_FILLMODE, &fillMode);
            m_fillModes.push_back(fillMode);
        };
        m_core.Initialize();
        ASSERT_NE(teGetDevice(), nullptr);
    }
    void TearDown() override
    {
        m_core.Quit();
        teGetFrameHooks() = teFrameHooks();
        teConsoleCapture(false);
        WinConsoleReadStdin(true);
        EXPECT_EQ(chdir(m_previousDir.c_str()), 0);
    }

    /// Types the line, runs frames until the console has taken it (at most ten) and returns the
    /// reply printed after the echo.
    std::wstring Type(const std::string& line)
    {
        teConsoleTakeCaptured();
        WinConsoleInjectLine(line);
        const std::wstring echo = L"] " + std::wstring(line.begin(), line.end());
        for (int frame = 0; frame < 10; ++frame)
        {
            m_core.RunFrame();
            const std::vector<std::wstring> printed = teConsoleTakeCaptured();
            for (size_t i = 0; i < printed.size(); ++i)
                if (printed[i] == echo)
                    return i + 1 < printed.size() ? printed.back() : L"<no reply>";
        }
        return L"<not taken>";
    }

    GameCore m_core;
    std::vector<DWORD> m_fillModes;
    std::string m_previousDir;
};

} // namespace

TEST_F(RunningProgram, SetRenderStateFillModeMakesTheNextFrameWireframe)
{
    m_core.RunFrame();
    ASSERT_FALSE(m_fillModes.empty()) << "the frame draws its layers";
    EXPECT_EQ(m_fillModes.back(), static_cast<DWORD>(D3DFILL_SOLID));

    EXPECT_EQ(Type("SetRenderState fillmode WIREFRAME"), L"Render state successfully changed.");
    m_fillModes.clear();
    m_core.RunFrame();
    ASSERT_EQ(m_fillModes.size(), 1u);
    EXPECT_EQ(m_fillModes[0], static_cast<DWORD>(D3DFILL_WIREFRAME));

    EXPECT_EQ(Type("SetRenderState fillmode solid"), L"Render state successfully changed.");
    m_fillModes.clear();
    m_core.RunFrame();
    ASSERT_EQ(m_fillModes.size(), 1u);
    EXPECT_EQ(m_fillModes[0], static_cast<DWORD>(D3DFILL_SOLID));
}

TEST_F(RunningProgram, LoadTextureAddsItToTheResourceManager)
{
    ResourceManager* manager = teGetResourceManager();
    ASSERT_NE(manager, nullptr);
    // The first states load their own pictures and sounds as they are entered: let them, so the
    // count below moves only by what the command adds.
    for (int frame = 0; frame < 3; ++frame)
        m_core.RunFrame();
    ASSERT_EQ(manager->Find(RPT_TEXTURES, kUnknownTexture), nullptr) << "nothing has asked for it yet";
    const int before = manager->GetResourceCount();

    EXPECT_EQ(Type("Load texture Resources\\Textures\\unknown.png"), L"Added texture to resource manager.");
    auto* texture = dynamic_cast<teTexture*>(manager->Find(RPT_TEXTURES, kUnknownTexture));
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->IsLoaded());
    EXPECT_NE(texture->GetTexture(), nullptr);
    EXPECT_EQ(manager->GetResourceCount(), before + 1);

    // A second load of the same name and a file that is not there add nothing, and say so.
    EXPECT_EQ(Type("Load texture Resources\\Textures\\unknown.png"), L"Could not add texture to resource manager.");
    EXPECT_EQ(Type("Load texture Resources\\Textures\\no_such_texture.png"),
              L"Could not add texture to resource manager.");
    EXPECT_EQ(manager->Find(RPT_TEXTURES, L"Resources\\Textures\\no_such_texture.png"), nullptr);
    EXPECT_EQ(manager->GetResourceCount(), before + 1);
}

TEST_F(RunningProgram, TheEditorCommandsSaveAndLoadThroughTheEditorsAndReportFailures)
{
    // Nothing is placed in the menu: the level save file is written empty.
    const char* const written = TE_SOURCE_DIR "/Resources/Levels/console_save_test.txt";
    EXPECT_EQ(Type("SaveLevel Resources\\Levels\\console_save_test.txt"),
              L"Saved successfully in \"Resources\\Levels\\console_save_test.txt\"");
    EXPECT_EQ(access(written, F_OK), 0);
    EXPECT_EQ(Type("LoadLevel Resources\\Levels\\console_save_test.txt"), L"Wrong file") << "an empty level";
    std::remove(written);

    // The old editor reads the tutorial's file and writes its records back out.
    EXPECT_EQ(Type("LoadEditor tutorial"), L"Loaded successfully from \"tutorial\"");
    const size_t placed = teEditor::Get().GetPlaced().size();
    EXPECT_GT(placed, 5u);
    const char* const old = TE_SOURCE_DIR "/Resources/Levels/console_editor_test.txt";
    EXPECT_EQ(Type("SaveEditor Resources\\Levels\\console_editor_test.txt"),
              L"Saved successfully in \"Resources\\Levels\\console_editor_test.txt\"");
    EXPECT_EQ(Type("LoadEditor Resources\\Levels\\console_editor_test.txt"),
              L"Loaded successfully from \"Resources\\Levels\\console_editor_test.txt\"");
    EXPECT_EQ(teEditor::Get().GetPlaced().size(), placed) << "loading again replaces, it does not double";
    std::remove(old);

    // A file that cannot be written is a failure, and so is one that cannot be read.
    EXPECT_EQ(Type("SaveLevel no_such_folder\\level.txt"), L"Could not save in \"no_such_folder\\level.txt\"");
    EXPECT_EQ(Type("SaveEditor no_such_folder\\old.txt"), L"Could not save in \"no_such_folder\\old.txt\"");
    EXPECT_EQ(access(TE_SOURCE_DIR "/no_such_folder", F_OK), -1);
    teEditor::Get().RemovePlacedEntities();
    teEditor::Get().ClearRecords();
}

// The real binary, its standard input piped: the same commands, the same replies.
TEST(PipedConsole, RenderStateAndLoadRepliesComeFromTheDeviceAndTheResourceManager)
{
    const std::string skip = ClaimLoopbackPort(19888);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    const std::string command = "cd '" TE_SOURCE_DIR "' && printf '"
                                "SetRenderState fillmode WIREFRAME\\n"
                                "Load texture Resources\\\\Textures\\\\unknown.png\\n"
                                "Load texture Resources\\\\Textures\\\\unknown.png\\n"
                                "Exit\\n' | timeout 120 '" TE_BINARY_DIR "/bin/vivovuruzo' 2>&1";
    const teCommandRun run = teRunCommand(command);
    const std::string& output = run.output;
    const size_t set = output.find("] SetRenderState fillmode WIREFRAME\nRender state successfully changed.");
    EXPECT_NE(set, std::string::npos) << output;
    const size_t added = output.find("] Load texture Resources\\Textures\\unknown.png\nAdded texture to resource manager.");
    EXPECT_NE(added, std::string::npos) << output;
    EXPECT_NE(output.find("is in the resource manager already", added), std::string::npos) << output;
    EXPECT_EQ(output.find("there is no device"), std::string::npos) << output;
    EXPECT_EQ(run.exitCode, 0) << output;
}
