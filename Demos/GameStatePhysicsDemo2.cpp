/*
 * Builds a bridge of jointed planks between two fixed blocks, loads a player, and turns key
 * presses into crates, bricks, particle effects and shots. New bodies take one path: an entity is
 * created, a body is attached, and the world receives the entity. The player, plank and block
 * pointers are borrowed from that world, so Unload clears them before it goes. Facing and shot
 * density live outside the state: HandleInput changes them and Shoot reads them.
 */
#include "Demos/GameStatePhysicsDemo2.h"

#include <cmath>
#include <string>

#include "Demos/DemoCommon.h"
#include "Engine/Core/FileIO.h"
#include "Engine/Core/InputCodes.h"
#include "Engine/Core/InputManager.h"
#include "Engine/Core/ProcessServices.h"
#include "Engine/Core/XboxController.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Physics/Joint.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Physics/Shapes.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/ParticleEmitterShapes.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Render/Primitives.h"
#include "Engine/Scene/EntityFile.h"
#include "Engine/Scene/LifeComponent.h"
#include "Engine/Scene/Registries.h"
#include "Engine/Scene/World.h"
#include "Vexil/Entities/Action.h"
#include "Vexil/Entities/ObjectKit.h"

namespace
{
constexpr float kPi = 3.1415927f;
constexpr float kTwoTo32 = 4294967296.f;
const char* const kSaveFile = "playertest.xml";
const wchar_t* const kCrateDirectory = L"Resources\\Meshes\\Crate\\";

// Kept for the whole run of the program.
bool g_facingRight = true;
float g_shotDensity = 0.01f;

teWorld* ActiveWorld()
{
    GameCore* core = teGetGameCore();
    return core ? core->GetActiveWorld() : nullptr;
}

// Maps a random number to a size from 1 to 2: 0 gives 1 and 2147483648 gives 1.5. The largest
// inputs round up to 2^32 as floats, so 2 itself can occur.
float UnitPlusOne(uint32_t n)
{
    return 1.f + static_cast<float>(n) / kTwoTo32;
}

// The position is held twice, in the simulation state and as a vector, and both are written so
// that they agree. A null body is ignored.
void PlaceBody(teRigidBody* body, float x, float y)
{
    if (!body)
        return;
    body->state[TE_STATE_X] = x;
    body->state[TE_STATE_Y] = y;
    body->position = D3DXVECTOR3(x, y, 0.f);
}

/// A crate mesh entity with a box body, added to the world; the body, or null.
teRigidBody* AddCrateBody(const D3DXVECTOR3& scale, const D3DXVECTOR2& half, const vxBodySpec& spec, bool isStatic)
{
    teWorld* world = ActiveWorld();
    auto* mesh = dynamic_cast<teMesh*>(teCreateEntity("Mesh"));
    if (!world || !mesh)
    {
        // With no world to own it the mesh would be lost; deleting null is harmless.
        delete mesh;
        return nullptr;
    }
    mesh->LoadMesh(kCrateDirectory, L"crate.x");
    mesh->SetScale(scale);
    // The body is flat, so only half the width and half the height are needed. Callers pass half
    // of the mesh scale, such as 5 for a scale of 10.
    teRigidBody* body = vxAddBody(mesh, vxBoxShape(half.x, half.y), spec);
    if (body && isStatic)
        body->isStatic = true;
    world->AddEntity(mesh, ET_GENERAL);
    return body;
}

// Configures what both weapons share; sign is 1 or -1 and turns the direction along x. The count
// serves both as the cap and as the number left to emit. The caller owns the result, must test it
// for null, and still has to place, build and start it.
ParticleEmitter* ShotEmitter(const wchar_t* effect, const D3DXCOLOR colours[4], float rate, float life, int count,
                             float speed, float accelerationX, float sizeBirth, float sizeDeath, float sign)
{
    auto* emitter = dynamic_cast<ParticleEmitter*>(teCreateEntity("SphereEmitter"));
    if (!emitter)
        return nullptr;
    emitter->SetTexture(L"flare.tga");
    emitter->GpuBuffer = 1;
    emitter->SetEffect(effect);
    emitter->SetTechnique("Blend");
    emitter->SetColors(colours[0], colours[1], colours[2], colours[3]);
    emitter->Rate = rate;
    emitter->SetDuration(life, life);
    emitter->SetEmissionDuration(0.f);
    emitter->MaxNumber = count;
    emitter->SetParticlesLeft(count);
    emitter->SetDirection(sign, 0.f, 0.f);
    emitter->SetSpeed(speed, speed);
    emitter->SetAngle(0.f, 0.f, 0.f);
    emitter->SetAcceleration(accelerationX, 0.f, 0.f);
    emitter->SetSize(sizeBirth, sizeDeath);
    emitter->LocalMode = true;
    return emitter;
}
} // namespace

bool GameStatePhysicsDemo2::FacingRight()
{
    return g_facingRight;
}

float GameStatePhysicsDemo2::ShotDensity()
{
    return g_shotDensity;
}

// A butterfly curve in polar form, where 0.083333336 is 1/12. The angle is measured from the y
// axis, since x uses the sine. At t = 0 the radius is e - 2 - 0 = 0.718, giving the point (0,
// 0.718).
D3DXVECTOR3 PhysicsDemoCurve(float t)
{
    const float c = std::cos(t);
    const float r = std::exp(c) - 2.f * std::cos(4.f * t) - std::pow(t * 0.083333336f, 5.f);
    return D3DXVECTOR3(r * std::sin(t), r * c, 0.f);
}

// Adds a regular polygon with a matching body. Fewer than three sides or no active world gives
// null, and too many sides are cut to the shape's limit before the mesh is made, so that the drawn
// and the simulated outline have the same number of corners.
teRigidBody* PhysicsDemoAddBrick(int sides, float size, float angle, const D3DXVECTOR3& position)
{
    teWorld* world = ActiveWorld();
    if (!world || sides < 3)
        return nullptr;
    if (sides > teShapePolygon::MaxVertices)
        sides = teShapePolygon::MaxVertices;
    auto* brick = new tePolygon(static_cast<unsigned>(sides));
    brick->SetTexture(L"Resources\\Textures\\bricks.jpg");
    brick->SetScale(size, size, size);
    auto* shape = new teShapePolygon();
    // The corners lie on a circle of this radius. Four sides of size 2 give (1, 0), (0, 1), (-1,
    // 0) and (0, -1), a square standing on its corner.
    const float c = size / 2.f;
    for (int i = 0; i < sides; ++i)
    {
        const float a = static_cast<float>(i) * 2.f * kPi / static_cast<float>(sides);
        shape->vertices[i] = D3DXVECTOR2(c * std::cos(a), c * std::sin(a));
        // The size is already in the vertices, so the scaled copy is identical.
        shape->scaledVertices[i] = shape->vertices[i];
    }
    shape->count = sides;
    vxBodySpec spec;
    spec.density = 20.f;
    spec.position = position;
    spec.mask = 1u << 30;
    spec.angle = angle;
    spec.restitution = 0.35f;
    spec.group = 30;
    spec.friction = 0.65f;
    teRigidBody* body = vxAddBody(brick, shape, spec);
    world->AddEntity(brick, ET_GENERAL);
    return body;
}

void GameStatePhysicsDemo2::Load()
{
    tePhysicsWorld* physics = teDemoPushWorld(true);
    teWorld* world = ActiveWorld();
    if (Entity* spawner = teCreateEntity("Spawner"))
        if (world)
            world->AddEntity(spawner, ET_GENERAL);
    m_ownCamera = teDemoCommonCamera();
    if (m_ownCamera)
        m_ownCamera->SetPosition(0.f, 0.f, 30.f);
    m_player = teLoadEntityFile("Resources\\Entities\\Player.xml");
    // A failed load leaves null, which the methods using the player test for.
    if (m_player)
    {
        PlaceBody(vxBodyOf(m_player), -8.f, 1.f);
        if (world)
            world->AddEntity(m_player, ET_GENERAL);
    }
    if (physics)
    {
        physics->gravity = D3DXVECTOR2(0.f, -10.f);
        physics->drag = 0.015f;
    }
    // Fixed blocks centred at x = -10 and x = 10. With half sizes of 5 their inner faces lie at -5
    // and 5 and their tops at y = 0.
    for (int j = 0; j < 2; ++j)
    {
        vxBodySpec spec;
        spec.position = D3DXVECTOR3(20.f * j - 10.f, -5.f, 0.f);
        spec.group = 31;
        spec.restitution = 0.5f;
        spec.friction = 0.5f;
        m_blocks[j] = AddCrateBody(D3DXVECTOR3(10.f, 10.f, 10.f), D3DXVECTOR2(5.f, 5.f), spec, true);
    }
    for (int i = 0; i < kPlanks; ++i)
    {
        vxBodySpec spec;
        // The first plank is centred at -4.3 and ends at -4.8, just short of the left block's
        // face. A pitch of 1.23 leaves gaps of 0.23 between planks one unit wide, and y = -0.5
        // puts their tops level with the blocks. Changing the pitch or the plank count also moves
        // the far end.
        spec.position = D3DXVECTOR3(1.23f * i - 4.3f, -0.5f, 0.f);
        spec.density = 20.f;
        spec.restitution = 0.2f;
        spec.friction = 0.5f;
        spec.group = 31;
        m_planks[i] = AddCrateBody(D3DXVECTOR3(1.f, 1.f, 1.f), D3DXVECTOR2(0.5f, 0.5f), spec, false);
    }
    if (!physics)
        return;
    // Skips a pair with a missing body, so one failed plank leaves a gap in the bridge and not a
    // crash.
    auto join = [physics](teRigidBody* a, teRigidBody* b, const D3DXVECTOR2& anchor) {
        if (!a || !b)
            return;
        if (teJoint* joint = physics->CreateJoint(a, b, anchor))
        {
            joint->softness = 0.01f;
            joint->biasFactor = 0.3f;
        }
    };
    // The end joints sit on the blocks' inner faces at the planks' centre height.
    join(m_planks[0], m_blocks[0], D3DXVECTOR2(-5.f, -0.5f));
    // Each joint lies midway between neighbours: planks at -4.3 and -3.07 are joined at -3.685.
    // The loop stops one short because a plank is paired with the next.
    for (int i = 0; i + 1 < kPlanks; ++i)
        if (m_planks[i] && m_planks[i + 1])
            join(m_planks[i], m_planks[i + 1],
                 D3DXVECTOR2((m_planks[i]->state[TE_STATE_X] + m_planks[i + 1]->state[TE_STATE_X]) / 2.f,
                             (m_planks[i]->state[TE_STATE_Y] + m_planks[i + 1]->state[TE_STATE_Y]) / 2.f));
    join(m_planks[kPlanks - 1], m_blocks[1], D3DXVECTOR2(5.f, -0.5f));
}

// The pointers are only forgotten, not deleted, because the entities and bodies go with the world.
void GameStatePhysicsDemo2::Unload()
{
    m_player = nullptr;
    for (teRigidBody*& plank : m_planks)
        plank = nullptr;
    m_blocks[0] = m_blocks[1] = nullptr;
    StateUnloadWorld();
}

void GameStatePhysicsDemo2::AddCrate()
{
    // Drawn in separate statements because C++ does not fix the order in which function arguments
    // are evaluated. Moving the calls into the argument lists could give different crates for the
    // same random sequence.
    const uint32_t a = vxNextRandom();
    const uint32_t b = vxNextRandom();
    const uint32_t c = vxNextRandom();
    const float a1 = UnitPlusOne(a), b1 = UnitPlusOne(b), c1 = UnitPlusOne(c);
    vxBodySpec spec;
    spec.density = 20.f;
    spec.mask = 1u << 31;
    // Spreads crates over x from -5 to 5, the span between the blocks, and drops them from y = 10.
    spec.position = D3DXVECTOR3(-5.f + 10.f * static_cast<float>(vxNextRandom()) / kTwoTo32, 10.f, 0.f);
    spec.restitution = 0.2f;
    spec.group = 31;
    spec.friction = 0.6f;
    spec.angle = 2.f * kPi * static_cast<float>(vxNextRandom()) / kTwoTo32;
    // The third random size is only the drawn depth; the flat body has no use for it.
    AddCrateBody(D3DXVECTOR3(c1, b1, a1), D3DXVECTOR2(c1 / 2.f, b1 / 2.f), spec, false);
}

// An eighth of a turn sets each four-sided brick on a flat side. With corners at radius 1 the
// sides are 1.414 long, so centres 2 apart leave a gap of about 0.59, and the joint sits in its
// middle at (0, 5).
void GameStatePhysicsDemo2::AddBrickPair()
{
    teRigidBody* left = PhysicsDemoAddBrick(4, 2.f, 0.7853982f, D3DXVECTOR3(-1.f, 5.f, 0.f));
    teRigidBody* right = PhysicsDemoAddBrick(4, 2.f, 0.7853982f, D3DXVECTOR3(1.f, 5.f, 0.f));
    tePhysicsWorld* physics = teDemoPhysics();
    if (physics && left && right)
        if (teJoint* joint = physics->CreateJoint(left, right, D3DXVECTOR2(0.f, 5.f)))
            joint->biasFactor = 0.01f;
}

void GameStatePhysicsDemo2::AddButterfly()
{
    teWorld* world = ActiveWorld();
    if (!world)
        return;
    auto* emitter = new teParametricEmitter;
    emitter->SetDefaults();
    emitter->SetTexture(L"flare.tga");
    emitter->SetEffect(L"Resources\\Shaders\\Effects\\GeneralParticle.fx");
    emitter->SetTechnique("Blend");
    emitter->GpuBuffer = 1;
    emitter->SetColors(D3DXCOLOR(1, 0, 0, 1), D3DXCOLOR(0, 0, 0, 1), D3DXCOLOR(0, 0, 1, 1), D3DXCOLOR(0, 1, 0, 1));
    emitter->Curve = &PhysicsDemoCurve;
    emitter->SetPosition(0.f, 0.f, 0.f);
    // At this rate the limit of 1024 particles is reached after half a second, well within their
    // life of 4.
    emitter->Rate = 2048.f;
    emitter->SetDuration(4.f, 4.f);
    emitter->MaxNumber = 1024;
    emitter->SetParticlesLeft(1024);
    emitter->SetSpeed(1.f, 1.5f);
    emitter->TMin = 0.f;
    // Just under two pi, so the parameter covers one turn of the curve.
    emitter->TMax = 6.28f;
    emitter->SetSize(1.f, 1.2f);
    // Building comes after all settings and before emission starts; the shots use the same order.
    emitter->Build();
    emitter->StartEmitting();
    world->AddEntity(emitter, ET_PARTICLESYSTEM);
}

void GameStatePhysicsDemo2::Shoot(bool laser)
{
    teWorld* world = ActiveWorld();
    if (!world || !m_player)
        return;
    const float sign = g_facingRight ? 1.f : -1.f;
    auto* system = dynamic_cast<ParticleSystem*>(teCreateEntity("ParticleSystem"));
    Entity* projectile = teCreateEntity("Projectile");
    // Both objects are needed. If either is missing the other is deleted, since neither has an
    // owner yet.
    if (!system || !projectile)
    {
        delete system;
        delete projectile;
        return;
    }
    // A copy, so the emitters and the body start from the same point.
    const D3DXVECTOR3 from = *m_player->GetPosition();
    if (laser)
    {
        // The laser is two overlapping emitters with their own colours and effects. If one cannot
        // be made the other is still used.
        const D3DXCOLOR a[4] = {D3DXCOLOR(1, 0, 0, 1), D3DXCOLOR(1, 0, 0, 1), D3DXCOLOR(0, 1, 0, 0), D3DXCOLOR(0, 1, 0, 0)};
        const D3DXCOLOR b[4] = {D3DXCOLOR(1, 0, 0, 1), D3DXCOLOR(1, 1, 0, 1), D3DXCOLOR(0, 1, 0, 0), D3DXCOLOR(1, 0, 1, 0)};
        for (ParticleEmitter* emitter :
             {ShotEmitter(L"Resources\\Shaders\\Effects\\GeneralParticle.fx", a, 160.f, 0.7f, 100, 40.f, 20.f, 1.f, 3.f, sign),
              ShotEmitter(L"Resources\\Shaders\\Effects\\RotationalLaser.fx", b, 650.f, 0.71f, 100, 40.f, 20.f, 0.5f, 1.2f, sign)})
            if (emitter)
            {
                emitter->SetPosition(from);
                emitter->Build();
                emitter->StartEmitting();
                system->AddEmitter(emitter);
            }
    }
    else
    {
        const D3DXCOLOR s[4] = {D3DXCOLOR(0, 0, 1, 1), D3DXCOLOR(0, 0, 1, 1), D3DXCOLOR(1, 1, 1, 1), D3DXCOLOR(1, 1, 1, 1)};
        if (ParticleEmitter* emitter = ShotEmitter(L"Resources\\Shaders\\Effects\\SpiralParticles.fx", s, 128.f, 1.f, 84,
                                                   5.5f, 0.f, 1.f, 1.f, sign))
        {
            emitter->SetPosition(from);
            emitter->Build();
            emitter->StartEmitting();
            system->AddEmitter(emitter);
        }
    }
    vxBodySpec spec;
    spec.position = from;
    spec.mask = 1u << 31;
    spec.group = 15;
    spec.restitution = 0.f;
    spec.friction = 0.f;
    spec.density = laser ? g_shotDensity : 1.f;
    teRigidBody* body = vxAddBody(projectile, vxBoxShape(0.1f, 0.25f), spec);
    auto* life = static_cast<teLifeComponent*>(teCreateComponent(CT_LIFE, projectile));
    if (life)
    {
        life->SetLifetime(1.f, 0.f, 0);
        projectile->AddComponent(life);
    }
    // The laser's particles are attached to the player, those of the plain shot to the projectile.
    // In both cases the world receives the system as well.
    if (laser)
        m_player->AddParticleSystem(system);
    else
        projectile->AddParticleSystem(system);
    world->AddEntity(projectile, ET_GENERAL);
    world->AddEntity(system, ET_PARTICLESYSTEM);
    if (body)
    {
        // The state holds momentum, so the speed of 30 is multiplied by the mass. A denser shot
        // therefore flies equally fast but hits harder.
        body->state[TE_STATE_PX] = 30.f * sign * body->mass;
        body->state[TE_STATE_PY] = 0.f;
        body->asleep = false;
        // No gravity keeps the flight level, and zero inertia with zero inverse inertia keeps
        // collisions from spinning the shot.
        body->noGravity = true;
        body->inertia = 0.f;
        body->invInertia = 0.f;
    }
}

// File errors arrive as thrown strings and are dropped, so a failed save does not interrupt play.
void GameStatePhysicsDemo2::SavePlayer()
{
    if (!m_player)
        return;
    try
    {
        teFileIO file;
        file.Create(kSaveFile);
        m_player->Save(file);
        file.EndWrite();
    }
    catch (const char*)
    {
    }
}

bool GameStatePhysicsDemo2::LoadPlayer()
{
    // The loaded player joins the world (which owns it from then on) and takes the keys; the
    // previous one stays where it is.
    teWorld* world = ActiveWorld();
    // Declared outside the try block so that the handler can delete a half-read entity. The world
    // and m_player see it only after reading has succeeded; a failure leaves the current player in
    // control.
    Entity* loaded = nullptr;
    try
    {
        teFileIO file;
        file.Open(kSaveFile);
        loaded = teCreateEntity("Player");
        if (!loaded)
            return true;
        loaded->Load(file);
        file.Close();
    }
    catch (const char*)
    {
        delete loaded;
        return false;
    }
    if (world)
        world->AddEntity(loaded, ET_GENERAL);
    m_player = loaded;
    return true;
}

void GameStatePhysicsDemo2::HandleInput()
{
    // Left Shift held stops only the mouse look; the keys and the pad keep working.
    const bool look = !teDemoHeld(TEK_LSHIFT);
    if (teDemoPressed(TEK_K))
        teNoOp(); // the demo runs no state machine of its own
    if (teDemoPressed(TEK_ESCAPE))
        teDemoPop();
    if (teDemoHeld(TEK_J))
        SavePlayer();
    if (teDemoHeld(TEK_L) && !LoadPlayer())
        return;
    // Fetched after the load above, which may have replaced the player; an earlier fetch would
    // steer the previous one.
    teAction* action = teGetAction(m_player);
    if (action && teDemoHeld(TEK_LEFT))
        action->Move(true);
    if (action && teDemoHeld(TEK_RIGHT))
        action->Move(false);
    if (action && teDemoPressed(TEK_SPACE))
        action->Jump();
    if (look)
        teDemoMouseLook(m_ownCamera, teDemoDeadZone);
    const float dt = teDemoFrameTime();
    InputManager* input = teGetInputManager();
    teXboxController* pad = input ? input->GetController(0) : nullptr;
    // Covers both a missing and an unplugged pad, so the later tests can use the pointer once this
    // is true.
    const bool padOn = pad && pad->IsConnected();
    if (padOn && m_ownCamera)
    {
        // The stick gives only a direction: past the dead zone the camera moves at a fixed 8 units
        // per second, or 0.16 in a frame of 0.02 s.
        const D3DXVECTOR3 stick = *pad->GetLeftStick();
        if (stick.x < -teDemoDeadZone)
            m_ownCamera->StrafeLeft(8.f * dt);
        if (stick.x > teDemoDeadZone)
            m_ownCamera->StrafeRight(8.f * dt);
        if (stick.y > teDemoDeadZone)
            m_ownCamera->MoveForward(8.f * dt);
        if (stick.y < -teDemoDeadZone)
            m_ownCamera->MoveBackward(8.f * dt);
    }
    teDemoFlyKeys(m_ownCamera, 5.f);
    if (teDemoPressed(TEK_1))
        AddCrate();
    // J also saves the player while held, so one press does both.
    if (teDemoPressed(TEK_J))
        AddBrickPair();
    if (teDemoPressed(TEK_P))
        AddButterfly();
    // The facing is updated before the shots below, so turning and firing in one frame shoots the
    // new way.
    if (teDemoPressed(TEK_LEFT) || (padOn && pad->IsButtonPressed(TEX_DPAD_LEFT)))
        g_facingRight = false;
    if (teDemoPressed(TEK_RIGHT) || (padOn && pad->IsButtonPressed(TEX_DPAD_RIGHT)))
        g_facingRight = true;
    if (teDemoPressed(TEK_LALT) || (padOn && pad->IsButtonPressed(TEX_X)))
        Shoot(true);
    if (teDemoPressed(TEK_LCONTROL) || (padOn && pad->IsButtonPressed(TEX_Y)))
        Shoot(false);
    // Affects laser shots only: 0.01 becomes 5.01, then 10.01. The value is never lowered and
    // outlives the state.
    if (padOn && pad->IsButtonPressed(TEX_B))
        g_shotDensity += 5.f;
    // The system is made only when a world exists to take it.
    if (teDemoPressed(TEK_U))
        if (teWorld* world = ActiveWorld())
        {
            auto* system = new ParticleSystem;
            system->AddEmitter(new SphereEmitter);
            world->AddEntity(system, ET_PARTICLESYSTEM);
        }
}
