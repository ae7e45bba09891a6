/*
 * Fills the frame shell's hook table with lambdas that look up the game's objects when the shell
 * calls them. The HUD is shared through vxGetHUD and vxSetHUD: the create hook publishes it, and
 * the update, hold and destroy hooks do nothing while none is set.
 */
#include "App/GameHandOver.h"

#include "Demos/DemoCommon.h"
#include "Editor/Editor.h"
#include "Editor/LevelRecords.h"
#include "Engine/Frame/FrameHooks.h"
#include "Vexil/HUD.h"
#include "Vexil/States/LevelT02.h"
#include "Vexil/States/GSInit.h"

void HandOverGameToFrame()
{
    teFrameHooks& hooks = teGetFrameHooks();
    hooks.firstState = []() -> GameState* { return &vxGSInit::Get(); };
#if defined(TE_DEMOS_FIRST) && TE_DEMOS_FIRST
    // A demo build starts at the engine's logo and reaches the demo menu instead of the game.
    teHandOverDemosFirst();
#endif

    hooks.createHUD = [] {
        auto* hud = new vxHUD;
        hud->LoadResources();
        hud->Initialize();
        // Published only after loading and initialising, so vxGetHUD does not hand out a
        // half-built HUD.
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
            // Clearing the shared pointer turns later update, hold and destroy calls into no-ops
            // instead of uses of a deleted HUD.
            vxSetHUD(nullptr);
        }
    };

    hooks.updateEditors = [](float dt) {
        teEditor::Get().UpdatePanel(dt);
        teLevelEditor::Get().Update(dt);
        teComponentEditor::Get().Update(dt);
        teParticleEditor::Get().Update(dt);
    };
    hooks.drawEditors = [] {
        teEditor::Get().DrawPanel();
        teLevelEditor::Get().DrawPanel();
        teComponentEditor::Get().DrawPanel();
        teParticleEditor::Get().DrawPanel();
    };
    hooks.shutdownEditors = [] {
        teEditor::Get().Shutdown(true);
        teLevelEditor::Get().Shutdown();
        teParticleEditor::Get().Shutdown();
        teComponentEditor::Get().Shutdown();
    };

    teConnectLevelSaveFiles();
    teConnectLevelEditor();
    // The tutorial course loads the old editor's file "tutorial" beside its own pieces.
    vxGSLevelT02::SetOldLevelLoader([](const std::string& file) {
        // Widens the name one char at a time, which is enough for ASCII names such as "tutorial".
        teEditor::Get().LoadLevel(std::wstring(file.begin(), file.end()));
    });
}
