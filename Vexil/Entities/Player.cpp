/*
 * Runs the player's ball: its three forms, weapons, guns, particle effects and contacts, and
 * connects it to the physics filter and the level objects. The constructor makes the effects,
 * meshes and lights; the Morph methods feed ApplyForm, which switches them and retunes the body.
 * Contacts leave flags such as m_inWater and m_landingPause, which Update turns into motion and
 * effects on the next frame. vxRegisterPlayerEntities has to run before level objects can
 * recognise the player, since until then the link table answers that nobody is.
 */
#include "Vexil/Entities/Player.h"

#include <algorithm>
#include <cmath>

#include "Engine/Render/AudioManager.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Core/InputManager.h"
#include "Engine/Core/XboxController.h"
#include "Engine/Physics/Contact.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/LightComponent.h"
#include "Engine/Scene/ModelComponent.h"
#include "Engine/Render/PSystemComponent.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Engine/Scene/Registries.h"
#include "Engine/Scene/World.h"
#include "Vexil/Entities/Action.h"
#include "Vexil/Entities/Bomb.h"
#include "Vexil/Entities/Breakable.h"
#include "Vexil/Entities/ObjectLinks.h"
#include "Vexil/Entities/Projectile.h"
#include "Vexil/HUD.h"

namespace
{

// The contact groups that OnCollision reacts to; other groups are ignored there.
constexpr int GroupEnemyShot = 3;
constexpr int GroupWater = 10;
constexpr int GroupLevel = 31;
constexpr float Pi = 3.14159265f;
const char* const MeshDirectory = "Resources\\Meshes\\Player\\";

// Null until vxRegisterPlayerEntities installs it; OnCollision then lands a ground pound without a
// shock wave.
tePlayer::ShockWaveMaker g_shockWaveMaker = nullptr;
bool (*g_isBreakable)(Entity*) = nullptr;
/// Gun 2's shake: rising at start, shared by every player.
bool g_shakeRising = true;

/// A mesh entity loaded from the player's mesh folder.
Entity* MakeMesh(const char* file)
{
    Entity* mesh = teCreateEntity("Mesh");
    if (auto* loader = dynamic_cast<teModelChild*>(mesh))
        loader->LoadMeshFrom(MeshDirectory, file);
    return mesh;
}

// Null when the name is unknown or makes something other than a particle system, which is deleted
// here. The caller has to place the result in a world.
ParticleSystem* MakeSystem(const char* name)
{
    Entity* made = teCreateEntity(name);
    auto* system = dynamic_cast<ParticleSystem*>(made);
    if (!system)
        delete made;
    return system;
}

void SetEmitterColour(ParticleSystem* system, const D3DXCOLOR& start)
{
    // Only emitter 0 is coloured. It runs from the given colour to white.
    ParticleEmitter* emitter = system ? system->GetEmitter(0) : nullptr;
    if (!emitter)
        return;
    const D3DXCOLOR white(1.f, 1.f, 1.f, 1.f);
    emitter->SetColors(start, start, white, white);
}

/// The contact filter's answers about the game's classes.
class PlayerPhysicsHooks : public tePhysicsGameHooks
{
public:
    int GetPlayerMorph(Entity* entity) override
    {
        // The cast gives null for a null entity as well as for another class, so both answer -1.
        const auto* player = dynamic_cast<tePlayer*>(entity);
        return player ? player->GetMorph() : -1;
    }
    bool IsBreakable(Entity* entity) override { return g_isBreakable && entity && g_isBreakable(entity); }
};

} // namespace

// --- tePlayerStats ----------------------------------------------------------------------------------

void tePlayerStats::AddScore(int32_t points, int32_t multiplier)
{
    // Wraps like the 32-bit register it always was, without the overflow being undefined.
    const uint32_t product = static_cast<uint32_t>(points) * static_cast<uint32_t>(multiplier);
    // Adding as unsigned makes both signs work: 2147483647 plus 1 becomes -2147483648, and -5
    // points with multiplier 2 take 10 away.
    m_score = static_cast<int32_t>(static_cast<uint32_t>(m_score) + product);
}

tePlayerStats& tePlayer::GetStats()
{
    // One record for the whole program: it is shared by all players and outlives any of them, so a
    // new player goes on with the old score.
    static tePlayerStats stats;
    return stats;
}

// --- Construction ---------------------------------------------------------------------------------

tePlayer::tePlayer()
{
    // The order of the additions below matters: ApplyForm finds the splash as particle system 0,
    // the tank mesh as model child 0 and the orb mesh as child 1.
    teWorld* world = teWorld::GetActive();
    // The systems and guns are entities of the world; without one the player has none.
    if (world)
    {
        if (ParticleSystem* splash = MakeSystem("ParticleSystemSplash"))
        {
            world->AddEntity(splash, ET_PARTICLESYSTEM);
            splash->SetOffset(0.f, -0.6f, 0.f);
            m_splashEmitter = splash->GetEmitter(0);
            AddParticleSystem(splash);
        }
        if (ParticleSystem* aura = MakeSystem("ParticleSystemPlayer"))
        {
            world->AddEntity(aura, ET_PARTICLESYSTEM);
            AddParticleSystem(aura);
        }
    }

    if (Entity* tank = MakeMesh("ohMetal.x"))
    {
        tank->SetPosition(*GetPosition());
        AddModel(tank);
        // The player starts in form 0, which shows neither extra mesh; ApplyForm switches them on
        // later.
        tank->Disable();
        tank->Hide();
    }

    m_weaponIndex = WeaponShot;
    SetWeapon("PlayerProjectile");

    if (world)
    {
        // The trail and the two spark systems go into the world but not into the particle
        // component, so Update has to move them to the player itself.
        m_trail = new ParticleSystemTrail();
        m_trail->SetOffset(0.f, 0.f, 0.f);
        world->AddEntity(m_trail, ET_PARTICLESYSTEM);
        m_sparks1 = MakeSystem("ParticleSystemMetalSparks");
        m_sparks2 = MakeSystem("ParticleSystemMetalSparks");
        if (m_sparks1)
        {
            m_sparks1->SetOffset(0.f, -0.9f, 0.f);
            world->AddEntity(m_sparks1, ET_PARTICLESYSTEM);
            m_sparks1->StopEmitting();
        }
        if (m_sparks2)
        {
            m_sparks2->SetOffset(0.f, 0.9f, 0.f);
            world->AddEntity(m_sparks2, ET_PARTICLESYSTEM);
            m_sparks2->StopEmitting();
        }
        m_trail->StopEmitting();
        SetEmitterColour(m_trail, D3DXCOLOR(0.f, 1.f, 0.f, 1.f));
    }

    if (Entity* orb = MakeMesh("GunMode.x"))
    {
        AddModel(orb);
        orb->Disable();
        orb->Hide();
    }

    if (world)
    {
        m_gun1 = MakeMesh("guns.x");
        m_gun2 = MakeMesh("guns2.x");
        // The guns are entities of the world and not model children, so they do not follow the
        // player on their own. AimGuns places them while form 2 is active.
        for (Entity* gun : {m_gun1, m_gun2})
            if (gun)
            {
                gun->SetPosition(*GetPosition());
                gun->Hide();
                world->AddEntity(gun, ET_GENERAL);
            }
    }
    m_gunSpin = 0.f;
    m_gunShake = 0.f;
    m_gunsShown = 0;

    auto* light = new teLightComponent(this);
    if (tePointLight* point = light->GetLight())
    {
        point->SetRadius(8.f);
        point->SetIntensity(1.5f);
        point->SetColor(0.f, 1.f, 0.5f);
    }
    // A non-zero answer means the component was not taken and still belongs to this code.
    if (AddComponent(light) != 0)
        delete light;

    auto* rotating = new teRotatingLightComponent(this);
    rotating->SetRadius(1.7f);
    rotating->SetOffset(0.f, 1.5f, 0.f);
    rotating->SetSpeed(0.f);
    rotating->SetPhase(1.f);
    if (tePointLight* point = rotating->GetLight())
    {
        point->SetRadius(3.f);
        point->SetIntensity(3.f);
        point->SetColor(0.f, 0.7f, 0.4f);
    }
    if (AddComponent(rotating) != 0)
        delete rotating;

    // Airborne until the first contact with the level group clears it in OnCollision.
    SetAirborne(true);
    m_form = 0;
    m_landingPause = 0.f;
    m_inWater = 0;
    m_groundPoundArmed = 0;
}

tePlayer::~tePlayer() = default;

teRigidBody* tePlayer::GetBody() const
{
    // Null while the player has no physics component, so callers have to test the result. The cast
    // relies on CT_PHYSICS being used for that component class alone.
    auto* physics = static_cast<tePhysicsComponent*>(GetComponent(CT_PHYSICS));
    return physics ? physics->GetBody() : nullptr;
}

void tePlayer::SetShockWaveMaker(ShockWaveMaker maker)
{
    g_shockWaveMaker = maker;
}

// --- Weapons --------------------------------------------------------------------------------------

void tePlayer::SetWeapon(const std::string& projectileType)
{
    teAction* action = teGetAction(this);
    if (!action)
        return;
    // The way of aiming is chosen at the time of the call: a pad plugged in or pulled out later
    // counts from the next SetWeapon.
    InputManager* input = teGetInputManager();
    teXboxController* pad = input ? input->GetController(0) : nullptr;
    action->ShootWhat(projectileType, pad && pad->IsConnected() ? &teAimWithPad : &teAimAtMouse);
}

void tePlayer::CycleWeapon(bool up)
{
    // Wraps at both ends: one step up from WeaponBeam gives WeaponShot, one step down from
    // WeaponShot gives WeaponBeam.
    m_weaponIndex += up ? 1 : -1;
    if (m_weaponIndex > WeaponBeam)
        m_weaponIndex = WeaponShot;
    if (m_weaponIndex < WeaponShot)
        m_weaponIndex = WeaponBeam;
    SetWeapon(m_weaponIndex == WeaponShot ? "PlayerProjectile" : "BeamProjectile");
}

// --- Forms ----------------------------------------------------------------------------------------

void tePlayer::SetEmitterColours(const float colour[4])
{
    const D3DXCOLOR start(colour[0], colour[1], colour[2], colour[3]);
    SetEmitterColour(m_trail, start);
    SetEmitterColour(m_sparks1, start);
    SetEmitterColour(m_sparks2, start);
}

// The one place where a form takes effect; the Morph methods only supply the numbers. A negative
// density or friction leaves the body's own value alone. A part whose component, mesh or body is
// missing is skipped, and m_form is set in any case.
void tePlayer::ApplyForm(int form, float jump, float fireRate, float acceleration, float maxSpeed,
                         float density, float friction, const float colour[4], const float rotating[3],
                         const float light[3])
{
    if (teAction* action = teGetAction(this))
    {
        action->SetJumpImpulse(jump);
        action->SetFireRate(fireRate);
        action->SetAcceleration(acceleration);
        action->SetMaxSpeed(maxSpeed);
    }

    if (auto* models = static_cast<teModelComponent*>(GetComponent(CT_MODEL)))
        for (unsigned i = 0; i < 2; ++i)
            if (Entity* model = models->GetChild(i))
            {
                // Child 0 is the tank mesh and child 1 the orb mesh. Form 0 matches neither, so
                // both go off.
                const bool on = (form == 1 && i == 0) || (form == 2 && i == 1);
                if (on)
                {
                    model->Enable();
                    model->Show();
                }
                else
                {
                    model->Disable();
                    model->Hide();
                }
            }

    for (Entity* gun : {m_gun1, m_gun2})
        if (gun)
        {
            if (form == 2)
                gun->Show();
            else
                gun->Hide();
        }
    if (form == 2)
    {
        m_gunsShown = 1;
        m_gunSpin = 0.f;
    }
    else
        m_gunsShown = 0;

    if (auto* systems = static_cast<tePSystemComponent*>(GetComponent(CT_PARTICLESYSTEM)))
        if (ParticleSystem* splash = systems->GetSystem(0))
        {
            if (form == 0)
                splash->Show();
            else
                splash->Hide();
        }

    SetEmitterColours(colour);
    if (auto* component = static_cast<teLightComponent*>(GetComponent(CT_ROTATINGLIGHT)))
        if (tePointLight* point = component->GetLight())
            point->SetColor(rotating[0], rotating[1], rotating[2]);
    if (auto* component = static_cast<teLightComponent*>(GetComponent(CT_LIGHT)))
        if (tePointLight* point = component->GetLight())
            point->SetColor(light[0], light[1], light[2]);

    // A new density or friction keeps the body's motion: velocities before, momenta after.
    if (teRigidBody* body = GetBody())
    {
        const D3DXVECTOR2 velocity = body->GetVelocity();
        const float spin = body->GetAngularVelocity();
        if (density >= 0.f)
            body->SetDensity(density);
        if (friction >= 0.f)
            body->friction = friction;
        // Has to come after the density change and before the momenta, which need the new mass and
        // inertia. A body moving at 3 whose mass goes from 2 to 10 gets the momentum 30; the old 6
        // would slow it to 0.6.
        body->Finalize();
        body->state[TE_STATE_PX] = velocity.x * body->mass;
        body->state[TE_STATE_PY] = velocity.y * body->mass;
        body->state[TE_STATE_L] = spin * body->inertia;
        // A sleeping body would not show its new weight or friction until something else woke it.
        body->asleep = false;
    }
    m_form = form;
}

void tePlayer::MorphToLightSphere()
{
    const float colour[4] = {0.f, 1.f, 0.f, 1.f};
    const float rotating[3] = {0.f, 0.7f, 0.4f};
    const float light[3] = {0.f, 1.f, 0.5f};
    // The fastest form: top speed 50 and acceleration 25. The density of -1 keeps what the body
    // has, while friction becomes 8.
    ApplyForm(0, 15.f, 4.f, 25.f, 50.f, -1.f, 8.f, colour, rotating, light);
}

void tePlayer::MorphToTankBall()
{
    const float colour[4] = {1.f, 0.f, 0.f, 1.f};
    const float rotating[3] = {1.f, 0.f, 0.f};
    const float light[3] = {1.f, 0.f, 0.f};
    // Heavy and slow: density 750, top speed 20 and the weakest jump, 8. Here it is the friction
    // that stays as it is.
    ApplyForm(1, 8.f, 2.f, 8.f, 20.f, 750.f, -1.f, colour, rotating, light);
}

void tePlayer::MorphToBlastOrb()
{
    const float colour[4] = {0.f, 0.f, 1.f, 1.f};
    const float rotating[3] = {0.2f, 0.5f, 1.f};
    const float light[3] = {0.3f, 0.5f, 1.f};
    // Fires at rate 10, against 4 and 2 in the other forms, and sets both density and friction.
    ApplyForm(2, 10.f, 10.f, 10.f, 30.f, 100.f, 8.f, colour, rotating, light);
}

// --- Guns -----------------------------------------------------------------------------------------

void tePlayer::AimGuns()
{
    // Both guns are needed, since the second takes its turn from the first.
    if (!m_gun1 || !m_gun2)
        return;
    D3DXVECTOR3 d(1.f, 0.f, 0.f);
    int code = teAimFire;
    teAimAtMouse(&d, this, nullptr, &code);
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // An aim of no length, as with the pointer right on the player, would divide by zero; it
    // counts as an aim to the right.
    d = length > 0.f ? d / length : D3DXVECTOR3(1.f, 0.f, 0.f);
    const float angle = std::atan2(d.y, d.x);
    // The guns sit 0.1 behind the player's centre along the aim.
    D3DXVECTOR3 p = *GetPosition() - d * 0.1f;

    m_gun1->SetPosition(p);
    // The quarter turn fits the angle to the mesh: an aim straight up gives pi/2 and so a roll of
    // 0, an aim to the right gives -pi/2.
    m_gun1->SetRotation(0.f, m_gun1->GetRotation()->y + m_gunSpin, angle - Pi / 2.f);

    D3DXVECTOR3 u;
    const D3DXVECTOR3 up(0.f, 1.f, 0.f);
    // The second gun's own up direction, still with last frame's turn because its rotation is set
    // at the end. The shake moves the gun along it.
    D3DXVec3TransformNormal(&u, &up, m_gun2->GetRotationMatrix());
    if (m_gunSpin != 0.f)
    {
        // The shake climbs from 0 by 0.05 a frame to about 0.3, then goes back to 0 and turns
        // round. The second test runs in the same frame, so the fall starts at once; it ends near
        // -0.5 and the climb begins again.
        if (g_shakeRising)
        {
            p += m_gunShake * u;
            m_gunShake += 0.05f;
            if (m_gunShake >= 0.3f)
            {
                g_shakeRising = false;
                m_gunShake = 0.f;
            }
        }
        if (!g_shakeRising)
        {
            p += m_gunShake * u;
            m_gunShake -= 0.05f;
            if (m_gunShake <= -0.5f)
            {
                g_shakeRising = true;
                m_gunShake = 0.f;
            }
        }
    }
    m_gun2->SetPosition(p);
    // The first gun's y turn already holds this frame's step, so the second gun stays one step of
    // m_gunSpin ahead.
    m_gun2->SetRotation(0.f, m_gun1->GetRotation()->y + m_gunSpin, angle - Pi / 2.f);
}

// --- Per frame ------------------------------------------------------------------------------------

void tePlayer::Update(float dt)
{
    teRigidBody* body = GetBody();
    float speed = 0.f;
    if (body)
    {
        // Measured before the base update, so the splash and the trail follow the speed the frame
        // began with.
        const D3DXVECTOR2 v = body->GetVelocity();
        speed = std::sqrt(v.x * v.x + v.y * v.y);

        // An armed ground pound drops straight down, so the sideways momentum is removed each
        // frame. The push starts only once the upward speed is 2 or less; a faster rise is left to
        // fade first.
        if (m_groundPoundArmed)
        {
            body->state[TE_STATE_PX] = 0.f;
            body->asleep = false;
            if (body->GetVelocity().y <= 2.f)
                body->ApplyForceAtPoint(D3DXVECTOR2(0.f, -1000000.f), body->GetPosition());
        }
        // Holds the tank ball still after a pound by clearing its momenta and spin each frame
        // until dt has used up the pause. In another form the pause neither holds the ball nor
        // runs down.
        if (m_landingPause > 0.f && m_form == 1)
        {
            body->state[TE_STATE_PX] = 0.f;
            body->state[TE_STATE_PY] = 0.f;
            body->state[TE_STATE_L] = 0.f;
            body->asleep = false;
            m_landingPause -= dt;
            if (m_landingPause < 0.f)
                m_landingPause = 0.f;
        }
    }

    if (m_splashEmitter)
    {
        if (m_inWater && speed > 6.f)
            m_splashEmitter->StartEmitting();
        else
            m_splashEmitter->StopEmitting();
    }

    // In bullet time the world's dt is slowed; the unscaled time keeps the player at full pace.
    // The landing pause above still counts in dt.
    teActor::Update(vxIsBulletTimeActive() ? vxGetUnscaledFrameTime() : dt);

    if (m_gunsShown)
        AimGuns();

    if (m_trail)
    {
        ParticleEmitter* first = m_trail->GetEmitter(0);
        ParticleEmitter* second = m_trail->GetEmitter(1);
        for (ParticleEmitter* emitter : {first, second})
            if (emitter)
                emitter->Rate = 100.f;
        // Slower than 20 there is no trail. From 20 on only the first emitter is started here; the
        // second is left as it was.
        if (speed < 20.f)
        {
            for (ParticleEmitter* emitter : {first, second})
                if (emitter)
                    emitter->StopEmitting();
        }
        else if (first)
        {
            // The size grows with speed up to a limit: 30 gives 30 / 60 + 0.5 = 1, and from 90 on
            // it stays at 2.
            first->SetSize(2.25f, std::min(speed / 60.f + 0.5f, 2.f));
            first->StartEmitting();
        }
    }
    // Sparks are switched off each frame, so whatever wants them has to start them again after
    // this.
    for (ParticleSystem* sparks : {m_sparks1, m_sparks2})
        if (ParticleEmitter* emitter = sparks ? sparks->GetEmitter(0) : nullptr)
            emitter->StopEmitting();
    for (ParticleSystem* system : {m_trail, m_sparks1, m_sparks2})
        if (system)
            system->SetPosition(*GetPosition());
    // Cleared only after the splash has used it; a water contact has to set it anew for the next
    // frame.
    m_inWater = 0;
}

// --- Contacts -------------------------------------------------------------------------------------

void tePlayer::OnCollision(const teCollisionInfo& info)
{
    switch (info.otherCollisionID)
    {
    case GroupLevel:
        SetAirborne(false);
        if (m_groundPoundArmed)
        {
            // Called before the body is moved below, so the wave is made while the player is still
            // where it struck.
            if (g_shockWaveMaker)
                g_shockWaveMaker(this);
            m_groundPoundArmed = 0;
            // Seconds for which Update keeps a tank ball in place.
            m_landingPause = 1.f;
            if (teRigidBody* body = GetBody(); body && info.contact)
            {
                // Sets the body one unit above the contact: a hit at (4, 2) puts it at (4, 3).
                // Without contact data it stays where it is.
                const D3DXVECTOR2 at = info.contact->point + D3DXVECTOR2(0.f, 1.f);
                body->SetPosition(at);
                body->position = D3DXVECTOR3(at.x, at.y, 0.f);
            }
        }
        break;
    case GroupEnemyShot:
    {
        ResourceManager* resources = teGetResourceManager();
        teAudioManager* audio = teGetAudioManager();
        if (resources && audio)
            audio->PlaySoundEffect(
                resources->GetSound(L"Resources\\Sound\\SoundEffects\\explosion.ogg", false, 0));
        InputManager* input = teGetInputManager();
        if (teXboxController* pad = input ? input->GetController(0) : nullptr)
            pad->Vibrate(0.2f, 50.f, 55.f);
        break;
    }
    case GroupWater:
        m_inWater = 1;
        break;
    default:
        break;
    }
}

// --- Files ----------------------------------------------------------------------------------------

void tePlayer::Save(teFileIO& file)
{
    teActor::Save(file);
    // Load reads in the same order, actor first and then inventory; change both together or saved
    // files no longer match.
    m_inventory.Save(file);
}

void tePlayer::Load(teFileIO& file)
{
    teActor::Load(file);
    m_inventory.Load(file);
}

// --- Registration ---------------------------------------------------------------------------------

void vxSetBreakableTest(bool (*isBreakable)(Entity* entity))
{
    // Null is allowed and makes the physics filter treat nothing as breakable.
    g_isBreakable = isBreakable;
}

namespace
{

// What the level objects ask of the player, its score, the HUD and the wall gun's beam.
int LinkPlayerForm(Entity* entity)
{
    const auto* player = dynamic_cast<tePlayer*>(entity);
    return player ? player->GetMorph() : -1;
}

void LinkMorphPlayer(Entity* entity, int form)
{
    auto* player = dynamic_cast<tePlayer*>(entity);
    if (!player)
        return;
    // A form outside 0 to 2 changes nothing.
    if (form == 0)
        player->MorphToLightSphere();
    else if (form == 1)
        player->MorphToTankBall();
    else if (form == 2)
        player->MorphToBlastOrb();
}

void LinkAddScore(int32_t points, int32_t multiplier)
{
    tePlayer::GetStats().AddScore(points, multiplier);
}

bool LinkAddBulletTime(float seconds)
{
    vxHUD* hud = vxGetHUD();
    if (!hud)
        return false;
    hud->AddBulletTime(seconds);
    return true;
}

void LinkFireWallBeam(Entity* gun)
{
    auto* beam = new teBeamProjectile_2();
    // A beam that could not be fired has no other owner yet, so it is deleted here.
    if (!beam->FireFrom(gun))
        delete beam;
}

} // namespace

void vxRegisterPlayerEntities()
{
    // Static because the physics world is given its address and uses it after this function has
    // returned.
    static PlayerPhysicsHooks hooks;
    teEntityRegistry::Get().Register("Player", &teCreateEntityOf<tePlayer>);
    vxRegisterProjectileEntities();
    vxInstallActionCalls();
    tePhysicsWorld::SetGameHooks(&hooks);
    // Goes through the setter, so the hooks object above can stay free of the breakable classes.
    vxSetBreakableTest(&vxIsBreakable);
    tePlayer::SetShockWaveMaker([](tePlayer* player) { vxMakeShockWave(player); });

    vxObjectLinks links;
    links.playerForm = &LinkPlayerForm;
    links.morphPlayer = &LinkMorphPlayer;
    links.addScore = &LinkAddScore;
    links.addBulletTime = &LinkAddBulletTime;
    links.fireWallBeam = &LinkFireWallBeam;
    // The local table may go out of scope, since its entries are copied into the table in use. All
    // five are filled, so no default remains.
    vxSetObjectLinks(links);
}
