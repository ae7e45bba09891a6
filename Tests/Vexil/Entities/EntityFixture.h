// A level-sized scene for the game's entities: an active world with a physics world, the game's
// classes registered, and the repository root as the working directory so the game's content
// (entity descriptions, meshes) is found under Resources/.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <memory>
#include <string>

#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Physics/Shapes.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Engine/Scene/Registries.h"
#include "Engine/Scene/World.h"
#include "Vexil/GameSetup.h"

class EntityFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd))
            m_previousDir = cwd;
        ASSERT_EQ(chdir(TE_SOURCE_DIR), 0);
        vxRegisterGame();
        m_world = std::make_unique<teWorld>();
        teWorld::SetActive(m_world.get());
        m_physics = m_world->CreatePhysicsWorld();
    }
    void TearDown() override
    {
        m_world.reset();
        teWorld::SetActive(nullptr);
        if (!m_previousDir.empty())
            (void)chdir(m_previousDir.c_str());
    }

    /// A dynamic circle body bound to the entity (which is added to the world when asked).
    teRigidBody* GiveBody(Entity* entity, float x, float y, float radius, int group, unsigned mask,
                          float density = 1.f)
    {
        teRigidBody* body = m_physics->CreateBody();
        auto* circle = static_cast<teShapeSphere*>(teCreateShape(TE_SHAPE_CIRCLE));
        circle->radius = circle->baseRadius = radius;
        body->SetShape(circle);
        body->SetPosition(D3DXVECTOR2(x, y));
        body->position = D3DXVECTOR3(x, y, 0.f);
        body->SetDensity(density);
        body->CollisionID = group;
        body->CollisionFlags = mask;
        body->noGravity = true;
        m_physics->AddBody(body);
        auto* component = new tePhysicsComponent(entity);
        component->SetBody(body, m_physics);
        entity->AddComponent(component);
        entity->SetPosition(x, y, 0.f);
        return body;
    }

    static teRigidBody* BodyOf(const Entity* entity)
    {
        auto* physics = static_cast<tePhysicsComponent*>(entity->GetComponent(CT_PHYSICS));
        return physics ? physics->GetBody() : nullptr;
    }

    /// Steps the world (its physics first) by dt, n times.
    void Run(int frames, float dt)
    {
        for (int i = 0; i < frames; ++i)
            m_world->Update(dt);
    }

    std::unique_ptr<teWorld> m_world;
    tePhysicsWorld* m_physics = nullptr;

private:
    std::string m_previousDir;
};
