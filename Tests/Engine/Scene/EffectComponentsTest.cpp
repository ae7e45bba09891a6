/*
 * Covers components that drive something besides their owner: a camera trailing a physics body,
 * lights and a snow emitter living in the active world, and the building of such components
 * through the registry. Ownership differs by type, and reference counts are used to follow it. The
 * cameras attach themselves and hold a reference to their owner, snow attaches itself without one,
 * and lights do not attach, so the tests delete them. Deleting a light or snow component only
 * queues the removal of its world entity, which Collect completes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Engine/Core/ConsoleLog.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/ParticleEmitterShapes.h"
#include "Engine/Scene/CameraComponent.h"
#include "Engine/Render/LightComponent.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Engine/Scene/Registries.h"
#include "Engine/Render/SnowComponent.h"
#include "Engine/Scene/World.h"
#include "Tests/Engine/Scene/SceneProbes.h"

using probes::ProbeEntity;

namespace
{

// Absolute tolerance per axis. Floats near 30 lie about 2e-6 apart, so 1e-4 leaves room for the
// rounding of several steps.
void ExpectNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

class EffectComponentsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProbeEntity::Counter() = 0;
        teConsoleMirrorToStdout(false);
        m_world = std::make_unique<teWorld>();
        teWorld::SetActive(m_world.get());
    }
    void TearDown() override
    {
        m_world.reset();
        teWorld::SetActive(nullptr);
        EXPECT_EQ(ProbeEntity::Live(), 0);
        teConsoleMirrorToStdout(true);
    }
    /// Carries out the queued removals and deletes what nobody holds any more.
    void Collect()
    {
        // Update must come first: it takes the queued entities out of the world, and only then
        // does the collection find them unreferenced.
        m_world->Update(0.f);
        m_world->CollectGarbage();
    }

    std::unique_ptr<teWorld> m_world;
};

// --- Camera -------------------------------------------------------------------------------------

/// An owner with a body (unit mass, in no physics world) and a camera that follows it.
class CameraComponentTest : public EffectComponentsTest
{
protected:
    void SetUp() override
    {
        // The entity members are constructed before this call zeroes the counter and destroyed
        // after TearDown has checked it, so the live count leaves them out.
        EffectComponentsTest::SetUp();
        // With unit mass the momentum written by Place equals the velocity, so vx in the cases can
        // be read directly as speed.
        m_body.invMass = 1.f;
        m_physics = new tePhysicsComponent(&m_owner);
        m_physics->SetBody(&m_body, nullptr);
        // The physics component has to be added by hand, whereas the camera component below
        // attaches itself in its constructor.
        m_owner.AddComponent(m_physics);
        m_follow = new teCameraComponent(&m_owner);
        m_follow->SetCamera(&m_camera);
    }
    void TearDown() override
    {
        // Both components hold a reference to m_owner, which is a plain member, so they have to go
        // before the count is checked and before the world is destroyed.
        m_owner.DeleteComponents();
        EXPECT_EQ(m_owner.GetRefCount(), 0) << "both components gave their reference back";
        EffectComponentsTest::TearDown();
    }
    void Place(float x, float y, float z, float vx)
    {
        m_body.position = D3DXVECTOR3(x, y, z);
        m_body.state[TE_STATE_PX] = vx;
    }

    teRigidBody m_body;
    ProbeEntity m_owner;
    ProbeEntity m_camera;
    tePhysicsComponent* m_physics = nullptr;
    teCameraComponent* m_follow = nullptr;
};

TEST_F(CameraComponentTest, AttachesItselfAndHoldsItsOwner)
{
    // The component reports -1 and not CT_CAMERA, although the registry builds it under that id.
    EXPECT_EQ(m_follow->GetTypeId(), -1);
    EXPECT_EQ(m_follow->GetOwner(), &m_owner);
    EXPECT_EQ(m_owner.GetComponentCount(), 2);
    EXPECT_EQ(m_owner.GetRefCount(), 2) << "the physics and the camera component";
}

// The target is the body position plus (look-ahead, 5, 30), and one update covers 95 % of the way:
// from y 27 to a target of 7 it ends at 27 - 0.95 x 20 = 8. The yaw is set outright, not eased.
// The expected values fit -v (v x v + 1) x 2.5e-6 with the unclamped velocity: for v = 100 that is
// 100 x 10001 x 2.5e-6 = 2.50025, negated.
TEST_F(CameraComponentTest, ClosesMostOfTheDistanceToATargetAheadOfTheBody)
{
    struct Case
    {
        D3DXVECTOR3 body;
        float vx;
        D3DXVECTOR3 cameraBefore;
        D3DXVECTOR3 cameraAfter;
        float yaw;
    };
    const Case cases[] = {
        // At rest: the target is (10, 7, 30), where the camera already stands.
        {{10.f, 2.f, 0.f}, 0.f, {10.f, 7.f, 30.f}, {10.f, 7.f, 30.f}, 0.f},
        // vx 100: look-ahead clamped to 50, 50 x 0.07 = 3.5; target (13.5, 7, 30).
        {{10.f, 2.f, 0.f}, 100.f, {0.f, 0.f, 0.f}, {13.5f * 0.95f, 7.f * 0.95f, 28.5f}, -2.50025f},
        // vx -2: look-ahead -0.14; target (9.86, 7, 31); yaw 2 x 5 x 2.5e-6.
        {{10.f, 2.f, 1.f}, -2.f, {9.86f, 27.f, 31.f}, {9.86f, 8.f, 31.f}, 2.5e-5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.vx);
        Place(c.body.x, c.body.y, c.body.z, c.vx);
        // Put back for every case, because the result depends on where the camera stood before the
        // update.
        m_camera.SetPosition(c.cameraBefore);
        m_follow->Update(0.016f);
        ExpectNear(*m_camera.GetPosition(), c.cameraAfter);
        EXPECT_NEAR(m_camera.GetRotation()->y, c.yaw, 1e-5f);
        // What is remembered is the body's position, not the target; later updates measure the
        // dead zone from it.
        EXPECT_FLOAT_EQ(m_follow->GetLastX(), c.body.x);
        EXPECT_FLOAT_EQ(m_follow->GetLastY(), c.body.y);
        EXPECT_FLOAT_EQ(m_follow->GetLastZ(), c.body.z);
    }
}

// The dead zone works per axis. A move of 0.005 is ignored and the remembered value stays, so
// small moves in one direction are not lost but count once their sum is large enough; 0.02 passes.
TEST_F(CameraComponentTest, SmallBodyMovesKeepThePreviousTarget)
{
    Place(10.f, 2.f, 0.f, 0.f);
    m_camera.SetPosition(10.f, 7.f, 30.f);
    m_follow->Update(0.016f);

    Place(10.005f, 1.995f, 0.5f, 0.f); // inside the dead zone in x and y; z has none
    m_follow->Update(0.016f);
    EXPECT_FLOAT_EQ(m_follow->GetLastX(), 10.f);
    EXPECT_FLOAT_EQ(m_follow->GetLastY(), 2.f);
    EXPECT_FLOAT_EQ(m_follow->GetLastZ(), 0.5f);
    // z follows at once: the target is 0.5 + 30 = 30.5, and 30 + 0.95 x 0.5 = 30.475.
    ExpectNear(*m_camera.GetPosition(), D3DXVECTOR3(10.f, 7.f, 30.475f));

    Place(10.02f, 2.f, 0.5f, 0.f); // beyond it
    m_follow->Update(0.016f);
    EXPECT_FLOAT_EQ(m_follow->GetLastX(), 10.02f);
}

TEST_F(CameraComponentTest, DoesNothingWithoutCameraOrPhysics)
{
    Place(10.f, 2.f, 0.f, 3.f);
    m_camera.SetPosition(1.f, 1.f, 1.f);
    m_follow->SetCamera(nullptr);
    m_follow->Update(0.016f);
    // Without a camera the body position is not recorded either, so the initial 0 remains although
    // the body is at x = 10.
    EXPECT_FLOAT_EQ(m_follow->GetLastX(), 0.f);

    m_follow->SetCamera(&m_camera);
    // Leaves m_physics dangling, so it must not be used from here on. The camera component stays
    // attached and has to cope with the missing physics component.
    m_owner.DeleteComponentsOfType(CT_PHYSICS);
    m_follow->Update(0.016f);
    EXPECT_EQ(*m_camera.GetPosition(), D3DXVECTOR3(1.f, 1.f, 1.f));
    EXPECT_FLOAT_EQ(m_camera.GetRotation()->y, 0.f);
}

TEST_F(EffectComponentsTest, KolmCameraOnlyHoldsItsOwner)
{
    ProbeEntity owner;
    owner.SetPosition(1.f, 2.f, 3.f);
    auto* kolm = new teKolmCameraComponent(&owner);
    EXPECT_EQ(owner.GetComponentCount(), 1);
    EXPECT_EQ(owner.GetRefCount(), 1);
    // Even a full second leaves the owner where it is.
    kolm->Update(1.f);
    EXPECT_EQ(*owner.GetPosition(), D3DXVECTOR3(1.f, 2.f, 3.f));
    owner.DeleteComponents();
    EXPECT_EQ(owner.GetRefCount(), 0);
}

// --- Lights -------------------------------------------------------------------------------------

TEST_F(EffectComponentsTest, LightIsAWhiteWorldLightThatFollowsItsOwner)
{
    ProbeEntity owner;
    auto* component = new teLightComponent(&owner);
    EXPECT_EQ(component->GetTypeId(), CT_LIGHT);
    EXPECT_EQ(owner.GetComponentCount(), 0) << "does not attach itself";
    tePointLight* light = component->GetLight();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(m_world->GetCategorySize(ET_LIGHT), 1u);
    EXPECT_EQ(light->GetRefCount(), 1) << "only the world holds the light";
    EXPECT_FLOAT_EQ(light->GetIntensity(), 1.f);
    EXPECT_FLOAT_EQ(light->GetRadius(), 1.f);
    EXPECT_EQ(light->GetColor(), D3DXVECTOR3(1.f, 1.f, 1.f));

    owner.SetPosition(1.f, 2.f, 3.f);
    component->SetOffset(0.5f, -1.f, 2.f);
    component->Update(0.1f);
    // Owner plus offset on each axis: 1 + 0.5, 2 - 1 and 3 + 2.
    EXPECT_EQ(*light->GetPosition(), D3DXVECTOR3(1.5f, 1.f, 5.f));

    // Going away queues the light's removal; the world deletes it at its next collection.
    const int id = static_cast<int>(light->GetId());
    // The id was copied beforehand because the light itself may not be touched once the world has
    // collected it.
    delete component;
    EXPECT_EQ(m_world->GetCategorySize(ET_LIGHT), 1u) << "still drawn this frame";
    Collect();
    EXPECT_EQ(m_world->GetCategorySize(ET_LIGHT), 0u);
    EXPECT_EQ(m_world->FindEntity(id), nullptr);
}

// The angle builds up over the updates: the third case gives -1 x 1.5 + 1 = -0.5. x takes the
// cosine and z the sine, while y stays at the owner's height plus the offset.
TEST_F(EffectComponentsTest, RotatingLightCirclesInTheHorizontalPlane)
{
    struct Case
    {
        float radius, speed, phase;
        D3DXVECTOR3 offset;
        std::vector<float> steps;
        float angle; ///< expected speed x elapsed + phase
    };
    const Case cases[] = {
        {2.f, 1.f, 0.f, {0.f, 0.f, 0.f}, {0.25f, 0.25f}, 0.5f},
        {1.5f, 2.f, 0.3f, {1.f, -2.f, 0.5f}, {0.1f}, 0.5f},
        {3.f, -1.f, 1.f, {0.f, 4.f, 0.f}, {0.5f, 0.5f, 0.5f}, -0.5f},
    };
    const D3DXVECTOR3 owner(1.f, 2.f, 3.f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.angle);
        ProbeEntity holder;
        holder.SetPosition(owner);
        auto* component = new teRotatingLightComponent(&holder);
        EXPECT_EQ(component->GetTypeId(), CT_ROTATINGLIGHT);
        component->SetRadius(c.radius);
        component->SetSpeed(c.speed);
        component->SetPhase(c.phase);
        component->SetOffset(c.offset.x, c.offset.y, c.offset.z);
        for (float dt : c.steps)
            component->Update(dt);
        ExpectNear(*component->GetLight()->GetPosition(),
                   D3DXVECTOR3(owner.x + c.offset.x + std::cos(c.angle) * c.radius, owner.y + c.offset.y,
                               owner.z + c.offset.z + std::sin(c.angle) * c.radius));
        delete component; // asks for the removal twice; the world keeps one request
        Collect();
        EXPECT_EQ(m_world->GetCategorySize(ET_LIGHT), 0u);
    }
}

// The distance is measured from the owner and not from the light, which hangs 10 above it;
// otherwise an entity at the owner's own place would be 10 away and outside the radius of 3. The
// limit is inclusive, and the last case is sqrt(4 + 4 + 2.25) = 3.2 away.
TEST_F(EffectComponentsTest, HighLightShowsWhileTheWatchedEntityIsNear)
{
    ProbeEntity owner;
    ProbeEntity watched;
    owner.SetPosition(1.f, 2.f, 3.f);
    auto* component = new teHighLightComponent(&owner);
    EXPECT_EQ(component->GetTypeId(), CT_LIGHT);
    EXPECT_EQ(owner.GetComponentCount(), 0);
    tePointLight* light = component->GetLight();
    ASSERT_NE(light, nullptr);
    component->SetRadius(3.f);

    // Without a watched entity only the position changes.
    light->Hide();
    component->Update(0.1f);
    EXPECT_EQ(*light->GetPosition(), D3DXVECTOR3(1.f, 12.f, 3.f));
    EXPECT_FALSE(light->IsShown());

    component->SetWatchedEntity(&watched);
    struct Case
    {
        D3DXVECTOR3 at;
        bool shown;
    };
    const Case cases[] = {
        {{4.f, 2.f, 3.f}, true},     // exactly 3 away
        {{4.01f, 2.f, 3.f}, false},  // 3.01
        {{1.f, 2.f, 3.f}, true},     // same place
        {{3.f, 4.f, 4.f}, true},     // 2, 2, 1: exactly 3 in three dimensions
        {{3.f, 4.f, 4.5f}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.at.x);
        watched.SetPosition(c.at);
        component->Update(0.1f);
        EXPECT_EQ(light->IsShown(), c.shown);
    }
    delete component;
    Collect();
    EXPECT_EQ(m_world->GetCategorySize(ET_LIGHT), 0u);
}

// Uses no fixture, since that would make a world active. The constructor gets no light here, and
// Update and the destructor must both accept the null pointer.
TEST(LightComponentNoWorldTest, WithoutAnActiveWorldThereIsNoLight)
{
    teConsoleMirrorToStdout(false);
    teWorld::SetActive(nullptr);
    ProbeEntity owner;
    auto* component = new teLightComponent(&owner);
    EXPECT_EQ(component->GetLight(), nullptr);
    component->Update(0.1f);
    delete component;
    teConsoleMirrorToStdout(true);
}

// --- Snow ---------------------------------------------------------------------------------------

TEST_F(EffectComponentsTest, SnowFallsFromAFixedHeightOnceStarted)
{
    ProbeEntity owner;
    owner.SetPosition(4.f, 5.f, 6.f);
    auto* snow = new teSnowComponent(&owner);
    EXPECT_EQ(snow->GetTypeId(), -1);
    EXPECT_EQ(owner.GetComponentCount(), 1) << "attaches itself";
    EXPECT_EQ(owner.GetRefCount(), 0);
    // An update before Start must neither start the snow nor create an emitter.
    snow->Update(0.1f);
    EXPECT_FALSE(snow->IsStarted());
    EXPECT_EQ(snow->GetEmitter(), nullptr);

    snow->Start(20.f, 5000.f);
    ASSERT_TRUE(snow->IsStarted());
    PlaneEmitter* emitter = snow->GetEmitter();
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(m_world->GetCategorySize(ET_PARTICLESYSTEM), 1u);
    EXPECT_EQ(emitter->GetRefCount(), 2) << "the component and the world";
    EXPECT_FLOAT_EQ(emitter->Rate, 5000.f);
    EXPECT_FLOAT_EQ(emitter->Width, 520.f);
    EXPECT_FLOAT_EQ(emitter->Height, 150.f);

    snow->Start(20.f, 10.f); // a second start keeps the first emitter
    EXPECT_EQ(snow->GetEmitter(), emitter);
    EXPECT_EQ(m_world->GetCategorySize(ET_PARTICLESYSTEM), 1u);

    snow->Update(0.1f);
    // x is the owner's and z is 6 - 20 = -14, the 20 being the first argument of Start. y is the
    // fixed 100 and ignores the owner's 5.
    EXPECT_EQ(*emitter->GetPosition(), D3DXVECTOR3(4.f, 100.f, -14.f));

    const int id = static_cast<int>(emitter->GetId());
    owner.DeleteComponents();
    // The emitter can still be read here because the world's reference keeps it alive. After
    // Collect only its id may be used.
    EXPECT_EQ(emitter->GetRefCount(), 1) << "released by the component";
    Collect();
    EXPECT_EQ(m_world->GetCategorySize(ET_PARTICLESYSTEM), 0u);
    EXPECT_EQ(m_world->FindEntity(id), nullptr);
}

// --- Registry -----------------------------------------------------------------------------------

TEST_F(EffectComponentsTest, RegistryBuildsTheCameraLightAndSnowComponents)
{
    struct Case
    {
        int id;
        int typeId;
        bool attaches;
        int ownerReferences;
    };
    const Case cases[] = {
        {CT_CAMERA, -1, true, 1},
        {CT_KOLMCAMERA, -1, true, 1},
        {CT_SNOW, -1, true, 0},
        {CT_LIGHT, CT_LIGHT, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        ProbeEntity owner;
        Component* component = teCreateComponent(c.id, &owner);
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(component->GetTypeId(), c.typeId);
        EXPECT_EQ(component->GetOwner(), &owner);
        EXPECT_EQ(owner.GetComponentCount(), c.attaches ? 1 : 0);
        EXPECT_EQ(owner.GetRefCount(), c.ownerReferences);
        // An attached component is deleted through its owner. The light component was not added to
        // it and would leak if the test did not delete it.
        if (c.attaches)
            owner.DeleteComponents();
        else
            delete component;
        EXPECT_EQ(owner.GetRefCount(), 0);
    }
    // Completes the removal queued by the light component. Snow was not started, so it left no
    // emitter behind.
    Collect();
    EXPECT_EQ(m_world->GetCategorySize(ET_LIGHT), 0u);
}

} // namespace
