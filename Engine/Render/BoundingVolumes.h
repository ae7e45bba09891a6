// The wireframe debug volumes every mesh makes for itself and the spatial tree makes for its
// nodes: teBoundingBox (on its bases tePrism and teBox) and teBoundingSphereP, with the plain
// records teAABB and teBoundingSphere they report.
//
// Boxes never share their buffers: each takes the next number of a class-wide counter for its
// name "bbox_%i". The resource entries stay in the manager, but a box's buffers are unloaded when
// the box goes, so loading levels over and over does not pile up dead buffers.
#pragma once

#include <cstdint>

#include "Engine/Scene/Entity.h"
#include "Platform/D3D9/D3D9.h"

class RenderComponent;
class Resource;
struct ID3DXMesh;

/// An axis-aligned box: min x, y, z, then max x, y, z.
struct teAABB
{
    float minX, minY, minZ;
    float maxX, maxY, maxZ;
};

/// A sphere: centre x, y, z and radius.
struct teBoundingSphere
{
    float x, y, z;
    float radius;
};

/// The base of the box: the counts of a capped prism. Its own drawing is never used.
class tePrism : public Entity
{
public:
    tePrism();

protected:
    uint32_t m_prismVertexCount = 0;
    uint32_t m_prismIndexCount = 0;
    uint32_t m_componentIndex = 0;
};

/// A coloured box base; it hides itself until a subclass shows it.
class teBox : public tePrism
{
public:
    teBox();

protected:
    D3DCOLOR m_color = 0;
    IDirect3DVertexBuffer9* m_vertexBuffer = nullptr; ///< borrowed from its resource
};

class teBoundingBox : public teBox
{
public:
    /// A box from min to max in color, drawn with culling off when cullOff is set; its buffers
    /// are "bbox_<n>" with n from the class-wide counter.
    teBoundingBox(const D3DXVECTOR3& min, const D3DXVECTOR3& max, D3DCOLOR color, bool cullOff);
    /// Unloads the box's own buffers (the entries stay, released).
    ~teBoundingBox() override;

    /// color := c; a nonzero c also recolours the eight vertices.
    virtual void SetColor(D3DCOLOR c);
    /// min and max through m (D3DXVec3Transform), then SetExtents and the record.
    virtual void TransformBy(const D3DXMATRIX& m);
    /// Rewrites the eight corner positions and stores min and max.
    virtual void SetExtents(const D3DXVECTOR3& min, const D3DXVECTOR3& max);
    /// Stores min and max without touching the buffer; position and scale of the entity.
    virtual void SetExtentsAndPlacement(const D3DXVECTOR3& min, const D3DXVECTOR3& max, const D3DXVECTOR3& position,
                                        const D3DXVECTOR3& scale);
    virtual const teAABB* GetBoxRecord() const { return &m_boxRecord; }
    /// Draws with this matrix instead of the box's own world matrix (borrowed; null: its own).
    virtual void SetParentWorld(const D3DXMATRIX* parentWorld) { m_parentWorld = parentWorld; }

    void Update(float dt) override;
    /// The twelve triangles, untextured, with the parent world when set.
    void Render() override;

    const D3DXVECTOR3& GetMin() const { return m_min; }
    const D3DXMATRIX* GetParentWorld() const { return m_parentWorld; }
    const D3DXVECTOR3& GetMax() const { return m_max; }
    D3DCOLOR GetColor() const { return m_color; }
    IDirect3DVertexBuffer9* GetVertexBuffer() const { return m_vertexBuffer; }
    /// The number the next box takes.
    static int GetNextNumber() { return Counter; }

private:
    void WriteCorners();

    D3DXVECTOR3 m_min, m_max;
    bool m_cullOff = false;
    teAABB m_boxRecord = {};
    const D3DXMATRIX* m_parentWorld = nullptr; ///< borrowed
    RenderComponent* m_renderComponent = nullptr; ///< owned by the component list
    Resource* m_vertexResource = nullptr;         ///< registered with the manager
    Resource* m_indexResource = nullptr;

    static int Counter;
};

class teBoundingSphereP : public Entity
{
public:
    /// A sphere mesh of radius (20 slices, 20 stacks) at the centre in the colour (0xAARRGGBB),
    /// drawn through the "boundingSphere.tevs" vertex shader.
    teBoundingSphereP(float cx, float cy, float cz, float radius, uint32_t argb, bool cullOff);
    /// Releases the sphere mesh.
    ~teBoundingSphereP() override;

    using Entity::SetScale;
    /// radius := base radius x s; the entity's scale (s, s, s).
    virtual void SetScale(float s);
    virtual void SetCentre(float x, float y, float z);
    /// Moves the position by c - centre; centre := c.
    virtual void MoveCentre(const D3DXVECTOR3& c);
    virtual const teBoundingSphere* GetSphereRecord() const { return &m_sphereRecord; }
    /// Alpha, red, green, blue bytes as fractions of 255.
    virtual void SetColor(uint32_t argb);

    void Update(float dt) override;
    /// The sphere mesh with gWVP and the colour on its vertex shader.
    void Render() override;

    float GetRadius() const { return m_radius; }
    const D3DXVECTOR3& GetCentre() const { return m_centre; }
    ID3DXMesh* GetSphereMesh() const { return m_sphereMesh; }
    float GetRed() const { return m_red; }
    float GetGreen() const { return m_green; }
    float GetBlue() const { return m_blue; }
    float GetAlpha() const { return m_alpha; }

private:
    uint32_t m_componentIndex = 0;
    Resource* m_vertexShader = nullptr; ///< the shared shader resource (referenced by the component)
    float m_red = 0.f, m_green = 0.f, m_blue = 0.f, m_alpha = 0.f;
    ID3DXMesh* m_sphereMesh = nullptr; ///< owned
    D3DXVECTOR3 m_centre;
    float m_baseRadius = 0.f, m_radius = 0.f;
    bool m_cullOff = false;
    teBoundingSphere m_sphereRecord = {};
    RenderComponent* m_renderComponent = nullptr; ///< owned by the component list
};
