// Small entities that draw procedural geometry: Quad (a unit square in the world, with an
// optional effect), teSSQuad (a screen rectangle in pixels: full-screen passes, HUD and menu
// panels) and tePolygon (a regular polygon of n sides).
//
// Their vertex (and index) data are plain resources of the resource manager under generated
// names (RPT_VERTEXLISTS, RPT_INDEXBUFFERS): a constructor looks the name up first and builds and
// registers the data only when it is absent, so every later instance of the same name shares
// them. Each binds its data to a RenderComponent made as its first component; the component binds
// it through the renderer's caches when the entity's components are drawn, then the entity draws.
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Scene/Entity.h"
#include "Platform/D3D9/D3D9.h"

class RenderComponent;
class Resource;
class teEffect;

/// The vertex of world geometry (36 bytes): the render component's default declaration.
struct teWorldVertex
{
    float x, y, z;
    float nx, ny, nz;
    D3DCOLOR color;
    float u, v;
};
static_assert(sizeof(teWorldVertex) == 36, "world vertices are 36 bytes");
/// The flexible vertex format the world-vertex buffers are created with.
constexpr DWORD teWorldVertexFvf = 0x52;

/// The pre-transformed vertex of screen quads (28 bytes): pixels, with z and rhw.
struct teScreenVertex
{
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};
static_assert(sizeof(teScreenVertex) == 28, "screen vertices are 28 bytes");
constexpr DWORD teScreenVertexFvf = 0x44;

/// The name of a screen quad's shared data: "baseSSQUAD%f%f%f%f", then "%i" when index is not 0.
std::wstring teSSQuadName(float x, float y, float width, float height, int index);

class Quad : public Entity
{
public:
    /// Shown, transform reset, a render component bound to "baseQuad" (built when absent): four
    /// vertices at +-0.5 in the x-y plane in strip order, normal +z, opaque white.
    Quad();
    /// Releases the effect.
    ~Quad() override;

    /// Releases the old effect and references the new one (null draws without an effect).
    virtual void SetEffect(teEffect* effect);
    /// Hands the texture to the first render component and remembers it; nothing without one.
    void SetTexture(Resource* texture);
    /// Components, then the world matrix.
    void Update(float dt) override;
    /// With an effect: gWVP, time, oTexture and every pass; without: the world transform (or the
    /// component's vertex shader's gWVP) and a strip with culling off.
    void Render() override;

    teEffect* GetEffect() const { return m_effect; }
    Resource* GetTexture() const { return m_texture; }
    RenderComponent* GetQuadRenderComponent() const { return m_renderComponent; }

private:
    Resource* m_texture = nullptr;               ///< borrowed
    teEffect* m_effect = nullptr;                ///< referenced
    RenderComponent* m_renderComponent = nullptr; ///< owned by the component list
    uint32_t m_componentIndex = 0;
};

class teSSQuad : public Entity
{
public:
    /// A screen rectangle in pixels. Quads of the same rectangle and index share one vertex
    /// buffer, so moving one moves all of them: callers that move quads independently give them
    /// distinct indices. An existing buffer's vertices (with any transform written into them)
    /// become this quad's own.
    teSSQuad(float x, float y, float width, float height, int index);
    ~teSSQuad() override;

    /// Releases the old effect and references the new one.
    virtual void SetEffect(teEffect* effect);
    /// Hands the texture to the first render component (if any) and remembers it.
    void SetTexture(Resource* texture);
    /// Only when dirty: the rectangle scaled (scale.x, .y) and turned (rotation.z) about its centre
    /// and moved by (position.x, .y) pixels, written into the shared vertex buffer.
    void UpdateWorldMatrix() override;
    void Update(float dt) override;
    /// A strip, through every pass of the effect (time, oTexture) or with the fixed function.
    void Render() override;

    teEffect* GetEffect() const { return m_effect; }
    Resource* GetTexture() const { return m_texture; }
    const teScreenVertex* GetVertices() const { return m_vertices; }
    const D3DXVECTOR2& GetCentre() const { return m_centre; }
    IDirect3DVertexBuffer9* GetVertexBuffer() const { return m_vertexBuffer; }

private:
    Resource* m_texture = nullptr;                 ///< borrowed
    teEffect* m_effect = nullptr;                  ///< referenced
    IDirect3DVertexBuffer9* m_vertexBuffer = nullptr; ///< the shared buffer (borrowed from its resource)
    teScreenVertex m_vertices[4] = {};             ///< as built (or as read from the shared buffer)
    uint32_t m_componentIndex = 0;
    D3DXVECTOR2 m_centre;
    RenderComponent* m_renderComponent = nullptr;  ///< owned by the component list
};

class tePolygon : public Entity
{
public:
    /// A regular polygon of sides corners on a circle of radius 0.5, fanned from the centre;
    /// shared as "basePolygon%i". Zero sides make a polygon with nothing to draw.
    explicit tePolygon(unsigned sides);

    /// The texture of that path from the resource manager (loaded and registered when absent),
    /// handed to the render component.
    void SetTexture(const wchar_t* path);
    void Update(float dt) override;
    /// The world transform, then the n triangles.
    void Render() override;

    unsigned GetSides() const { return m_sides; }
    unsigned GetIndexCount() const { return m_indexCount; }
    unsigned GetVertexCount() const { return m_vertexCount; }

private:
    uint32_t m_componentIndex = 0;
    uint32_t m_sides = 0;
    uint32_t m_indexCount = 0;
    uint32_t m_vertexCount = 0;
    RenderComponent* m_renderComponent = nullptr; ///< owned by the component list
};
