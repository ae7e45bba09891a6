// Effect-driven surfaces levels place in their worlds.
//
// teWater: a water surface, the first subset of the mesh "water.x" drawn with "water.fx": noise
// moving with time bends the surface, which reflects the sky's cube map (the active world's
// default skybox; none is bound while the world has no skybox) and fades into its own colour.
//
// teWaterfallObject: a refracting waterfall. Its body is an owner-driven mesh child drawn with
// "waterfall.fx" over the composited scene behind it (the screen viewport's "compositeRT").
#pragma once

#include <cstdint>

#include "Engine/Scene/Entity.h"

class teEffect;
class teFilePath;
class teMesh;
class teMeshResource;
class teTexture;
class teTextureBase;

class teWater : public Entity
{
public:
    /// argb is a packed colour (alpha in the high byte); each byte becomes a component / 255.
    teWater(float waveSpeed, float noiseSpeed, float reflect, float fadeBias, float fadeExp, uint32_t argb);
    /// Releases the noise texture, the effect and the mesh.
    ~teWater() override;

    void Update(float dt) override;
    void Render() override;

    float WaveSpeed = 0.f;
    float NoiseSpeed = 0.f;
    float FadeBias = 0.f;
    float FadeExp = 0.f;
    float Reflect = 0.f;
    float WaterColor[4] = {0.f, 0.f, 0.f, 0.f}; ///< r, g, b, a

    float GetTime() const { return m_time; }
    teEffect* GetEffect() const { return m_effect; }
    teMeshResource* GetMesh() const { return m_mesh; }

private:
    float m_time = 0.f;
    teEffect* m_effect = nullptr;            ///< referenced
    teMeshResource* m_mesh = nullptr;        ///< referenced
    teTextureBase* m_noiseTexture = nullptr; ///< referenced
};

class teWaterfallObject : public Entity
{
public:
    /// Index of refraction 1.309; the resources; the mesh "Resources\Meshes\waterfall\waterfall_01.x".
    teWaterfallObject();
    /// Releases the three resources; the child belongs to the model component.
    ~teWaterfallObject() override;

    /// Replaces the child: the old one leaves the model component, a new owner-driven mesh of the
    /// waterfall's effect is loaded from the path and added as model child.
    void SetMesh(const teFilePath& path);
    void SetIndexOfRefraction(float value) { m_indexOfRefraction = value; }
    float GetIndexOfRefraction() const { return m_indexOfRefraction; }

    void Update(float dt) override;
    void Render() override;

    teMesh* GetChild() const { return m_child; }
    teEffect* GetEffect() const { return m_effect; }

private:
    teMesh* m_child = nullptr; ///< owned by the model component
    float m_indexOfRefraction = 1.309f;
    teTextureBase* m_noiseTexture = nullptr; ///< referenced
    teTexture* m_colorTexture = nullptr;     ///< referenced
    teEffect* m_effect = nullptr;            ///< referenced
};
