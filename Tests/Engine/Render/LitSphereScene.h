// The lit sphere scene the deferred frame tests draw on the real device, headless: the deferred
// pipeline's content copied in, the unit sphere at the origin (a SphereProp through "general.fx")
// under a camera five units in front of it, and the presented frame read back at screen points
// or where world points show. The test adds its lights and forward entities to the world.
#pragma once

#include <memory>

#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Effect.h"
#include "Engine/Render/MeshResource.h"
#include "Engine/Scene/World.h"
#include "Tests/Support/RenderFixture.h"

struct Rgb
{
    int r, g, b;
};

/// The colour channels of 0xAARRGGBB.
Rgb SplitRgb(D3DCOLOR c);

/// A 1 x 1 managed texture of one colour.
IDirect3DTexture9* SolidTexture(IDirect3DDevice9* device, D3DCOLOR color);

/// A camera at (0, 0, -distance) looking at the origin, square.
teBasicCamera* NewCameraOnTheOrigin(float distance);

/// A sphere mesh of the given radius at the entity's position through "general.fx", with the
/// technique the renderer's deferred flag selects, as the engine's meshes draw.
class SphereProp : public Entity
{
public:
    SphereProp(teMeshResource* mesh, IDirect3DTexture9* diffuse, IDirect3DTexture9* specular, float radius = 1.f);
    void Render() override;

    int renders = 0; ///< the draws that reached the mesh

private:
    teMeshResource* m_mesh;
    IDirect3DTexture9* m_diffuse;
    IDirect3DTexture9* m_specular;
    float m_radius;
    teEffect m_effect;
};

class LitSphereScene : public RenderFixture
{
protected:
    static constexpr unsigned kSize = 64;

    LitSphereScene();
    void TearDown() override;

    /// The renderer, the world with the grey (or the given diffuse colour) sphere of no specular
    /// light, and the camera; made after the content is staged, since the renderer loads it.
    void Build(D3DCOLOR diffuseColor = 0xFF808080u);
    /// Everything Build made, gone again (the content may change before the next Build).
    void DropScene();
    void Frame(bool deferred);

    /// The presented frame's pixel (read from the back buffer, as the program's frames are).
    Rgb Pixel(unsigned column, unsigned row) const;
    /// The presented frame's pixel where the world point shows; -1s off the screen.
    Rgb Pixel(float x, float y, float z) const;
    /// Where the world point shows on the screen (the camera of the last frame).
    void Project(float x, float y, float z, unsigned* column, unsigned* row) const;
    unsigned Column(float x, float y, float z) const;

    std::unique_ptr<teWorld> world;
    std::unique_ptr<teBasicCamera> camera;
    teMeshResource* sphereMesh = nullptr;
    IDirect3DTexture9* diffuse = nullptr;
    IDirect3DTexture9* specular = nullptr; ///< black
};
