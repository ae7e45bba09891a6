#include "App/GameHandOver.h"

#include "Editor/Editor.h"
#include "Editor/RecordFactory.h"
#include "Engine/Core/CommandInterpreter.h"
#include "Engine/Frame/FrameHooks.h"
#include "Vexil/HUD.h"
#include "Vexil/States/GSInit.h"
#include "Vexil/States/RoadLinks.h"

void HandOverGameToFrame()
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

    // The level save files: the levels build their objects through the level editor's quick
    // load; the console's SaveLevel and LoadLevel reach the same two operations.
    vxRoadLinks& links = vxGetRoadLinks();
    links.quickLoad = [](const std::wstring& path, bool rebuild) { teLevelEditor::Get().QuickLoad(path, rebuild); };
    links.createBounceBackWalls = [](float leftX, float rightX) { CreateBounceBackWalls(leftX, rightX); };
    teConsoleCommandHooks& console = teGetConsoleCommandHooks();
    console.levelEditorLoad = [](const std::wstring& path) { teLevelEditor::Get().QuickLoad(path, false); };
    console.levelEditorSave = [](const std::wstring& path) { teLevelEditor::Get().QuickSave(path); };
}
