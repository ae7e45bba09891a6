// teTrigger and Spawner: a sensor box that makes enemies when the player touches it.
//
// On every physics step in which the player's body (collision id 0) touches the box, the
// trigger asks its spawner for one batch of enemies of its spawn mode (0 fire, 1 ice, 2 darkness,
// 3 floating ice; any other mode makes nothing) until the spawner's budget is spent. The spawner
// loads each enemy from its description file, stacks them downward from its own position (the
// n-th one 3 x n body radii lower), and gives each a particle system, an action that shoots at
// the player, a life, a light and a brain.
//
// A trigger built around an existing spawner adds it to the active world and has it removed with
// itself; a trigger made by name ("Trigger") makes its own spawner, keeps it out of any world and
// deletes it with itself. A trigger made by name has no spawn mode until one is set.
#pragma once

#include <cstdint>

#include "Engine/Scene/Entity.h"

class teWorld;

class Spawner : public Entity
{
public:
    /// Budget, batch size and counts 0, offset (0, 0), parameter A 10; the world that is active now.
    Spawner();
    ~Spawner() override;

    /// UpdateWorldMatrix, then Entity::Update.
    void Update(float dt) override;
    void Render() override;

    int SetSpawnBudget(int budget) { return m_budget = budget; }
    void SetBatchSize(unsigned size) { m_batchSize = size; }
    void SetSpawnParamA(float value) { m_paramA = value; }
    void SetSpawnParamB(float value) { m_paramB = value; }
    void SetSpawnParamC(float value) { m_paramC = value; }
    void SetSpawnParamD(float value) { m_paramD = value; }
    void SetOffset(float x, float y)
    {
        m_offsetX = x;
        m_offsetY = y;
    }

    /// One batch each, aimed at the target (the entity that touched the trigger); a batch is at
    /// most 1024 enemies (a larger size is cut, with a console warning).
    void SpawnFireEnemies(Entity* target);
    void SpawnIceEnemies(Entity* target);
    void SpawnDarknessEnemies(Entity* target);
    void SpawnLineIceEnemies(Entity* target);

    int GetSpawnBudget() const { return m_budget; }
    unsigned GetBatchSize() const { return m_batchSize; }
    int GetSpawned() const { return m_spawned; }
    float GetStackCount() const { return m_stackCount; }
    float GetOffsetX() const { return m_offsetX; }
    float GetOffsetY() const { return m_offsetY; }
    float GetSpawnParamA() const { return m_paramA; }
    teWorld* GetWorld() const { return m_world; }

    /// What one spawn routine makes (SpawnTrigger.cpp).
    struct Kind;

private:
    void Spawn(const Kind& kind, Entity* target);

    teWorld* m_world;   ///< borrowed: active at construction
    int32_t m_budget = 0;
    uint32_t m_batchSize = 0;
    int32_t m_spawned = 0;
    float m_stackCount = 0.f;
    float m_offsetX = 0.f;
    float m_offsetY = 0.f;
    float m_paramA = 10.f;
    float m_paramB = 0.f;
    float m_paramC = 0.f;
    float m_paramD = 0.f;
};

/// The spawn modes of a teTrigger.
enum vxSpawnMode
{
    VX_SPAWN_NONE = -1,
    VX_SPAWN_FIRE = 0,
    VX_SPAWN_ICE = 1,
    VX_SPAWN_DARKNESS = 2,
    VX_SPAWN_LINE_ICE = 3,
};

class teTrigger : public Entity
{
public:
    /// Size 0, its own spawner (in no world, deleted with the trigger), no spawn mode.
    teTrigger();
    /// Size 0; the spawner is added to the active world (ET_GENERAL) and removed from it with
    /// the trigger. No spawn mode.
    explicit teTrigger(Spawner* spawner);
    /// Deletes its own spawner.
    ~teTrigger() override;
    /// A spawner in the world is asked to go from the world (once), then the base's.
    void DeleteComponents() override;

    void SetWidth(float width) { m_width = width; }
    void SetHeight(float height) { m_height = height; }
    /// Entity position := (x, y, 0), sensor centre := (x, y); marks dirty. A body already built
    /// stays where it is.
    void SetPosition(float x, float y);
    /// The sensor box (width x height at the centre; group 30, density 0) in the active world's
    /// physics world; the collision mask is left as a new body has it.
    void CreateSensorBody();
    int SetSpawnMode(int mode) { return m_spawnMode = mode; }
    int GetSpawnMode() const { return m_spawnMode; }
    int SetSpawnBudget(int budget);
    void SetBatchSize(unsigned size);
    void SetSpareValue(int value) { m_spareValue = value; }

    /// Only the player (other collision id 0): one batch of the spawn mode.
    void OnCollision(const teCollisionInfo& info) override;
    /// Entity::Update; the spawner := own position + its offset; then UpdateWorldMatrix.
    void Update(float dt) override;

    Spawner* GetSpawner() const { return m_spawner; }
    float GetWidth() const { return m_width; }
    float GetHeight() const { return m_height; }

    using Entity::SetPosition;

private:
    float m_width = 0.f;
    float m_height = 0.f;
    float m_centreX = 0.f;
    float m_centreY = 0.f;
    int32_t m_spareValue = 0;
    Spawner* m_spawner = nullptr;
    bool m_ownsSpawner = false; ///< made by the default constructor
    bool m_spawnerReleased = false;
    int32_t m_spawnMode = VX_SPAWN_NONE;
};
