// The program's entry point: registers the game's classes, hands the frame shell the game's first
// state, its HUD and its editors (teFrameHooks), then builds GameCore and runs it. The program
// takes no arguments.
#include "Editor/Editor.h"
#include "Engine/Frame/FrameHooks.h"
#include "Engine/Frame/GameCore.h"
#include "Vexil/GameSetup.h"
#include "Vexil/HUD.h"
#include "Vexil/States/GSInit.h"

namespace
{
void HandOverToFrame()
{
    teFrameHooks& hooks = teGetFrameHooks();
    hooks.firstState = []() -> GameState* { return &vxGSInit::Get(); };

    hooks.createHUD = [] {
        auto* hud = new vxHUD;
        hud->LoadResources();
        hud->Initialize();
        vxSetHUD(hud);
    };
    hooks.updateHUD = [](float dt) {
        if (vxHUD* hud = vxGetHUD())
            hud->Update(dt);
    };
    hooks.holdHUD = [] {
        if (vxHUD* hud = vxGetHUD())
        {
            hud->Hide();
            hud->Freeze();
        }
    };
    hooks.destroyHUD = [] {
        if (vxHUD* hud = vxGetHUD())
        {
            hud->Release();
            delete hud;
            vxSetHUD(nullptr);
        }
    };

    hooks.updateEditors = [](float dt) {
        teEditor::Get().UpdatePanel(dt);
        teLevelEditor::Get().Update(dt);
    };
    hooks.drawEditors = [] { teEditor::Get().DrawPanel(); };
    hooks.shutdownEditors = [] {
        teEditor::Get().Shutdown(true);
        teLevelEditor::Get().Shutdown();
        teParticleEditor::Get().Shutdown();
        teComponentEditor::Get().Shutdown();
    };
}
} // namespace

int main()
{
    vxRegisterGame();
    HandOverToFrame();
    GameCore core;
    core.Initialize();
    core.Run();
    core.Quit();
    return 0;
}
