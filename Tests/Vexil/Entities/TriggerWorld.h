// A headless level for the trigger tests: an active world with a physics world (gravity
// (0, -20)), a player-like actor with a circle body in group 0 that meets triggers, and the
// trigger links pointed at recorders so each test sees what a trigger asked of the game.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Physics/Shapes.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Engine/Scene/World.h"
#include "Vexil/Entities/Actor.h"
#include "Vexil/Entities/TriggerLinks.h"
#include "Vexil/GameSetup.h"

class TriggerWorld : public ::testing::Test
{
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    teWorld* world = nullptr;
    tePhysicsWorld* physics = nullptr;
    teActor* player = nullptr;
    int morph = 0; ///< the player's form as the links report it

    // What the triggers asked for.
    int holdToggles = 0;
    int holdReleases = 0;
    std::vector<float> timeScales; ///< every set; a reset records 1
    std::vector<Entity*> respawnsSet, respawnsMoved;
    std::vector<std::wstring> sounds, cards;
    std::vector<int> keysDown;

    void SetUp() override
    {
        vxRegisterGame();
        m_savedLinks = vxGetTriggerLinks();
        world = new teWorld();
        teWorld::SetActive(world);
        physics = world->CreatePhysicsWorld();
        physics->gravity = D3DXVECTOR2(0.f, -20.f);

        vxTriggerLinks links;
        links.playerMorph = [this](Entity* e) { return e == player ? morph : -1; };
        links.setRespawnFromEntity = [this](Entity* e) { respawnsSet.push_back(e); };
        links.moveToRespawn = [this](Entity* e) { respawnsMoved.push_back(e); };
        links.toggleHudHold = [this] { ++holdToggles; };
        links.releaseHudHold = [this] { ++holdReleases; };
        links.setTimeScale = [this](float s) { timeScales.push_back(s); };
        links.resetTimeScale = [this] { timeScales.push_back(1.f); };
        links.keyDown = [this](int code) {
            for (int k : keysDown)
                if (k == code)
                    return true;
            return false;
        };
        links.playSound = [this](const std::wstring& s) { sounds.push_back(s); };
        links.showCard = [this](const std::wstring& t, float, float, float, float, float) -> Entity* {
            cards.push_back(t);
            return nullptr;
        };
        vxGetTriggerLinks() = links;

        player = MakeActor(0, (1u << 30) | (1u << 31), D3DXVECTOR2(-100.f, 0.f), 1.f);
        world->AddEntity(player, ET_PLAYER);
        Body(player)->noGravity = true;
        Body(player)->NeverSleeps = true; // a resting player would stop meeting static sensors
    }

    void TearDown() override
    {
        delete world; // while still active
        teWorld::SetActive(nullptr);
        vxGetTriggerLinks() = m_savedLinks;
    }

    /// An actor with a circle body of the group and mask (density 1), in no world yet.
    teActor* MakeActor(int group, unsigned mask, const D3DXVECTOR2& at, float radius)
    {
        auto* actor = new teActor();
        auto* component = new tePhysicsComponent(actor);
        teRigidBody* body = physics->CreateBody();
        auto* circle = new teShapeSphere();
        circle->radius = circle->baseRadius = radius;
        body->SetShape(circle);
        body->SetDensity(1.f);
        body->CollisionID = group;
        body->CollisionFlags = mask;
        body->SetPosition(at);
        body->position = D3DXVECTOR3(at.x, at.y, 0.f);
        component->SetBody(body, physics);
        actor->AddComponent(component);
        physics->AddBody(body);
        return actor;
    }

    static teRigidBody* Body(Entity* entity)
    {
        auto* component = static_cast<tePhysicsComponent*>(entity->GetComponent(CT_PHYSICS));
        return component ? component->GetBody() : nullptr;
    }

    /// Teleports the player's body (no momentum).
    void MovePlayer(float x, float y)
    {
        teRigidBody* body = Body(player);
        body->SetPosition(D3DXVECTOR2(x, y));
        body->position = D3DXVECTOR3(x, y, 0.f);
        body->state[TE_STATE_PX] = body->state[TE_STATE_PY] = 0.f;
        body->asleep = false;
    }

    /// One contact report as the physics world makes it.
    static void Touch(Entity& trigger, Entity* other, int otherGroup)
    {
        trigger.OnCollision(teCollisionInfo{nullptr, other, otherGroup});
    }

    /// Frames of the world (physics step, then the entities).
    void Frames(int count, float dt = kFrame)
    {
        for (int i = 0; i < count; ++i)
            world->Update(dt);
    }

private:
    vxTriggerLinks m_savedLinks;
};
