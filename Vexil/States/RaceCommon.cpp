/*
 * Prepares a race level and handles its pauses: weapon aim and music, early loading of assets, HUD
 * values, physics, and a matching resume and pause. The functions act on the player, world or
 * camera passed in and on the engine's global managers. Where a manager, the HUD or the physics
 * world is missing, the work that needs it is skipped.
 */
#include "Vexil/States/RaceCommon.h"

#include "Engine/Frame/GameCore.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Render/AudioManager.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/Sound.h"
#include "Engine/Scene/World.h"
#include "Vexil/HUD.h"
#include "Vexil/Levels/LevelKit.h"
#include "Vexil/States/LevelCommon.h"
#include "Vexil/States/TestLevelSlots.h"

const wchar_t* const vxRaceMusic = L"Resources\\Sound\\Music\\bloodyTears.mp3";
const wchar_t* const vxRaceVoices[4] = {L"Resources\\Sound\\Voice\\3.ogg", L"Resources\\Sound\\Voice\\2.ogg",
                                        L"Resources\\Sound\\Voice\\1.ogg", L"Resources\\Sound\\Voice\\go.ogg"};
// Runs parallel to vxRaceVoices: the same index is the same countdown step in both, so the two
// orders must change together.
const wchar_t* const vxRaceTitles[4] = {L"Resources\\Textures\\Titles\\n3.png", L"Resources\\Textures\\Titles\\n2.png",
                                        L"Resources\\Textures\\Titles\\n1.png", L"Resources\\Textures\\Titles\\go.png"};
const wchar_t* const vxRaceLoserTitle = L"Resources\\Textures\\Titles\\loser.png";
const wchar_t* const vxRaceWinnerTitle = L"Resources\\Textures\\Titles\\winrar.png";

namespace
{
constexpr float kBulletTime = 5.f;   ///< seconds
constexpr float kRegeneration = 0.4f; ///< seconds per second
constexpr float kRaceSeconds = 120.f;
} // namespace

void vxRaceInit(Entity* player, bool* padControl)
{
    // Aiming comes before the audio checks, so a missing sound or audio manager costs only the
    // music.
    vxAimPlayerWeapon(player, padControl);
    ResourceManager* resources = teGetResourceManager();
    teAudioManager* audio = teGetAudioManager();
    teSound* music = resources ? resources->GetSound(vxRaceMusic, true, 0) : nullptr;
    if (!music || !audio)
        return;
    audio->PlayMusic(music);
    audio->RestartMusic();
}

void vxRacePreload()
{
    ResourceManager* resources = teGetResourceManager();
    if (!resources)
        return;
    // The returned pointers are dropped on purpose; the calls are made only for their loading.
    resources->GetTexture(vxRaceLoserTitle, 0, 0);
    resources->GetTexture(vxRaceWinnerTitle, 0, 0);
    resources->GetSound(vxRaceVoices[3], false, 0);
    for (int i = 0; i < 3; ++i)
        resources->GetSound(vxRaceVoices[i], false, 0);
    resources->GetSound(L"Resources\\Sound\\SoundEffects\\btin.ogg", false, 0);
    resources->GetSound(L"Resources\\Sound\\SoundEffects\\btout.ogg", false, 0);
}

void vxRaceHUD(float maxHealth)
{
    // The general reset runs before the race's own values are set, so that those have the last
    // word. It is also called when there is no HUD to fill.
    ResetHUDForLevel(kRaceSeconds);
    vxHUD* hud = vxGetHUD();
    if (!hud)
        return;
    hud->SetMaxHealth(maxHealth);
    hud->SetBulletTimeMax(kBulletTime, true);
    hud->SetRegenRate(kRegeneration);
    hud->SetTimeLeft(kRaceSeconds);
    hud->Freeze();
}

void vxRacePhysics(teWorld* world)
{
    // A null world gives null physics here, so one test covers both cases.
    if (tePhysicsWorld* physics = world ? world->GetPhysicsWorld() : nullptr)
    {
        physics->gravity = D3DXVECTOR2(0.f, -10.f);
        physics->drag = 0.00015f;
    }
}

void vxRaceResume(teBasicCamera* camera)
{
    // A race may be entered from a screen that hid the HUD.
    vxResumeScreen(camera, teWorld::GetActive(), VX_RESUME_RESET_CLOCK | VX_RESUME_SHOW_HUD);
}

void vxRacePause()
{
    vxPauseScreen();
}

float vxRaceLife(Entity* player)
{
    float life = 0.f;
    // The value written to life counts only when the lookup reports success.
    return vxPlayerHealth(player, &life) ? life : 0.f;
}
