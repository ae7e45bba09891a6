/*
 * Fills a process-wide table of callbacks with lambdas that forward to the engine services, the
 * player, the HUD and the bomb spawner, and offers free functions that query through that table.
 * The lambdas capture nothing and look their service up on each call, so the table can be filled
 * before those services exist, and a service that is absent then turns the call into a no-op or a
 * neutral answer. The query functions add a second guard for a callback that is itself empty.
 * Random numbers come from the game's generator or, failing that, from one local generator that
 * both fallback paths share.
 */
#include "Vexil/Entities/TriggerLinks.h"

#include "Engine/Core/InputManager.h"
#include "Engine/Core/ProcessServices.h"
#include "Engine/Core/Random.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Render/AudioManager.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Scene/World.h"
#include "Vexil/Entities/Action.h"
#include "Vexil/Entities/Bomb.h"
#include "Vexil/Entities/Enemy.h"
#include "Vexil/Entities/LevelPieces.h"
#include "Vexil/Entities/Player.h"
#include "Vexil/HUD.h"

namespace
{
uint32_t vxTriggerRandomFallback()
{
    // Static, so successive calls walk on through one sequence. Constructing it anew on each call
    // would restart from the same seed and return the same number every time.
    static teRandom random(5489u);
    return random.NextUInt32();
}
} // namespace

vxTriggerLinks& vxGetTriggerLinks()
{
    // Built on the first call, so other static objects may use the table during their own start-up
    // without depending on initialisation order.
    static vxTriggerLinks links;
    return links;
}

void vxInstallGameTriggerLinks()
{
    // Each assignment replaces what the member held before, so installing again overwrites any
    // callback a test has put in.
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
        // Both services are needed: one loads the sound, the other plays it. Without either the
        // request is dropped.
        if (!resources || !audio)
            return;
        audio->PlaySoundEffect(resources->GetSound(path, false, 0));
    };
    links.nextRandom = []() -> uint32_t {
        teRandom* random = teGetSecondRandom();
        return random ? random->NextUInt32() : vxTriggerRandomFallback();
    };
    links.playerMorph = [](Entity* entity) {
        const tePlayer* player = dynamic_cast<tePlayer*>(entity);
        // The cast yields null for a null entity as well as for one that is not the player, so
        // both answer -1.
        return player ? player->GetMorph() : -1;
    };
    links.setRespawnFromEntity = [](Entity* entity) { teRespawnPoint::SetFromEntity(entity); };
    links.moveToRespawn = [](Entity* entity) { teRespawnPoint::MoveEntity(entity); };
    links.showCard = [](const std::wstring& texture, float x, float y, float width, float height,
                        float showTime) -> Entity* {
        teWorld* world = teWorld::GetActive();
        // Tested before the card is allocated, so returning null leaves nothing to free.
        if (!world)
            return nullptr;
        auto* board = new teInstructionBoard(texture, x, y, width, height);
        board->SetShowTime(showTime);
        world->AddEntity(board, teCategoryOverlay);
        board->Start();
        return board;
    };
    // The spawner is dereferenced unchecked here and in stopBombs; callers must pass a live one.
    links.startBombs = [](teBombSpawner* spawner) { spawner->Start(); };
    links.stopBombs = [](teBombSpawner* spawner) { spawner->Stop(); };
    links.makeEnemyAction = [](Entity* owner, float maxSpeed, const char* projectile, Entity* target,
                               float fireRate) -> teAction* {
        auto* action = new teAction(owner);
        action->EnableMove();
        action->SetMaxSpeed(maxSpeed);
        action->ShootWhat(projectile, &teAimAtTarget);
        action->SetTarget(target);
        action->SetFireRate(fireRate);
        return action;
    };
    links.toggleHudHold = [] {
        if (vxHUD* hud = vxGetHUD())
            hud->ToggleHold();
    };
    links.releaseHudHold = [] {
        if (vxHUD* hud = vxGetHUD())
            hud->ReleaseHold();
    };
}

int vxTriggerPlayerMorph(Entity* entity)
{
    const vxTriggerLinks& links = vxGetTriggerLinks();
    return entity && links.playerMorph ? links.playerMorph(entity) : -1;
}

bool vxTriggerIsPlayer(Entity* entity)
{
    // Form 0 is a valid player form, so the test is >= 0 and not > 0: 0 gives true, -1 gives
    // false.
    return vxTriggerPlayerMorph(entity) >= 0;
}

bool vxTriggerKeyDown(int code)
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
