/*
 * Launches short-lived falling rocks and turns some of them into explosions. Two constant tables
 * describe the kinds, and one Launch routine reads them to build the mesh, body, trail, light and
 * lifetime and to enter the rock into the physics world and the scene. Launch has to run before
 * Update has a body to work with; Update then points the trail against the motion. An asteroid
 * that drew a shallow depth is armed, and its first contact with level geometry replaces it with a
 * blast.
 */
#include "Vexil/Entities/FallingFire.h"

#include <cmath>

#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Physics/Shapes.h"
#include "Engine/Render/LightComponent.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/ParticleEmitterShapes.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Scene/LifeComponent.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Engine/Scene/Registries.h"
#include "Engine/Scene/World.h"
#include "Vexil/Entities/TriggerLinks.h"

namespace
{
constexpr int kRockGroup = 28;
constexpr int kLevelGroup = 31;
// Depths from -30 up to 0 arm a rock. That is 30 of the 500 units the draws cover, or about 6
// percent of the possible draw values.
constexpr float kArmedDepth = -30.f;
constexpr float kDepthPerUnit = 1.1641532e-07f; // 500 / 2^32
constexpr float kPlacePerUnit = 1.1641532e-06f; // 5000 / 2^32
constexpr float kLaunchHeight = 200.f;
constexpr float kDeepest = -500.f;    // excluded: depths lie in (-500, 0]
constexpr float kLeftEdge = -2500.f;  // places lie in [-2500, 2500)
constexpr float kRightEdge = 2500.f;  // excluded
const char* const kFlare = "Resources\\Textures\\flare.tga";
const char* const kParticleEffect = "Resources\\Shaders\\Effects\\GeneralParticle.fx";

// The force points left and slightly down. Random depth is on, so this kind can be armed.
const vxRockKind kAsteroid{D3DXVECTOR2(-1000000.f, -10000.f),
                           true,
                           0.f,
                           D3DXVECTOR3(1.f, 0.5f, 0.f),
                           1.f,
                           12.f,
                           15.f,
                           0.f,
                           12.f,
                           D3DXCOLOR(1.f, 0.f, 0.f, 1.f),
                           D3DXCOLOR(1.f, 52.f / 255.f, 0.f, 1.f),
                           D3DXCOLOR(1.f, 161.f / 255.f, 0.f, 1.f),
                           D3DXCOLOR(0.f, 1.f, 0.f, 1.f),
                           D3DXCOLOR(1.f, 1.f, 0.f, 0.f),
                           D3DXCOLOR(1.f, 0.f, 0.f, 0.f)};

// The sideways push is sixty times the asteroid's, with the same downward part. Random depth is
// off, so Launch never arms this kind.
const vxRockKind kStar{D3DXVECTOR2(-60000000.f, -10000.f),
                       false,
                       -350.f,
                       D3DXVECTOR3(0.1f, 0.1f, 0.6f),
                       0.5f,
                       4.f,
                       5.f,
                       0.f,
                       4.f,
                       D3DXCOLOR(1.f, 1.f, 1.f, 1.f),
                       D3DXCOLOR(0.f, 0.f, 1.f, 1.f),
                       D3DXCOLOR(0.f, 0.f, 1.f, 1.f),
                       D3DXCOLOR(0.f, 1.f, 1.f, 1.f),
                       D3DXCOLOR(1.f, 1.f, 1.f, 0.f),
                       D3DXCOLOR(1.f, 1.f, 1.f, 0.f)};

/// The settings both trail emitters and both explosion emitters share.
void CommonEmitter(ParticleEmitter& emitter, const D3DXVECTOR3& at)
{
    emitter.SetTextureA(kFlare);
    emitter.SetEffectA(kParticleEffect);
    emitter.SetTechnique("Blend");
    emitter.GpuBuffer = 1;
    emitter.SetEmissionDuration(0.f);
    emitter.MaxNumber = 200;
    emitter.LocalMode = false;
    emitter.SetPosition(at);
}

/// A plain particle system with two sphere emitters, or nothing at all.
bool MakeSystem(ParticleSystem*& system, ParticleEmitter*& first, ParticleEmitter*& second)
{
    Entity* a = teCreateEntity("SphereEmitter");
    Entity* b = teCreateEntity("SphereEmitter");
    Entity* s = teCreateEntity("ParticleSystem");
    // The cast gives null both for a failed creation and for an object of another class, so one
    // test covers both cases.
    first = dynamic_cast<ParticleEmitter*>(a);
    second = dynamic_cast<ParticleEmitter*>(b);
    system = dynamic_cast<ParticleSystem*>(s);
    if (first && second && system)
        return true;
    // It is all or nothing: whichever objects were made are deleted here, and deleting a null
    // pointer does nothing.
    delete a;
    delete b;
    delete s;
    return false;
}

/// The depth of a draw in (-500, 0]. The float product of the top draws (2^32 - 128 and up)
/// rounds to 500, so it is kept just inside.
float DepthOf(uint32_t draw)
{
    // Draw 0 gives depth 0 and draw 2^31 gives -250. The bound is the float next to -500 on the
    // side of zero.
    return std::fmax(-static_cast<float>(draw) * kDepthPerUnit, std::nextafter(kDeepest, 0.f));
}

/// The place x of a draw in [-2500, 2500), the top draws kept just inside as for the depth.
float PlaceOf(uint32_t draw)
{
    // Draw 0 gives -2500, the left edge, and draw 2^31 lands in the middle at 0.
    return std::fmin(static_cast<float>(draw) * kPlacePerUnit + kLeftEdge, std::nextafter(kRightEdge, 0.f));
}

void AddLight(Entity& owner, const D3DXVECTOR3& colour, float radius, float intensity)
{
    auto* light = static_cast<teLightComponent*>(teCreateComponent(CT_LIGHT, &owner));
    if (!light)
        return;
    if (tePointLight* point = light->GetLight())
    {
        point->SetColor(colour.x, colour.y, colour.z);
        point->SetRadius(radius);
        point->SetIntensity(intensity);
    }
    // A nonzero result means the owner did not take the component, so it is still ours to delete.
    if (owner.AddComponent(light) != 0)
        delete light;
}
} // namespace

// --- The shared rock ----------------------------------------------------------------------------

vxFallingRock::~vxFallingRock() = default;

void vxFallingRock::Launch()
{
    teWorld* world = teWorld::GetActive();
    // An existing body marks a rock already launched, so a second call changes nothing. Both tests
    // come before anything is created.
    if (!world || m_body)
        return;
    tePhysicsWorld* physics = world->CreatePhysicsWorld();

    // 1. The mesh.
    Entity* made = teCreateEntity("Mesh");
    // A missing mesh does not stop the launch; step 7 tests m_mesh before using it as the model.
    if (auto* mesh = dynamic_cast<teMesh*>(made))
    {
        mesh->LoadMesh(m_meshDirectory.c_str(), m_meshFile.c_str());
        mesh->SetScale(1.f, 1.f, 1.f);
        m_mesh = mesh;
    }
    else
        delete made;

    // 2. The body.
    auto* component = static_cast<tePhysicsComponent*>(teCreateComponent(CT_PHYSICS, this));
    auto* shape = static_cast<teShapePolygon*>(teCreateShape(1));
    if (!component || !shape)
    {
        // Nothing has been attached yet, so each piece is deleted by hand. The body is still null
        // and the rock is in no world, so Launch can be tried again.
        delete component;
        delete shape;
        delete m_mesh;
        m_mesh = nullptr;
        return;
    }
    m_body = physics->CreateBody();
    component->SetBody(m_body, physics);
    AddComponent(component);
    shape->SetAsRegular(16, 2.2f);
    m_body->SetDensity(50.f);

    // 3. The push.
    m_body->ApplyForceAtPoint(m_kind.force, m_body->GetPosition());

    // 4. Depth and arming.
    float z = m_kind.fixedDepth;
    if (m_kind.randomDepth)
    {
        // This draw comes before the one for the place. A kind with random depth takes two numbers
        // from the shared source and the other takes one, so changing the order changes every
        // launch that follows.
        z = DepthOf(vxTriggerRandom());
        if (z >= kArmedDepth)
        {
            m_armed = 1;
            // Group 31 is the top bit of a 32-bit mask, so the shifted constant must be unsigned.
            // The bit is added to the flags, leaving the others as they were.
            m_body->CollisionFlags |= 1u << kLevelGroup;
        }
    }

    // 5. The place.
    const float x = PlaceOf(vxTriggerRandom());
    // SetPosition takes only x and y; the depth goes into the position copy on the next line.
    m_body->SetPosition(D3DXVECTOR2(x, kLaunchHeight));
    m_body->position = D3DXVECTOR3(x, kLaunchHeight, z);
    m_body->state[TE_STATE_ANGLE] = 0.f;
    m_body->restitution = 0.f;
    m_body->friction = 0.65f;
    m_body->SetShape(shape);
    m_body->CollisionID = kRockGroup;

    // 6. The trail.
    ParticleSystem* trail = nullptr;
    if (MakeSystem(trail, m_trail1, m_trail2))
    {
        // Read after the place has been chosen, so both emitters start at the rock's launch point.
        const D3DXVECTOR3 at = m_body->position;
        ParticleEmitter* emitters[2] = {m_trail1, m_trail2};
        for (int i = 0; i < 2; ++i)
        {
            ParticleEmitter& e = *emitters[i];
            CommonEmitter(e, at);
            e.Rate = 160.f;
            e.SetDirection(0.f, 0.f, 0.f);
            e.SetSpeed(10.f, 40.f);
            if (i == 0)
            {
                e.SetDuration(0.7f, 0.7f);
                e.SetAngle(0.2f, 0.2f, 0.2f);
                e.SetAcceleration(20.f, 0.f, 0.f);
                e.SetSize(m_kind.size1Birth, m_kind.size1Death);
                e.SetColors(m_kind.start1, m_kind.start1, m_kind.endMin1, m_kind.endMax1);
            }
            else
            {
                e.SetDuration(0.71f, 0.71f);
                e.SetAngle(0.4f, 0.4f, 0.f);
                e.SetAcceleration(20.f, 0.f, 10.f);
                e.SetSize(m_kind.size2Birth, m_kind.size2Death);
                e.SetColors(m_kind.start2, m_kind.start2, m_kind.endMin2, m_kind.endMax2);
            }
            e.Build();
            e.StartEmitting();
            trail->AddEmitter(&e);
        }
        AddParticleSystem(trail);
    }
    else
        m_trail1 = m_trail2 = nullptr;

    // 7. The mesh as the rock's model.
    if (m_mesh)
    {
        m_mesh->SetPosition(0.f, 60.f, 0.f);
        AddModel(m_mesh);
    }

    // 8. Into the worlds.
    physics->AddBody(m_body);
    // The rock enters the scene only after its body is in the physics world, and its trail follows
    // as an entity of its own.
    world->AddEntity(this, ET_GENERAL);
    if (trail)
        world->AddEntity(trail, ET_PARTICLESYSTEM);

    // 9. It never turns.
    m_body->inertia = 0.f;
    // Zero inverse inertia keeps contacts from spinning the rock. It is set after the density and
    // shape, so an inertia derived from them does not replace the zeros.
    m_body->invInertia = 0.f;

    // 10, 11. The light and the life.
    AddLight(*this, m_kind.lightColour, 100.f, 10.f);
    if (m_kind.scale != 1.f)
        SetScale(m_kind.scale, m_kind.scale, m_kind.scale);
    // Bounds the stay of rocks that never explode, which includes every unarmed one.
    SetLifetime(8.f);
}

void vxFallingRock::SetLifetime(float seconds)
{
    // The component is created on the first call and reused later, so further calls only set a new
    // time.
    if (!m_life)
    {
        m_life = static_cast<teLifeComponent*>(teCreateComponent(CT_LIFE, this));
        if (!m_life)
            return;
        if (AddComponent(m_life) != 0)
        {
            // The refused component is deleted and the pointer cleared, so a later call starts
            // over instead of using a dead object.
            delete m_life;
            m_life = nullptr;
            return;
        }
    }
    m_life->SetLifetime(seconds, 0.f, LCAO_LESSTHAN);
}

void vxFallingRock::Update(float dt)
{
    teProjectile::Update(dt);
    if (!m_body)
        return;
    // Momentum times inverse mass is the velocity. A momentum of (-30, -40) with inverse mass 0.1
    // gives (-3, -4), which normalizes to (-0.6, -0.8), so the trail is sent toward (0.6, 0.8),
    // back along the path.
    D3DXVECTOR2 v(m_body->state[TE_STATE_PX] * m_body->invMass, m_body->state[TE_STATE_PY] * m_body->invMass);
    D3DXVECTOR2 direction;
    D3DXVec2Normalize(&direction, &v);
    // The emitters are null when the trail could not be built; the rock then falls without one.
    if (m_trail1)
        m_trail1->SetDirection(-direction.x, -direction.y, 0.f);
    if (m_trail2)
        m_trail2->SetDirection(-direction.x, -direction.y, 0.f);
}

void vxFallingRock::Render()
{
    Entity::Render();
}

// --- The two kinds ------------------------------------------------------------------------------

AsteroidFire::AsteroidFire() : vxFallingRock(kAsteroid) {}

SparkingStar::SparkingStar() : vxFallingRock(kStar) {}

void AsteroidFire::OnCollision(const teCollisionInfo& info)
{
    // An unarmed rock ignores the level, and m_exploded keeps several contacts of the same rock
    // from making several blasts.
    if (info.otherCollisionID != kLevelGroup || !m_armed || m_exploded)
        return;
    m_exploded = 1;
    teWorld* world = teWorld::GetActive();
    if (!world)
        return;
    // The body's copy is preferred because it carries the depth chosen at launch as well as the
    // current x and y.
    const D3DXVECTOR3 at = m_body ? m_body->position : m_position;

    ParticleSystem* blast = nullptr;
    ParticleEmitter* first = nullptr;
    ParticleEmitter* second = nullptr;
    if (MakeSystem(blast, first, second))
    {
        ParticleEmitter* emitters[2] = {first, second};
        for (int i = 0; i < 2; ++i)
        {
            ParticleEmitter& e = *emitters[i];
            // The blast uses the trail's shared settings but a far higher rate, 1000 against 160.
            CommonEmitter(e, at);
            e.Rate = 1000.f;
            e.SetDuration(0.7f, 0.7f);
            e.SetParticlesLeft(100);
            e.SetDirection(0.5f, 0.68f, 0.f);
            e.SetSpeed(50.f, 30.f);
            e.SetAcceleration(20.f, 0.f, 0.f);
            if (i == 0)
            {
                e.SetColors(D3DXCOLOR(1, 0, 0, 1), D3DXCOLOR(1, 0, 0, 1), D3DXCOLOR(1, 1, 0, 1), D3DXCOLOR(1, 1, 0, 1));
                e.SetAngle(1.f, 0.5f, 0.5f);
                e.SetSize(10.f, 0.f);
            }
            else
            {
                e.SetColors(D3DXCOLOR(1, 1, 0, 0), D3DXCOLOR(1, 1, 0, 0), D3DXCOLOR(1, 0, 0, 0), D3DXCOLOR(1, 1, 0, 0));
                e.SetAngle(0.5f, 0.5f, 0.5f);
                e.SetSize(20.f, 0.f);
            }
            e.Build();
            e.StartEmitting();
            blast->AddEmitter(&e);
        }
        blast->SetPosition(at);
        // The light belongs to the blast and not to the rock, which is removed below, so it can
        // last as long as the explosion.
        AddLight(*blast, D3DXVECTOR3(1.f, 0.6f, 0.f), 20.f, 10.f);
        // This leaves 0.1 beyond the 0.7 duration given to both emitters. If that duration grows,
        // this value has to grow with it.
        blast->SetLifetime(0.8f);
        world->AddEntity(blast, ET_PARTICLESYSTEM);
    }
    // Stands outside the test above, so the rock goes even when no blast could be made. Keep it
    // last: no member should be used once the world has been told to drop the rock.
    world->RemoveEntity(static_cast<int>(GetId()));
}
