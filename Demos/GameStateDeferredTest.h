// The deferred-shading test: the platform test scene of eighteen meshes over a large water
// surface, a sky made from the playing intro video, a sun the arrows turn (with its orientation
// marker), four single point lights and seven rings of ten coloured lights orbiting through the
// scene. W, S, A, D, the mouse and pad 0 fly the camera; the pad's shoulders show the G-buffer and
// light-buffer tiles; N held runs "lightData.lua"; P starts a fountain of light particles.
// Deferred shading is on while the state is on top. The clocks and view flags are kept for the
// whole run. Escape held pops.
#pragma once

#include "Vexil/States/StateOperations.h"

class teBasicCamera;
class teDirectionalLight;
class teMesh;
class tePointLight;
class teVideo;

class GameStateDeferredTest : public GameState
{
public:
    static constexpr int kRings = 7;
    static constexpr int kRingLights = 10;

    static GameStateDeferredTest& Get();
    ~GameStateDeferredTest() override;

    void Load() override;
    void Init() override { teNoOp(); }
    /// Camera and world to the renderer, deferred shading on.
    void Resume() override;
    void HandleInput() override;
    void Update(float dt) override;
    void Draw() override { teNoOp(); }
    /// Deferred shading off.
    void Pause() override;
    void Free() override { teNoOp(); }
    /// The GUI container and the world popped, then the video deleted (the sky reads its picture
    /// until its world goes).
    void Unload() override;

    teDirectionalLight* GetSun() const { return m_sun; }
    float GetSunAngle() const { return m_sunAngle; }
    tePointLight* GetRingLight(int ring, int k) const;
    teVideo* GetVideo() const { return m_video; }
    int GetScriptRuns() const { return m_scriptRuns; }
    static float RingClock();

private:
    void PlaceSun();
    void AddFountain();

    float m_mouseDX = 0.f;
    float m_mouseDY = 0.f;
    teBasicCamera* m_ownCamera = nullptr; ///< the scene's objects are owned by the world
    teDirectionalLight* m_sun = nullptr;
    teMesh* m_sunMarker = nullptr;
    float m_sunAngle = 0.f;
    tePointLight* m_rings[kRings][kRingLights] = {};
    tePointLight* m_cameraLight = nullptr;
    tePointLight* m_pulsingLight = nullptr;
    teVideo* m_video = nullptr; ///< owned
    int m_scriptRuns = 0;
};
