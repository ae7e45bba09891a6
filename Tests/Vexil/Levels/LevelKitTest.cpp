// The level kit in a level's world inside the real frame shell: the HUD reset (frozen, hold and
// fade cleared, time scale back), the camera, the player with its action, life and body, the
// particle planes, the light row's spacing, the temple props by kind (unknown and negative kinds
// refused) and finding the player.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "Engine/Core/ConsoleLog.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/LightComponent.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/ParticleEmitterShapes.h"
#include "Engine/Scene/ActionComponent.h"
#include "Engine/Scene/LifeComponent.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Engine/Scene/World.h"
#include "Tests/Support/GameFixture.h"
#include "Vexil/Entities/Action.h"
#include "Vexil/Entities/Player.h"
#include "Vexil/HUD.h"
#include "Vexil/Levels/LevelKit.h"

namespace
{
// The kit's functions take no world argument: they work on the active one, so the fixture pushes a
// world and gives it physics before a test calls them. What they make is then looked up in that
// world's category lists and compared with the values a level relies on. Some functions return
// nothing, and for those the lists are the only way to the result. The HUD and the core's time
// scale are shared with the frame shell, so the reset test first sets them to leftovers and then
// checks that they are cleared.
constexpr float kPi = 3.14159265f;

/// A level's Load has pushed its world and made its physics world.
class LevelKitTest : public GameFixture
{
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        // A skip in the base SetUp does not end this function, and the core must not be used after
        // one.
        if (IsSkipped())
            return;
        // The stack takes ownership with the push, so the fixture has no matching delete.
        world = new teWorld;
        core.PushWorld(world);
        world->CreatePhysicsWorld();
    }

    // Keeps only the entities that really are a T, in the order of the world's list.
    // GetCategorySize counts whatever is in the category, so the two can differ.
    template <class T> std::vector<T*> Category(int category) const
    {
        std::vector<T*> out;
        for (Entity* entity : world->GetCategoryEntities(category))
            if (T* typed = dynamic_cast<T*>(entity))
                out.push_back(typed);
        return out;
    }
    static teRigidBody* Body(Entity* entity)
    {
        // The cast is unchecked and relies on the physics slot holding a tePhysicsComponent; a
        // missing component stays null and gives a null body.
        auto* physics = static_cast<tePhysicsComponent*>(entity->GetComponent(CT_PHYSICS));
        return physics ? physics->GetBody() : nullptr;
    }

    teWorld* world = nullptr; ///< owned by the frame shell's stack
};

// Compares with an absolute tolerance of 0.001 per axis, which leaves room for the rounding in the
// sines and cosines of the orbit test.
void ExpectVector(const D3DXVECTOR3& got, float x, float y, float z)
{
    EXPECT_NEAR(got.x, x, 1e-3f);
    EXPECT_NEAR(got.y, y, 1e-3f);
    EXPECT_NEAR(got.z, z, 1e-3f);
}
} // namespace

TEST_F(LevelKitTest, ResetHUDForLevelFillsTheBudgetClearsWhatTheLastLevelLeftAndFreezes)
{
    vxHUD* hud = vxGetHUD();
    hud->ToggleHold(); // the last level ended inside a slow-motion trigger
    hud->SetLevelFading(true);
    // A scale left at 0.25 would start the next level in slow motion, and a frozen HUD does not
    // correct it, so the reset has to.
    core.SetTimeScale(0.25f);

    ResetHUDForLevel(300.f);
    EXPECT_EQ(hud->GetMaxHealth(), 150.f);
    EXPECT_EQ(hud->GetHealth(), 150.f);
    EXPECT_EQ(hud->GetBulletTimeMax(), 4.f);
    EXPECT_EQ(hud->GetBulletTime(), 4.f);
    EXPECT_EQ(hud->GetRegenRate(), 0.25f);
    EXPECT_EQ(hud->GetTimeLeft(), 300.f);
    EXPECT_TRUE(hud->IsFrozen());
    EXPECT_FALSE(hud->IsHeld());
    EXPECT_FALSE(hud->IsLevelFading());
    EXPECT_EQ(core.GetTimeScale(), 1.f);

    // Two frames are needed, since a frame counts the time of the one before it; after a single
    // frame an unchanged clock might prove nothing.
    Frame();
    Frame();
    EXPECT_EQ(hud->GetTimeLeft(), 300.f) << "nothing counts down until the level's Resume";
    hud->Unfreeze();
    // One frame is enough here, because the earlier frames have already given the shell a time to
    // pass on.
    Frame();
    EXPECT_LT(hud->GetTimeLeft(), 300.f);
}

TEST_F(LevelKitTest, TheLevelCameraGoesIntoTheCameraListOnly)
{
    teBasicCamera* camera = CreateLevelCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(world->GetCategorySize(ET_CAMERA), 1u);
    // Code that looks entities up by id will not find the camera, so the returned pointer or the
    // category list has to be used.
    EXPECT_EQ(world->FindEntity(camera->GetId()), nullptr) << "no directory entry for the camera";
    EXPECT_EQ(camera->GetFarPlane(), 800.f);
    EXPECT_FLOAT_EQ(camera->GetNearPlane(), 0.1f);
    EXPECT_NEAR(camera->GetAspectRatio(), 16.f / 9.f, 1e-4f);
}

TEST_F(LevelKitTest, CreatePlayerBuildsAFallingFirstFormPlayerWithActionLifeAndWeapon)
{
    tePlayer* player = CreatePlayer(12.f, 40.f);
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(Category<tePlayer>(ET_PLAYER).size(), 1u);
    EXPECT_EQ(GetPlayerEntity(), player);
    EXPECT_EQ(player->GetMorph(), 0);
    EXPECT_TRUE(player->IsAirborne());

    teAction* action = teGetAction(player);
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->IsMoveEnabled());
    EXPECT_TRUE(action->IsJumpEnabled());
    EXPECT_EQ(action->GetProjectileType(), "PlayerProjectile");
    EXPECT_TRUE(action->IsSoundOn());
    EXPECT_EQ(action->GetSoundPath(), L"Resources\\Sound\\SoundEffects\\Laser.ogg");
    // The first form's own values win over the kit's.
    EXPECT_EQ(action->GetJumpImpulse(), 15.f);
    EXPECT_EQ(action->GetMaxSpeed(), 50.f);
    EXPECT_EQ(action->GetFireRate(), 4.f);
    EXPECT_EQ(action->GetLeftAcceleration(), 25.f);

    auto* life = static_cast<teLifeComponent*>(player->GetComponent(CT_LIFE));
    ASSERT_NE(life, nullptr);
    EXPECT_EQ(life->GetHealth(), 150.f);

    teRigidBody* body = Body(player);
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->noGravity);
    EXPECT_FALSE(body->asleep);
    // The body gives its position both through a getter and as a public field; both must hold the
    // spawn point from the start.
    EXPECT_EQ(body->GetPosition(), D3DXVECTOR2(12.f, 40.f));
    EXPECT_EQ(body->position.x, 12.f);
    EXPECT_EQ(body->position.y, 40.f);
    EXPECT_NEAR(body->GetVelocity().x, 0.f, 1e-4f);
    // Read before any frame has run, so this is the starting speed itself, with no gravity added
    // yet.
    EXPECT_NEAR(body->GetVelocity().y, -10.f, 1e-3f);

    // An empty life does not remove the player: the level decides.
    life->ChangeHealth(0.f, true);
    Frame();
    Frame();
    // A removal could show up as pending or already in the graveyard, so both are checked after
    // two frames.
    EXPECT_EQ(world->GetPendingRemovalCount(), 0u);
    EXPECT_EQ(world->GetGraveyardSize(), 0u);
    EXPECT_NE(player->GetComponent(CT_LIFE), nullptr);

    // A second call makes a second player; the first stays the one found.
    tePlayer* second = CreatePlayer(0.f, 0.f);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, player);
    EXPECT_EQ(Category<tePlayer>(ET_PLAYER).size(), 2u);
    EXPECT_EQ(GetPlayerEntity(), player);
}

TEST_F(LevelKitTest, TheGroundEmitterIsABuiltEmittingPlaneOfFlaresForEver)
{
    CreateGroundEmitter();
    // CreateGroundEmitter returns nothing, so the emitter is fetched from the world's list.
    std::vector<PlaneEmitter*> planes = Category<PlaneEmitter>(ET_PARTICLESYSTEM);
    ASSERT_EQ(planes.size(), 1u);
    PlaneEmitter* plane = planes[0];
    EXPECT_TRUE(plane->IsBuilt());
    EXPECT_TRUE(plane->IsEmitting());
    EXPECT_FALSE(plane->IsLimited());
    EXPECT_EQ(plane->GetCapacity(), 1024);
    EXPECT_EQ(plane->Rate, 1000.f);
    EXPECT_EQ(plane->GetTechnique(), "Blend");
    EXPECT_EQ(plane->GetTexturePath(), L"Resources\\Textures\\flare.tga");
    EXPECT_EQ(plane->GetEffectPath(), L"Resources\\Shaders\\Effects\\GeneralParticle.fx");
    ExpectVector(*plane->GetPosition(), 0.f, 1.9f, -500.f);
    ExpectVector(plane->Normal, 0.f, 0.f, 1.f);
    EXPECT_EQ(plane->Width, 5000.f);
    EXPECT_EQ(plane->Height, 500.f);
    EXPECT_EQ(plane->GetSizeStart(), 30.f);
    EXPECT_EQ(plane->GetSizeEnd(), 0.f);
    ExpectVector(*plane->GetAngle(), 0.4f, 0.9f, 0.f);
    // The end colour has alpha 0 but full red, so the particles go out by turning transparent, not
    // by darkening, while their size shrinks from 30 to 0.
    EXPECT_EQ(plane->GetColorEndMax()->a, 0.f);
    EXPECT_EQ(plane->GetColorEndMax()->r, 1.f);

    // It emits as the world runs, and keeps emitting well past its particles' lifetime.
    for (int i = 0; i < 60; ++i)
        Frame();
    EXPECT_GT(plane->GetLiveCount(), 0);
    EXPECT_TRUE(plane->IsEmitting());
}

TEST_F(LevelKitTest, CreatePlaneEmitterTakesEveryArgumentAndTruncatesTheCapacity)
{
    // The paired values differ from each other, so a swapped minimum and maximum, or width and
    // height, would be noticed. The capacity of 300.9 tells cutting, which gives 300, from
    // rounding, which would give 301.
    PlaneEmitter* plane = CreatePlaneEmitter(
        D3DXVECTOR3(1.f, 2.f, 3.f), D3DXCOLOR(1.f, 0.f, 0.f, 1.f), D3DXCOLOR(1.f, 0.5f, 0.f, 1.f),
        D3DXCOLOR(0.f, 0.f, 1.f, 0.f), D3DXCOLOR(0.f, 0.5f, 1.f, 0.f), 200.f, 0.5f, 1.5f, 300.9f,
        D3DXVECTOR3(0.f, 1.f, 0.f), D3DXVECTOR3(0.f, 1.f, 0.f), D3DXVECTOR2(40.f, 8.f), D3DXVECTOR2(1.f, 8.f),
        D3DXVECTOR2(2.f, 0.5f));
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(Category<PlaneEmitter>(ET_PARTICLESYSTEM).size(), 1u);
    EXPECT_TRUE(plane->IsBuilt());
    EXPECT_TRUE(plane->IsEmitting());
    EXPECT_EQ(plane->GetCapacity(), 300);
    EXPECT_EQ(plane->Rate, 200.f);
    EXPECT_EQ(plane->GetDurationMin(), 0.5f);
    EXPECT_EQ(plane->GetDurationMax(), 1.5f);
    EXPECT_EQ(plane->GetSpeedMin(), 1.f);
    EXPECT_EQ(plane->GetSpeedMax(), 8.f);
    EXPECT_EQ(plane->GetSizeStart(), 2.f);
    EXPECT_EQ(plane->GetSizeEnd(), 0.5f);
    EXPECT_EQ(plane->Width, 40.f);
    EXPECT_EQ(plane->Height, 8.f);
    ExpectVector(*plane->GetPosition(), 1.f, 2.f, 3.f);
    // Neither of the (0, 1, 0) vectors may end up as the angle, which stays zero here, unlike the
    // ground emitter's.
    ExpectVector(*plane->GetAngle(), 0.f, 0.f, 0.f);
    // Green tells the two start colours apart: it is 0.5 in the maximum and 0 in the minimum.
    EXPECT_EQ(plane->GetColorStartMax()->g, 0.5f);
    EXPECT_EQ(plane->GetColorEndMin()->b, 1.f);
}

TEST_F(LevelKitTest, TheLightRowSpacesItsLightsLengthOverCountApart)
{
    CreateLightRow(D3DXVECTOR3(10.f, 2.f, 3.f), 4, 100.f, D3DXVECTOR3(1.f, 0.5f, 0.25f), 12.f, 1.5f);
    std::vector<tePointLight*> lights = Category<tePointLight>(ET_LIGHT);
    ASSERT_EQ(lights.size(), 4u);
    for (size_t i = 0; i < lights.size(); ++i)
    {
        SCOPED_TRACE(i);
        // 100 / 4 = 25, so the lights stand at x 10, 35, 60 and 85. This also relies on the list
        // keeping the order in which they were made.
        ExpectVector(*lights[i]->GetPosition(), 10.f + 25.f * static_cast<float>(i), 2.f, 3.f);
        EXPECT_EQ(lights[i]->GetRadius(), 12.f);
        EXPECT_EQ(lights[i]->GetIntensity(), 1.5f);
        ExpectVector(lights[i]->GetColor(), 1.f, 0.5f, 0.25f);
    }
    EXPECT_LT(lights.back()->GetPosition()->x, 110.f) << "one spacing short of the row's end";

    // A count of 0 would make the spacing a division by zero, and a negative one makes no sense as
    // a number of lights; both must leave the four lights as they are.
    for (int count : {0, -3})
    {
        CreateLightRow(D3DXVECTOR3(0.f, 0.f, 0.f), count, 100.f, D3DXVECTOR3(1.f, 1.f, 1.f), 1.f, 1.f);
        EXPECT_EQ(world->GetCategorySize(ET_LIGHT), 4u) << count;
    }
}

TEST_F(LevelKitTest, TemplePropsByKindWithTheirOrbitingLightsAndUnknownKindsRefused)
{
    struct Case
    {
        int kind;
        int lights;
        // Light i circles at radius0 + radiusStep x i, starting phaseStep x i around the circle.
        // Four lights at a quarter turn, or six at a sixth, spread evenly over the full round.
        float radius0, radiusStep, speed, phaseStep, intensity;
        D3DXVECTOR3 scale;
    };
    const Case cases[] = {
        {0, 4, 80.f, 0.f, 0.5f, kPi / 2.f, 2.f, {15.f, 15.f, 15.f}},
        {1, 6, 80.f, 20.f, 0.5f, kPi / 3.f, 1.f, {14.f, 14.f, 14.f}},
        {2, 6, 80.f, 5.f, 1.f, kPi / 3.f, 2.f, {18.f, 18.f, 18.f}},
        {3, 6, 80.f, 15.f, 0.4f, kPi / 3.f, 1.3f, {12.f, 12.f, 10.f}},
        {4, 0, 0.f, 0.f, 0.f, 0.f, 0.f, {1.f, 1.f, 1.f}},
        {8, 0, 0.f, 0.f, 0.f, 0.f, 0.f, {1.f, 1.f, 1.f}},
    };
    // Counts over all cases, since the props of earlier rows stay in the same world.
    size_t props = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        teMesh* prop = CreateTempleProp(c.kind, D3DXVECTOR3(100.f, 5.f, 20.f), D3DXVECTOR3(0.f, 0.5f, 0.f));
        ASSERT_NE(prop, nullptr);
        EXPECT_EQ(world->GetCategorySize(ET_GENERAL), ++props);
        EXPECT_TRUE(prop->IsLoaded()) << "the description's mesh or the fallback";
        ExpectVector(*prop->GetPosition(), 100.f, 5.f, 20.f);
        ExpectVector(*prop->GetRotation(), 0.f, 0.5f, 0.f);
        ExpectVector(*prop->GetScale(), c.scale.x, c.scale.y, c.scale.z);

        // After one second of updates light i stands on its orbit at speed x 1 + its phase, 30
        // above the prop.
        prop->Update(1.f);
        // The components are gathered in the order the prop holds them, and light i must be at
        // index i, because radius and phase both grow with it.
        std::vector<teRotatingLightComponent*> orbits;
        for (unsigned i = 0; i < prop->GetComponentCount(); ++i)
            if (auto* orbit = dynamic_cast<teRotatingLightComponent*>(prop->GetComponentAt(i)))
                orbits.push_back(orbit);
        ASSERT_EQ(static_cast<int>(orbits.size()), c.lights);
        for (int i = 0; i < c.lights; ++i)
        {
            SCOPED_TRACE(i);
            tePointLight* light = orbits[i]->GetLight();
            ASSERT_NE(light, nullptr);
            const float radius = c.radius0 + c.radiusStep * static_cast<float>(i);
            // For kind 1, light 1 has radius 80 + 20 = 100 and angle 0.5 + 1.047 = 1.547, which
            // puts it at about x 102.4, z 120.0.
            const float angle = c.speed + c.phaseStep * static_cast<float>(i);
            ExpectVector(*light->GetPosition(), 100.f + std::cos(angle) * radius, 35.f, 20.f + std::sin(angle) * radius);
            EXPECT_EQ(light->GetRadius(), 130.f);
            EXPECT_FLOAT_EQ(light->GetIntensity(), c.intensity);
            ExpectVector(light->GetColor(), 0.3f, 0.3f, 1.f);
        }
    }
    // Taken after the accepted kinds, so a refused kind that still left a light or a prop behind
    // would show as a higher count.
    const size_t lights = world->GetCategorySize(ET_LIGHT);
    // 9 is one past the highest kind accepted above and -1 one below the lowest; the other two lie
    // far outside.
    for (int kind : {9, 42, -1, -1000})
    {
        EXPECT_EQ(CreateTempleProp(kind, D3DXVECTOR3(0.f, 0.f, 0.f), D3DXVECTOR3(0.f, 0.f, 0.f)), nullptr) << kind;
        EXPECT_EQ(world->GetCategorySize(ET_GENERAL), props);
        EXPECT_EQ(world->GetCategorySize(ET_LIGHT), lights);
    }
}

TEST_F(LevelKitTest, WithoutAnActiveWorldOrPlayerTheKitMakesAndFindsNothing)
{
    EXPECT_EQ(GetPlayerEntity(), nullptr) << "a world without a player";
    core.PopWorld();
    // The pop leaves the fixture's pointer without a world behind it, so it is cleared at once.
    world = nullptr;
    // Everything below depends on there being no active world, hence an assertion that stops the
    // test.
    ASSERT_EQ(teWorld::GetActive(), nullptr);
    EXPECT_EQ(GetPlayerEntity(), nullptr);
    EXPECT_EQ(CreateLevelCamera(), nullptr);
    EXPECT_EQ(CreatePlayer(0.f, 0.f), nullptr);
    EXPECT_EQ(CreateTempleProp(0, D3DXVECTOR3(0.f, 0.f, 0.f), D3DXVECTOR3(0.f, 0.f, 0.f)), nullptr);
    // These two return nothing, so the check is simply that they come back without touching a
    // world.
    CreateGroundEmitter();
    CreateLightRow(D3DXVECTOR3(0.f, 0.f, 0.f), 3, 30.f, D3DXVECTOR3(1.f, 1.f, 1.f), 1.f, 1.f);
}

TEST_F(LevelKitTest, ADescriptionThatMakesNoPlayerGivesNullAndAConsoleLine)
{
    struct Case
    {
        const char* name;
        const char* text; ///< null: the file is missing
    };
    // The rows fail at different points: no file at all, a well-formed description that names
    // another type, and a text that breaks off inside an element.
    const Case cases[] = {
        {"missing", nullptr},
        {"another type", "<VivoVuruzoSave>\r\n\t<Entity>\r\n\t\t<Type>Actor</Type>\r\n\t</Entity>\r\n</VivoVuruzoSave>\r\n"},
        {"garbage", "<VivoVuruzoSave>\r\n\t<Entity>\r\n\t\t<Type>Play"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Deletes the description already there or left by the previous row, so that the missing
        // case finds no file. The result is ignored because there may be nothing to delete.
        std::remove(dir.File("Resources/Entities/player.xml").c_str());
        if (c.text)
            dir.Write("Resources/Entities/player.xml", c.text);
        teConsoleCapture(true);
        EXPECT_EQ(CreatePlayer(0.f, 0.f), nullptr);
        bool reported = false;
        // Looks only for the function's name, so the rest of the message can be reworded freely.
        for (const std::wstring& line : teConsoleTakeCaptured())
            reported = reported || line.find(L"CreatePlayer") != std::wstring::npos;
        teConsoleCapture(false);
        EXPECT_TRUE(reported);
        // Returning null is not enough: a half-made player must not stay in the world, where
        // GetPlayerEntity could find it.
        EXPECT_EQ(world->GetCategorySize(ET_PLAYER), 0u);
        EXPECT_EQ(GetPlayerEntity(), nullptr);
    }
}
