#include "Vexil/Entities/TriggerLinks.h"

#include "Engine/Render/AudioManager.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Core/InputManager.h"
#include "Engine/Core/Random.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ResourceManager.h"

namespace
{
uint32_t vxTriggerRandomFallback()
{
    static teRandom random(5489u);
    return random.NextUInt32();
}
} // namespace

vxTriggerLinks& vxGetTriggerLinks()
{
    static vxTriggerLinks links;
    return links;
}

void vxInstallGameTriggerLinks()
{
    vxTriggerLinks& links = vxGetTriggerLinks();
    links.setTimeScale = [](float scale) {
        if (GameCore* core = teGetGameCore())
            core->SetTimeScale(scale);
    };
    links.resetTimeScale = [] {
        if (GameCore* core = teGetGameCore())
            core->ResetTimeScale();
    };
    links.keyDown = [](int code) {
        const InputManager* input = teGetInputManager();
        return input && input->IsKeyDown(code);
    };
    links.postprocessing = []() -> tePostprocessing* {
        teRenderer* renderer = teGetRenderer();
        return renderer ? renderer->GetPostprocessing() : nullptr;
    };
    links.playSound = [](const std::wstring& path) {
        ResourceManager* resources = teGetResourceManager();
        teAudioManager* audio = teGetAudioManager();
        if (!resources || !audio)
            return;
        audio->PlaySoundEffect(resources->GetSound(path, false, 0));
    };
    links.nextRandom = []() -> uint32_t {
        teRandom* random = teGetSecondRandom();
        return random ? random->NextUInt32() : vxTriggerRandomFallback();
    };
    // The player, the respawn point, the HUD's hold, instruction cards, bomb spawners and the
    // enemies' actions are wired here as their classes join the game.
}

int vxPlayerMorph(Entity* entity)
{
    const vxTriggerLinks& links = vxGetTriggerLinks();
    return entity && links.playerMorph ? links.playerMorph(entity) : -1;
}

bool vxIsPlayer(Entity* entity)
{
    return vxPlayerMorph(entity) >= 0;
}

bool vxKeyDown(int code)
{
    const vxTriggerLinks& links = vxGetTriggerLinks();
    return links.keyDown && links.keyDown(code);
}

tePostprocessing* vxTriggerPostprocessing()
{
    const vxTriggerLinks& links = vxGetTriggerLinks();
    return links.postprocessing ? links.postprocessing() : nullptr;
}

uint32_t vxTriggerRandom()
{
    const vxTriggerLinks& links = vxGetTriggerLinks();
    return links.nextRandom ? links.nextRandom() : vxTriggerRandomFallback();
}
