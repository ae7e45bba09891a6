// The level objects' tests share one fixture: a fresh active world with a physics world (no
// gravity unless a test sets it), a stand-in for the player's family behind the objects' links
// (which entities count as the player and in which form, the score, the HUD's bullet time), and
// balls and boxes to touch the objects with.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Scene/LifeComponent.h"
#include "Engine/Scene/World.h"
#include "Vexil/Entities/Actor.h"
#include "Vexil/Entities/ObjectKit.h"
#include "Vexil/Entities/Breakable.h"
#include "Vexil/Entities/ObjectLinks.h"

/// The physics filter's questions answered through the objects' links, as the game does.
class ObjectGameHooks : public tePhysicsGameHooks
{
public:
    int GetPlayerMorph(Entity* entity) override { return vxPlayerForm(entity); }
    bool IsBreakable(Entity* entity) override { return vxIsBreakable(entity); }
};

class ObjectFixture : public ::testing::Test
{
protected:
    static constexpr float Frame = 1.f / 60.f;

    void SetUp() override
    {
        m_savedLinks = vxGetObjectLinks();
        Forms().clear();
        Score() = 0;
        BulletTime() = 0.f;
        HudPresent() = true;
        m_world = std::make_unique<teWorld>();
        teWorld::SetActive(m_world.get());
        m_physics = m_world->CreatePhysicsWorld();
        m_physics->gravity = D3DXVECTOR2(0.f, 0.f);
        vxObjectLinks links;
        links.playerForm = [](Entity* e) {
            auto found = Forms().find(e);
            return found == Forms().end() ? -1 : found->second;
        };
        links.morphPlayer = [](Entity* e, int form) {
            auto found = Forms().find(e);
            if (found != Forms().end())
                found->second = form;
        };
        links.addScore = [](int32_t points, int32_t multiplier) { Score() += points * multiplier; };
        links.addBulletTime = [](float seconds) {
            if (!HudPresent())
                return false;
            BulletTime() += seconds;
            return true;
        };
        vxSetObjectLinks(links);
        tePhysicsWorld::SetGameHooks(&m_gameHooks);
    }

    void TearDown() override
    {
        LeaveLevel();
        tePhysicsWorld::SetGameHooks(nullptr);
        vxSetObjectLinks(m_savedLinks); // the player's family's, when a test registered the game
    }

    /// Clears the world as a level's unload does.
    void LeaveLevel()
    {
        m_world.reset();
        teWorld::SetActive(nullptr);
        m_physics = nullptr;
    }

    /// An actor with a circle body (in the world, ET_GENERAL) and a life of health of 100.
    teActor* AddBall(float x, float y, int group, float radius = 0.5f, float density = 1.f, float health = 50.f)
    {
        auto* ball = new teActor();
        ball->SetPosition(x, y, 0.f);
        vxBodySpec spec;
        spec.density = density;
        spec.group = group;
        spec.mask = vxGroupBit(31);
        spec.position = D3DXVECTOR3(x, y, 0.f);
        spec.noGravity = true;
        vxAddBody(ball, vxCircleShape(radius), spec);
        auto* life = new teLifeComponent(ball);
        life->SetHealth(health, 100.f, 0.f, LCAO_GREATERTHAN);
        ball->AddComponent(life);
        m_world->AddEntity(ball, ET_GENERAL);
        return ball;
    }

    /// AddBall in group 0, known to the links as the player in the form.
    teActor* AddPlayer(float x, float y, int form = 0)
    {
        teActor* player = AddBall(x, y, 0);
        Forms()[player] = form;
        return player;
    }

    /// A static box of level geometry (group 31) with corners a and b.
    teRigidBody* AddGround(float x0, float y0, float x1, float y1)
    {
        return m_physics->CreateBoxBody(D3DXVECTOR2(x0, y0), D3DXVECTOR2(x1, y1), 0.5f, 0.f, 0.f, 31);
    }

    static teRigidBody* Body(Entity* e) { return vxBodyOf(e); }
    static void SetVelocity(Entity* e, float vx, float vy)
    {
        teRigidBody* body = Body(e);
        body->state[TE_STATE_PX] = vx * body->mass;
        body->state[TE_STATE_PY] = vy * body->mass;
        body->asleep = false;
    }
    static float Health(Entity* e)
    {
        return static_cast<teLifeComponent*>(e->GetComponent(CT_LIFE))->GetHealth();
    }

    void Run(int frames, float dt = Frame)
    {
        for (int i = 0; i < frames; ++i)
        {
            m_world->Update(dt);
            m_world->CollectGarbage();
        }
    }

    /// Whether the world still holds the entity of the id in a list (not removed).
    bool InWorld(unsigned id) const
    {
        Entity* e = m_world->FindEntity(static_cast<int>(id));
        return e && e->GetComponentCount() > 0;
    }

    static std::map<Entity*, int>& Forms()
    {
        static std::map<Entity*, int> forms;
        return forms;
    }
    static int& Score()
    {
        static int score = 0;
        return score;
    }
    static float& BulletTime()
    {
        static float seconds = 0.f;
        return seconds;
    }
    static bool& HudPresent()
    {
        static bool present = true;
        return present;
    }

    ObjectGameHooks m_gameHooks;
    vxObjectLinks m_savedLinks;
    std::unique_ptr<teWorld> m_world;
    tePhysicsWorld* m_physics = nullptr;
};
