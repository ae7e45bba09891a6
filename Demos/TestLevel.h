// The test level: a 5000-unit corridor (its map's floor and a ground box body), the player with
// an action that moves, jumps and (at fire rate 0) never shoots, a life and a green light, a
// waterfall strip along the back, 400 point lights whose colour breathes with the run time, the
// music "Perfect.ogg" looping between 26.48 s and 132 s, a health bar, and a camera that follows
// the player (the period key frees it, the comma key flips motion blur). Resume turns motion blur
// and deferred shading on; Pause turns motion blur off. Escape (pressed) pops.
//
// The ten enemy set-ups of a visit ask the spawner for ice enemies; its budget is 0, so none
// appears, and a set-up without an enemy equips nothing and lists nothing.
#pragma once

#include <vector>

#include "Vexil/States/StateOperations.h"

class Entity;
class Quad;
class Spawner;
class teBasicCamera;
class tePointLight;
class teProgressBar;

class TestLevel : public GameState
{
public:
    static constexpr int kLights = 400;
    static constexpr int kEnemySetUps = 10;

    static TestLevel& Get();

    void Load() override;
    void Init() override { teNoOp(); }
    void Resume() override;
    void HandleInput() override;
    void Update(float dt) override;
    void Draw() override { teNoOp(); }
    void Pause() override;
    void Free() override { teNoOp(); }
    /// The enemy list emptied (its entities belong to the world), the container and world popped.
    void Unload() override;

    Entity* GetPlayer() const { return m_player; }
    teBasicCamera* GetOwnCamera() const { return m_ownCamera; }
    tePointLight* GetLight(int i) const { return (i >= 0 && i < kLights) ? m_lights[i] : nullptr; }
    teProgressBar* GetHealthBar() const { return m_healthBar; }
    int GetEnemySetUps() const { return m_enemySetUps; }
    size_t GetEnemyCount() const { return m_enemies.size(); }
    static bool MotionBlurFlag();

private:
    void EnemySetUp();

    teProgressBar* m_healthBar = nullptr; ///< owned by the GUI container
    int m_enemySetUps = 0;
    Entity* m_player = nullptr;           ///< the fields below are owned by the world
    std::vector<Entity*> m_enemies;       ///< borrowed
    Spawner* m_spawner = nullptr;
    teBasicCamera* m_ownCamera = nullptr;
    bool m_freeCamera = false;            ///< kept across visits
    tePointLight* m_lights[kLights] = {};
    Quad* m_waterfall = nullptr;
};
