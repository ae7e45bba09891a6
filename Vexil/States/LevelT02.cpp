/*
 * Builds a walk-through course in the test corridor and runs a three-form checklist part-way along
 * it. Load makes the world, player and cameras, and BuildCourse then lays trigger strips along x.
 * The triggers talk back through addresses: one is given m_active, the goal is given
 * m_scene.status, and Update polls both each frame. UpdateChecklist does the timed work while the
 * level is being played. Init resets the checklist but not the cards, which come from Load, so
 * Load has to run first.
 */
#include "Vexil/States/LevelT02.h"

#include "Engine/Frame/GameStateManager.h"
#include "Engine/Render/AudioManager.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/Sound.h"
#include "Engine/Scene/World.h"
#include "Vexil/Entities/Bomb.h"
#include "Vexil/Entities/LevelPieces.h"
#include "Vexil/Entities/Player.h"
#include "Vexil/Entities/TriggerKinds.h"
#include "Vexil/Entities/WinTrigger.h"
#include "Vexil/GameplayController.h"
#include "Vexil/Levels/LevelKit.h"
#include "Vexil/States/LevelCommon.h"
#include "Vexil/States/LevelWater.h"
#include "Vexil/States/StateOperations.h"

namespace
{
const wchar_t kGreatJob[] = L"Resources\\Textures\\Brannok\\greatJob.png";
const wchar_t kAlpha[] = L"Resources\\Textures\\Brannok\\alpha.png";

// By form: 0 light sphere, 1 tank ball, 2 blast orb.
const wchar_t* const kUnchecked[3] = {L"Resources\\Textures\\Brannok\\lightSphere_unchecked.png",
                                      L"Resources\\Textures\\Brannok\\tankBall_unchecked.png",
                                      L"Resources\\Textures\\Brannok\\blastOrb_unchecked.png"};
const wchar_t* const kChecked[3] = {L"Resources\\Textures\\Brannok\\lightSphere_checked.png",
                                    L"Resources\\Textures\\Brannok\\tankBall_checked.png",
                                    L"Resources\\Textures\\Brannok\\blastOrb_checked.png"};
// The cards' rows under the instruction card: tank ball, blast orb, light sphere.
const float kCardRows[3] = {-80.f, -140.f, -110.f};

// One stop of the course: BuildCourse puts a card trigger and a voice trigger at the same x.
struct CourseStep
{
    float x;
    const wchar_t* card;  ///< null: none
    const wchar_t* voice; ///< null: none
};
// BuildCourse finds the rows at -2200 and -2000 by exact comparison and hangs the bomb dropper and
// the checklist on them. Moving either row without changing that comparison drops the extra
// pieces.
const CourseStep kCourse[] = {
    {-2400.f, L"Resources\\Textures\\Brannok\\dodge.png", L"Resources\\Sound\\SoundEffects\\dodge.ogg"},
    {-2200.f, kGreatJob, L"Resources\\Sound\\SoundEffects\\outstanding.ogg"},
    {-2000.f, L"Resources\\Textures\\Brannok\\morph.png", L"Resources\\Sound\\SoundEffects\\morph.ogg"},
    {-1900.f, L"Resources\\Textures\\Brannok\\jump.png", L"Resources\\Sound\\SoundEffects\\singleJump.ogg"},
    {-1700.f, kGreatJob, L"Resources\\Sound\\SoundEffects\\woohoo.ogg"},
    {-1600.f, L"Resources\\Textures\\Brannok\\shoot.png", L"Resources\\Sound\\SoundEffects\\singleShot.ogg"},
    {-1400.f, kGreatJob, L"Resources\\Sound\\SoundEffects\\amazing.ogg"},
    {-1300.f, L"Resources\\Textures\\Brannok\\crush.png", L"Resources\\Sound\\SoundEffects\\singleCrush.ogg"},
    {-1100.f, kGreatJob, L"Resources\\Sound\\SoundEffects\\radical.ogg"},
    {-900.f, L"Resources\\Textures\\Brannok\\lookOut.png", L"Resources\\Sound\\SoundEffects\\lookout.ogg"},
    {-500.f, kGreatJob, L"Resources\\Sound\\SoundEffects\\holywow.ogg"},
};

/// The trigger at (x, 2, 0) with its 2 x 100 sensor, in the world's general list.
void Place(teWorld* world, baseTrigger* trigger, float x)
{
    trigger->SetPosition(x, 2.f, 0.f);
    trigger->BuildSensor(2.f, 100.f);
    world->AddEntity(trigger, ET_GENERAL);
}

// Does nothing when the resource manager, the sound or the audio manager is missing, so a lost
// effect never stops the checklist.
void PlayEffect(const wchar_t* path)
{
    ResourceManager* resources = teGetResourceManager();
    teAudioManager* audio = teGetAudioManager();
    if (teSound* sound = resources ? resources->GetSound(path, false, 0) : nullptr)
        if (audio)
            audio->PlaySoundEffect(sound);
}
} // namespace

// The loader lives in a function-local static, built on first use, so it can be set at any point
// of start-up and outlasts each Load and Unload. It is returned by reference because
// SetOldLevelLoader assigns through it.
vxGSLevelT02::OldLevelLoader& vxGSLevelT02::OldLoader()
{
    static OldLevelLoader loader;
    return loader;
}

// The order matters: vxTestLevelBeginLoad fills m_world, which the later AddEntity calls use, and
// the player must exist before the camera follows it and BuildCourse gives it to the bomb dropper.
void vxGSLevelT02::Load()
{
    vxTestLevelBeginLoad(m_scene, &m_world);
    for (teInstructionBoard*& card : m_cards)
        card = nullptr;
    m_praise = nullptr;
    m_active = false;

    m_scene.player = CreatePlayer(-2450.f, 10.f);
    m_scene.camera = CreateLevelCamera();
    m_camera = m_scene.camera;
    vxFollowWithCamera(m_scene.player, m_scene.camera);
    vxLoadCorridor();
    BuildCourse();
    // The goal gets the address of the status word that Update reads. m_scene is a member, so that
    // address stays good while the world lives.
    auto* goal = new WinTrigger(&m_scene.status, D3DXVECTOR2(-400.f, 2.f), D3DXVECTOR2(20.f, 20.f));
    m_world->AddEntity(goal, ET_GENERAL);
    m_scene.secondCamera = vxCreateSecondCamera(m_scene.camera);
    if (OldLoader())
        OldLoader()("tutorial");
    vxTestLevelEndLoad();
}

void vxGSLevelT02::BuildCourse()
{
    // Centres a 256-wide card: on a 1280 x 720 screen it goes to x 640 - 128 = 512 and y 360 - 200
    // = 160.
    const float cardX = vxScreenWidth() / 2.f - 128.f;
    const float cardY = vxScreenHeight() / 2.f - 200.f;
    auto card = [&](const wchar_t* texture, float x) {
        Place(m_world, new teIBCreateAndShowTrigger(texture, cardX, cardY, 256.f, 128.f, 3.f), x);
    };
    auto voice = [&](const wchar_t* sound, float x) { Place(m_world, new teSoundTrigger(sound), x); };

    for (const CourseStep& step : kCourse)
    {
        // Both triggers share the one dropper, so it is made once, on this row only.
        if (step.x == -2200.f)
        {
            // The bomb dropper, switched on at -2370 and off again here.
            auto* dropper = new teBombSpawner();
            dropper->SetFollowed(m_scene.player);
            dropper->SetInterval(1.f);
            m_world->AddEntity(dropper, ET_GENERAL);
            Place(m_world, new teBombTriggerStart(dropper), -2370.f);
            Place(m_world, new teBombTriggerEnd(dropper), -2200.f);
        }
        card(step.card, step.x);
        voice(step.voice, step.x);
        if (step.x == -2000.f)
        {
            // The cards start with the kAlpha texture and get their unchecked pictures on the
            // first active frame. On a 720-high screen forms 0, 1 and 2 sit at y 280, 220 and 250.
            for (int form = 0; form < 3; ++form)
            {
                m_cards[form] = new teInstructionBoard(kAlpha, cardX, vxScreenHeight() / 2.f + kCardRows[form], 256.f,
                                                       32.f);
                m_world->AddEntity(m_cards[form], teCategoryOverlay);
            }
            // Given the address of m_active, this trigger is what starts the checklist.
            Place(m_world, new teFlagTrigger(&m_active), -2000.f);
        }
    }
}

// m_firstFrame goes back to true so that the next active frame puts the unchecked pictures on the
// cards again.
void vxGSLevelT02::Init()
{
    if (auto* player = dynamic_cast<tePlayer*>(m_scene.player))
        player->SetWeapon("PlayerProjectile");
    vxPlayPerfectLoop(true);
    m_active = false;
    m_frames = 0;
    for (int form = 0; form < 3; ++form)
        m_done[form] = m_counted[form] = false;
    m_formsCounted = 0;
    m_clock = 0.f;
    m_firstFrame = true;
}

void vxGSLevelT02::Resume()
{
    TestLevelResume(m_scene);
}

void vxGSLevelT02::HandleInput()
{
    LevelHandleInput();
}

void vxGSLevelT02::Update(float dt)
{
    if (m_scene.status == VX_LEVEL_PLAYING)
        UpdateChecklist(dt);
    else if (m_scene.status == VX_LEVEL_WON)
        teGetGameStateManager()->ChangeState(&vxGSLevelWater::Get());
    vxCopyToHUD(m_scene.player);
}

// The camera follows before the m_active test, so it keeps up outside the checklist too. Forms
// taken before the flag is raised are not counted.
void vxGSLevelT02::UpdateChecklist(float dt)
{
    TestLevelFollowCamera(m_scene);
    if (!m_active)
        return;
    if (m_firstFrame)
    {
        m_firstFrame = false;
        for (int form = 0; form < 3; ++form)
            if (m_cards[form])
                m_cards[form]->SetTexture(kUnchecked[form]);
    }
    auto* player = dynamic_cast<tePlayer*>(m_scene.player);
    // A missing player, or one of another type, reads as form 0.
    const int form = player ? player->GetMorph() : 0;
    if (form != 0)
        ++m_frames;
    // The player starts as form 0, so that form may tick only after another has been seen. With
    // forms 0, 0, 1, 0, 2 over five frames, nothing ticks at first, then 1, 0 and 2 tick in that
    // order.
    if (m_frames > 0 && form >= 0 && form < 3 && !m_counted[form])
    {
        if (m_cards[form])
            m_cards[form]->SetTexture(kChecked[form]);
        m_done[form] = true;
        m_counted[form] = true;
        // The chime follows the order of ticking, not the form, so the count is raised only after
        // the choice.
        PlayEffect(m_formsCounted == 0   ? L"Resources\\Sound\\SoundEffects\\morphed1.ogg"
                   : m_formsCounted == 1 ? L"Resources\\Sound\\SoundEffects\\morphed2.ogg"
                                         : L"Resources\\Sound\\SoundEffects\\morphed3.ogg");
        ++m_formsCounted;
    }
    if (!(m_done[0] && m_done[1] && m_done[2]))
        return;
    // The clock is tested before dt is added, leaving the last tick visible for a moment. With dt
    // 0.1 the tests see 0, 0.1, 0.2 and 0.3, and the fourth clears the cards.
    if (m_clock > 0.25f)
    {
        for (int f = 0; f < 3; ++f)
        {
            if (m_cards[f])
                m_cards[f]->SetTexture(kAlpha);
            // Clearing m_done while m_counted stays set makes the ending happen once: if the flag
            // is raised again, no form can tick a second time before the next Init.
            m_done[f] = false;
        }
        m_active = false;
        if (teWorld* world = teWorld::GetActive())
        {
            m_praise = new teInstructionBoard(kGreatJob, vxScreenWidth() / 2.f - 128.f, vxScreenHeight() / 2.f - 200.f,
                                              256.f, 128.f);
            world->AddEntity(m_praise, teCategoryOverlay);
            m_praise->SetShowTime(3.f);
            m_praise->Start();
        }
    }
    m_clock += dt;
}

void vxGSLevelT02::Pause()
{
    vxLevelPause();
}

// The pointers are only nulled, not deleted, because the world owns what they point to and goes
// with StateUnloadWorld.
void vxGSLevelT02::Unload()
{
    m_scene = vxTestLevelScene();
    for (teInstructionBoard*& card : m_cards)
        card = nullptr;
    m_praise = nullptr;
    m_camera = nullptr;
    StateUnloadWorld();
    m_world = nullptr;
}
