// The scene the intro run and the credits share: an endless corridor of three 600-unit floor
// segments lit by rows of blue point lights, a glowing backdrop, black bars at the top and the
// bottom of the screen, a spinning green runner and a black cover that fades the picture in, seen
// by a camera that flies along the corridor. The corridor is built into the active world, which
// owns every entity; the owning state keeps this record between its Load and its Unload.
#pragma once

class Entity;
class teBasicCamera;
class teEffect;
class teMesh;
class tePointLight;
class teSSQuad;
class teWorld;

struct vxCorridorSegment
{
    float x = 0.f;
    teMesh* floor = nullptr;              ///< owned by the world
    tePointLight* lights[48] = {};        ///< owned by the world
};

class vxCorridor
{
public:
    static constexpr int kLights = 48;

    /// Camera, segments 1 to 3 (floor, then lights 12 apart), backdrop, bars, runner and cover
    /// in the active world, in the order the states' Load gives; the cover's "blanking" is 1.
    void Build(float screenWidth, float screenHeight);
    /// Forgets every pointer (the world that owned them is gone).
    void Clear();

    /// The segment that has fallen 200 units behind the camera moves ahead of the other two.
    void Recycle();
    /// While the camera is past x 900: folds it back into the loop by the amount it overshot
    /// (camera speed x dt + 600 more), runs the camera's own update with dt 0, and puts the
    /// segments back at -600, 0 and 600.
    void Loop(float cameraSpeed, float dt);
    /// The segment's floor at its x and its lights at (x - 300 + 12.5 i, 3, -8).
    void Place(vxCorridorSegment& segment);
    /// spin -= 20 dt; the runner's z rotation := spin.
    void Spin(float* spin, float dt);

    teBasicCamera* camera = nullptr;
    Entity* runner = nullptr;
    teSSQuad* cover = nullptr;
    teEffect* coverEffect = nullptr; ///< the manager's blank.fx (referenced by the cover)
    vxCorridorSegment segments[3];
    float screenWidth = 1280.f;
    float screenHeight = 720.f;
};

/// The drawing target's size in pixels (the renderer's screen rectangle; 1280 x 720 without one).
void vxScreenSize(float* width, float* height);
