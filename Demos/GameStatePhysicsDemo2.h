// Physics demo 2, a sandbox: a rope bridge of eight planks pinned between two static blocks, the
// game's player beside it, and keys that drop random crates (1), add jointed brick pairs (J press),
// start a butterfly-curve particle effect (P), fire laser (Left Alt) and spiral (Left Control)
// shots, and save (J held) or load (L held) the player as "playertest.xml". Escape pressed pops.
// The facing and the laser density are kept for the whole run. Everything made lives in the
// state's world and goes with it in Unload.
#pragma once

#include "Platform/D3DX9/Math.h"
#include "Vexil/States/StateOperations.h"

class Entity;
class teBasicCamera;
class teRigidBody;

class GameStatePhysicsDemo2 : public GameState
{
public:
    static constexpr int kPlanks = 8;

    static GameStatePhysicsDemo2& Get();

    void Load() override;
    void Init() override { teNoOp(); }
    void Resume() override { StateResumeCamera(m_ownCamera); }
    void HandleInput() override;
    void Update(float dt) override {}
    void Draw() override { teNoOp(); }
    void Pause() override { teNoOp(); }
    void Free() override { teNoOp(); }
    void Unload() override;

    Entity* GetPlayer() const { return m_player; }
    teRigidBody* GetPlank(int i) const { return (i >= 0 && i < kPlanks) ? m_planks[i] : nullptr; }
    teRigidBody* GetBlock(int j) const { return (j == 0 || j == 1) ? m_blocks[j] : nullptr; }
    static bool FacingRight();
    static float ShotDensity();

private:
    void AddCrate();
    void AddBrickPair();
    void AddButterfly();
    void Shoot(bool laser);
    void SavePlayer();
    bool LoadPlayer();

    Entity* m_player = nullptr;           ///< owned by the world
    teBasicCamera* m_ownCamera = nullptr; ///< owned by the world
    teRigidBody* m_planks[kPlanks] = {};  ///< owned by the physics world
    teRigidBody* m_blocks[2] = {};
};

/// A brick: a polygon entity of the sides (textured "bricks.jpg", scaled by size) with a matching
/// polygon body at the position and angle, added to the active world; its body, or null.
teRigidBody* PhysicsDemoAddBrick(int sides, float size, float angle, const D3DXVECTOR3& position);
/// The butterfly curve: r = e^cos t - 2 cos 4t - (t / 12)^5, the point (r sin t, r cos t, 0).
D3DXVECTOR3 PhysicsDemoCurve(float t);
