// RenderComponent: the device bindings of one piece of procedural geometry (primitives,
// billboards, bounding volumes, screen quads, skyboxes).
//
// Each binding is the device object, its resource id (the key of the renderer's state cache) and
// the Resource whose user count the component holds while bound. Render sets the declaration,
// stream, texture, indices and shaders through the renderer's cached setters; it draws nothing:
// the owning entity issues the draw call after it. The declaration is assembled from element
// kinds (AddVertexElement in vertex order, then BuildVertexDeclaration); its key is the mask of
// the kinds, so components with the same kinds share the renderer's declaration cache entry.
#pragma once

#include <vector>

#include "Engine/Scene/Component.h"
#include "Platform/D3D9/D3D9.h"

class Resource;

/// The element kinds of RenderComponent::AddVertexElement.
enum teVertexElementKind
{
    TVE_POSITION = 0,  ///< FLOAT3 POSITION, 12 bytes
    TVE_NORMAL = 1,    ///< FLOAT3 NORMAL, 12 bytes
    TVE_TEXCOORD = 2,  ///< FLOAT2 TEXCOORD, 8 bytes
    TVE_COLOR = 3,     ///< D3DCOLOR COLOR, 4 bytes
    TVE_FOG = 4,       ///< FLOAT3 FOG, 12 bytes
    TVE_TANGENT = 5,   ///< FLOAT3 TANGENT, 12 bytes
    TVE_BINORMAL = 6,  ///< FLOAT3 BINORMAL, 12 bytes
    TVE_PSIZE = 7,     ///< FLOAT1 PSIZE, 4 bytes
    TVE_POSITIONT = 8, ///< FLOAT4 POSITIONT, 16 bytes
    TVE_TEXCOORD3 = 9, ///< FLOAT3 TEXCOORD, 12 bytes
};

class RenderComponent : public Component
{
public:
    /// Type CT_RENDER, no bindings, and the default declaration built at once on the renderer's
    /// device: POSITION, NORMAL, COLOR, TEXCOORD (stride 36, key 0xF).
    RenderComponent();
    /// The registry's form: as the default constructor; the owner is not recorded.
    explicit RenderComponent(Entity* owner);
    /// Releases the declaration and every bound resource.
    ~RenderComponent() override;

    /// Releases the previous vertex-buffer resource, counts a use of the new one and takes its
    /// buffer (the resource's data) and id. Null unbinds.
    void SetVertexBuffer(Resource* resource);
    /// Only while no index buffer is bound: a later call never replaces it.
    void SetIndexBuffer(Resource* resource);
    /// A texture resource (teTextureBase); anything else binds no texture.
    void SetTexture(Resource* resource);
    /// A tePixelShader / teVertexShader resource.
    void SetPixelShader(Resource* resource);
    void SetVertexShader(Resource* resource);
    /// Appends the element of the kind at the running offset; an unknown kind adds nothing.
    void AddVertexElement(int kind);
    /// Ends the pending elements, takes their mask as key, creates the declaration (replacing the
    /// previous one), stride := the running offset, and starts a new empty list.
    void BuildVertexDeclaration(IDirect3DDevice9* device);

    /// Takes the texture afresh from its resource; gives a bound pixel shader "time" and
    /// "time_cos", both the seconds of the run stopwatch.
    void Update(float dt) override;
    /// The cached binds on the renderer: declaration, stream, texture (stage 0), indices, shaders.
    void Render() override;

    IDirect3DVertexDeclaration9* GetDeclaration() const { return m_declaration; }
    int GetDeclarationKey() const { return m_declarationKey; }
    unsigned GetStride() const { return m_stride; }
    IDirect3DVertexBuffer9* GetVertexBuffer() const { return m_vertexBuffer; }
    IDirect3DIndexBuffer9* GetIndexBuffer() const { return m_indexBuffer; }
    IDirect3DBaseTexture9* GetTexture() const { return m_texture; }
    Resource* GetTextureResource() const { return m_textureResource; }
    Resource* GetVertexBufferResource() const { return m_vertexResource; }
    Resource* GetIndexBufferResource() const { return m_indexResource; }
    Resource* GetVertexShaderResource() const { return m_vertexShaderResource; }

private:
    void BuildDefaultDeclaration();

    IDirect3DIndexBuffer9* m_indexBuffer = nullptr; ///< borrowed from m_indexResource
    int m_indexId = 0;
    IDirect3DVertexDeclaration9* m_declaration = nullptr; ///< owned
    int m_declarationKey = 0;
    IDirect3DBaseTexture9* m_texture = nullptr; ///< borrowed from m_textureResource
    int m_textureId = 0;
    IDirect3DVertexBuffer9* m_vertexBuffer = nullptr; ///< borrowed from m_vertexResource
    int m_vertexId = 0;
    unsigned m_stride = 0;
    IDirect3DPixelShader9* m_pixelShader = nullptr;   ///< borrowed from its resource
    int m_pixelShaderId = 0;
    IDirect3DVertexShader9* m_vertexShader = nullptr; ///< borrowed from its resource
    int m_vertexShaderId = 0;
    // The resources whose user count the component holds (null when unbound).
    Resource* m_textureResource = nullptr;
    Resource* m_vertexResource = nullptr;
    Resource* m_indexResource = nullptr;
    Resource* m_pixelShaderResource = nullptr;
    Resource* m_vertexShaderResource = nullptr;
    std::vector<D3DVERTEXELEMENT9> m_pending;
    int32_t m_offset = 0;
    int32_t m_mask = 0;
};
