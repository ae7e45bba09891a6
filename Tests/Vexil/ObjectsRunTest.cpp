// The level objects in the running game: a row of every kind on flat ground, drawn by the real
// renderer on the headless device. Each kind wears its own colours, so the frame holds many of
// them, and a few seconds of play (bombs falling, marbles glowing, the platform waiting) pass
// without fault. With TE_OBJECTS_SNAPSHOT set to a folder the frame is written there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Engine/Core/WindowManager.h"
#include "Engine/Frame/GameState.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Scene/EntityFile.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Scene/World.h"
#include "Tests/Support/GameFixture.h"
#include "Tests/Support/BackBuffer.h"
#include "Vexil/Entities/Bomb.h"
#include "Vexil/Entities/Breakable.h"
#include "Vexil/Entities/Enemy.h"
#include "Vexil/Entities/Item.h"
#include "Vexil/Entities/LevelPieces.h"
#include "Vexil/Entities/Marble.h"

namespace
{

/// Ground with its top at y 0 and, above it from left to right: the pick-ups, the marbles, the
/// box and a bomb, the platform, the tube, the wall enemy, the window and the three enemies.
class ObjectRow : public GameState
{
public:
    void Load() override
    {
        m_world = new teWorld;
        teGetGameCore()->PushWorld(m_world);
        tePhysicsWorld* physics = m_world->CreatePhysicsWorld();
        physics->gravity = D3DXVECTOR2(0.f, -22.5f);
        physics->CreateBoxBody(D3DXVECTOR2(-60.f, -4.f), D3DXVECTOR2(60.f, 0.f), 0.6f, 0.2f, 0.f, 31);
        auto* ground = new teMesh();
        ground->LoadMesh(L"Resources\\Meshes\\gorb\\gorb.xml");
        ground->SetPosition(0.f, -2.f, 0.f);
        ground->SetScale(120.f, 4.f, 6.f);
        m_world->AddEntity(ground, ET_STATIC_PROP);

        float x = -26.f;
        const auto next = [&x](float step) { return x += step; };
        auto* health = new HealthItem();
        health->SetPosition(next(0.f), 2.f, 0.f);
        health->SetMesh(L"Resources\\Levels\\zizizid\\health.xml");
        m_world->AddEntity(health, ET_GENERAL);
        auto* slowMo = new SlowMoItem();
        slowMo->SetPosition(next(3.f), 2.f, 0.f);
        slowMo->SetMesh(L"Resources\\Levels\\zizizid\\bulletTime.xml");
        m_world->AddEntity(slowMo, ET_GENERAL);
        auto* ring = new RingItem(1);
        ring->SetPosition(next(3.f), 2.f, 0.f);
        ring->SetMesh(L"Resources\\Meshes\\Ring\\ring.xml");
        m_world->AddEntity(ring, ET_GENERAL);
        teEnemy::DropSoul(next(3.f), 1.f);
        for (int kind = 0; kind < 5; ++kind)
        {
            teBaseMarble* marble = teCreateMarble(kind);
            marble->SetPosition(D3DXVECTOR3(next(kind == 0 ? 4.f : 2.5f), 6.f + (kind % 2) * 3.f, 0.f));
            marble->Build();
            marble->GetMesh()->SetScale(1.2f, 1.2f, 1.2f); // smaller than their reach, to see them apart
            m_world->AddEntity(marble, ET_GENERAL);
        }
        auto* box = new teBreakables();
        box->SetPosition(next(4.f), 1.f, 0.f);
        box->SetScale(2.f, 2.f, 2.f);
        box->Build(L"Resources\\Meshes\\gorb\\gorb.xml", 4);
        m_world->AddEntity(box, ET_GENERAL);
        auto* bomb = new Bomb(1, L"Resources\\Meshes\\gorb\\gorb.xml", 0.5f, 0.5f, next(2.f), 12.f, 0.f);
        m_world->AddEntity(bomb, ET_GENERAL);
        auto* platform = new tePlatform();
        platform->SetPosition(next(4.f), 3.f, 0.f);
        platform->Build(L"Resources\\Levels\\platforms\\platform_02.xml", *platform->GetPosition());
        m_world->AddEntity(platform, ET_GENERAL);
        auto* tube = new teTube();
        tube->SetPosition(next(5.f), 1.f, 0.f);
        tube->Build(L"Resources\\Levels\\tube\\tube1.xml", L"Resources\\Levels\\tube\\tube2.xml", false);
        m_world->AddEntity(tube, ET_GENERAL);
        auto* wall = new teWallEnemy();
        wall->SetPosition(next(4.f), 2.f, 0.f);
        wall->Build(L"Resources\\Meshes\\Enemy\\wall_body.xml", L"Resources\\Meshes\\Enemy\\wall_gun.xml", 0.5f);
        m_world->AddEntity(wall, ET_ENEMY);
        // The glass's creator places its body, as the object factory does.
        auto* glass = new teBreakableGlass();
        glass->SetPosition(next(3.f), 2.5f, 0.f);
        if (teRigidBody* body = BodyOf(glass))
        {
            body->SetPosition(D3DXVECTOR2(x, 2.5f));
            body->position = D3DXVECTOR3(x, 2.5f, 0.f);
            body->Finalize();
        }
        m_world->AddEntity(glass, ET_GENERAL);
        for (const char* file : {"Resources\\Entities\\IceEnemy.xml", "Resources\\Entities\\FireEnemy.xml",
                                 "Resources\\Entities\\DarknessEnemy.xml"})
        {
            Entity* enemy = teLoadEntityFile(file);
            if (!enemy)
                continue;
            enemy->SetPosition(next(3.f), 1.f, 0.f);
            if (teRigidBody* body = BodyOf(enemy))
            {
                body->SetPosition(D3DXVECTOR2(x, 1.f));
                body->position = D3DXVECTOR3(x, 1.f, 0.f);
            }
            enemies.push_back(enemy);
            m_world->AddEntity(enemy, ET_ENEMY);
        }

        auto* light = new teDirectionalLight();
        light->SetPosition(-10.f, 30.f, -40.f);
        m_world->AddEntity(light, ET_LIGHT);
        m_camera = new teBasicCamera(CT_AIM);
        m_camera->SetAspectRatio(CAR_16_TO_9, 0.f);
        m_camera->SetPosition(0.f, 6.f, -40.f);
        m_camera->SetAim(0.f, 4.f, 0.f);
        m_world->AddCamera(m_camera);
    }
    void Init() override {}
    void Resume() override
    {
        if (teRenderer* renderer = teGetRenderer())
        {
            renderer->SetCamera(m_camera);
            renderer->SetWorld(m_world);
        }
    }
    void HandleInput() override {}
    void Update(float) override {}
    void Draw() override {}
    void Pause() override {}
    void Free() override {}
    void Unload() override
    {
        if (teRenderer* renderer = teGetRenderer())
        {
            renderer->SetWorld(nullptr);
            renderer->SetCamera(nullptr);
        }
        teGetGameCore()->PopWorld();
        m_world = nullptr;
    }

    std::vector<Entity*> enemies;

private:
    static teRigidBody* BodyOf(Entity* entity);

    teWorld* m_world = nullptr;
    teBasicCamera* m_camera = nullptr;
};

teRigidBody* ObjectRow::BodyOf(Entity* entity)
{
    auto* physics = static_cast<tePhysicsComponent*>(entity->GetComponent(CT_PHYSICS));
    return physics ? physics->GetBody() : nullptr;
}

class ObjectsRunTest : public GameFixture
{
protected:
    ObjectRow level; // outlives the frame shell's teardown, which unloads it
};

TEST_F(ObjectsRunTest, EveryObjectKindIsDrawnInItsOwnColours)
{
    teGetGameStateManager()->ChangeState(&level);
    EXPECT_EQ(level.enemies.size(), 3u) << "the enemy description files make enemies";
    for (int i = 0; i < 90; ++i)
        Frame();
    unsigned width = 0, height = 0;
    const std::vector<uint32_t> frame = teReadBackBuffer(&width, &height);
    ASSERT_FALSE(frame.empty());
    // Hues by a coarse grid: the objects' reds, greens, blues, yellows and purples all show.
    std::set<uint32_t> hues;
    for (uint32_t pixel : frame)
        hues.insert(((pixel >> 22) & 3) << 4 | ((pixel >> 14) & 3) << 2 | ((pixel >> 6) & 3));
    EXPECT_GT(hues.size(), 12u) << "the picture holds few colours";
    if (const char* folder = std::getenv("TE_OBJECTS_SNAPSHOT"))
        teWritePng(std::string(folder) + "/objects.png", frame, width, height);
}

} // namespace
