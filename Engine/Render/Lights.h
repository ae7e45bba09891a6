// The lights of the deferred renderer: entities of the world's light list, drawn in the light
// pass (teScreenViewport). Each runs its effect over the G-buffer and adds its light into the
// light buffer:
// - teDirectionalLight lights the whole screen from one direction; all directional lights share
//   one full-screen quad and one private effect "directionalLight.fx", made by the first and
//   deleted by the last;
// - tePointLight lights a sphere of LightRadius around its position, fading to the rim; its
//   effect "pointLight.fx" (shared through the resource manager) runs on the sphere mesh
//   "Resources\Meshes\Sphere\sphere.x" scaled to the radius, and only when the current camera
//   can see the sphere's box.
// A light whose effect did not load draws nothing.
#pragma once

#include <memory>

#include "Engine/Scene/Entity.h"
#include "Platform/D3D9/D3D9.h"
#include "Platform/D3DX9/Math.h"

class teEffect;
class teFileIO;
class teMesh;
class teScreenQuadBuffer;

class teBaseLight : public Entity
{
public:
    /// Position (0, 0, 0), Color (1, 1, 1); the live light count + 1.
    teBaseLight();
    ~teBaseLight() override;

    void SetColor(float r, float g, float b) { m_color = D3DXVECTOR3(r, g, b); }
    /// Each byte x 1/255.
    void SetColorBytes(int r, int g, int b);
    void GetColor(D3DXVECTOR3& out) const { out = m_color; }
    const D3DXVECTOR3& GetColor() const { return m_color; }

    /// "positionRenderTarget", "normalRenderTarget", "diffuseRenderTarget" and
    /// "specularRenderTarget" := the screen viewport's G-buffer targets 1, 2, 4 and 8.
    void BindGBuffer(teEffect* effect);
    /// "fHalfPixel", "fLightColor", "fCameraPosition" and "mInverseViewProjection" (the current
    /// camera's, when there is one).
    virtual void SetShaderParameters(teEffect* effect);

    /// Entity::Save, then the 3-vector line "Color".
    void Save(teFileIO& file) override;
    /// Entity::Load, then "Color". The file's exceptions pass to the caller.
    void Load(teFileIO& file) override;

    /// Lights of every kind alive now.
    static int GetLightCount();

protected:
    D3DXVECTOR3 m_color;
};

class teDirectionalLight : public teBaseLight
{
public:
    /// The first directional light makes the shared quad and effect. Aim (0, 0, 0); Direction
    /// = -position.
    teDirectionalLight();
    /// The last directional light deletes the shared quad and effect.
    ~teDirectionalLight() override;

    /// Aim := (x, y, z); Direction := Aim - position.
    void SetAim(float x, float y, float z);
    const D3DXVECTOR3& GetAim() const { return m_aim; }
    /// Aim - position, not normalised.
    const D3DXVECTOR3& GetDirection() const { return m_direction; }
    /// Direction := Aim - position; no components, no world matrix.
    void Update(float dt) override;
    /// When shown and the shared effect is loaded: every pass of it over the full-screen quad.
    void Render() override;
    /// The base parameters, "fLightDirection" and "envTexture" (the default skybox's cube of the
    /// active world; none is bound without one).
    void SetShaderParameters(teEffect* effect) override;
    /// The base lines, then "Aim" and "Direction".
    void Save(teFileIO& file) override;
    void Load(teFileIO& file) override;

    /// The shared effect (null while no directional light exists).
    static teEffect* GetSharedEffect();
    static int GetDirectionalCount();

private:
    D3DXVECTOR3 m_aim;
    D3DXVECTOR3 m_direction;
};

class tePointLight : public teBaseLight
{
public:
    /// Intensity 1, radius 8, the sphere from the resource manager; the first point light takes
    /// the shared effect. Transform reset, shown.
    tePointLight();
    ~tePointLight() override;

    using Entity::SetPosition;
    void SetPosition(float x, float y, float z) override;
    /// LightRadius := |r|; the light's scale := (|r|, |r|, |r|).
    void SetRadius(float r);
    float GetRadius() const { return m_radius; }
    void SetIntensity(float intensity) { m_intensity = intensity; }
    float GetIntensity() const { return m_intensity; }
    /// When the current camera is at most LightRadius from the light: ChCullMode set and the
    /// device's cull mode made D3DCULL_CCW for this draw (the previous mode is restored after it).
    void CheckCameraInside();
    bool GetChCullMode() const { return m_chCullMode; }
    /// The world matrix, the components.
    void Update(float dt) override;
    /// When shown, loaded and the sphere's box is visible to the current camera: the parameters
    /// with "fReachDepth" (GetReachDepth for that camera and the device's viewport), every pass of
    /// the shared effect over the sphere, then the components.
    void Render() override;
    /// The base parameters, "fLightIntensity", "fLightRadius" and "fLightPosition".
    void SetShaderParameters(teEffect* effect) override;
    /// The base lines, then "LightRadius", "LightIntensity" and "ChCullMode".
    void Save(teFileIO& file) override;
    /// The base lines and the three values; the position is applied again so the volume follows,
    /// and the radius made non-negative with the light's and the volume's scale set to it.
    void Load(teFileIO& file) override;
    /// The light volume's box (min x, y, z, max x, y, z): the sphere mesh's world box, or the
    /// cube of the radius around the position while the sphere has none.
    void GetVolumeBox(float box[6]) const;
    /// The deepest stored depth (the camera's projection through the viewport's depth range) that
    /// a point within `radius` of `centre` can have, widened a little; 1 when the light lies behind
    /// the camera. The light's pass skips the pixels behind it, which it would add nothing to.
    static float GetReachDepth(const D3DXMATRIX& view, const D3DXMATRIX& projection, float minZ, float maxZ,
                               const D3DXVECTOR3& centre, float radius);
    /// The light volume (owned; driven by the light's passes).
    teMesh* GetSphere() const { return m_sphere.get(); }

    static teEffect* GetSharedEffect();
    static int GetPointCount();

private:
    std::unique_ptr<teMesh> m_sphere;
    float m_radius = 8.f;
    float m_intensity = 1.f;
    bool m_chCullMode = false;
    DWORD m_savedCullMode = D3DCULL_CW;
};
