/*
 * Keeps one geometry's device bindings and passes them to the renderer just before its owner
 * draws. A vertex layout is made in two steps: AddVertexElement gathers entries while advancing a
 * running offset and a mask, then BuildVertexDeclaration turns them into the declaration, stride
 * and key and starts over. The setters hold a use of a resource and cache the raw device pointer
 * and id taken from it. Update refreshes the texture pointer and shader time, and Render hands the
 * cached values on.
 */
#include "Engine/Render/RenderComponent.h"

#include "Engine/Render/PrimitiveSupport.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/Resource.h"
#include "Engine/Render/Shader.h"
#include "Engine/Render/Texture.h"

namespace
{
struct ElementKind
{
    D3DDECLTYPE type;
    D3DDECLUSAGE usage;
    int size;
};

// Indexed directly by teVertexElementKind, so the rows must stay in the enum's order; size is how
// far the running offset moves. TVE_COLOR, 3, picks the fourth row: D3DCOLOR, 4 bytes.
const ElementKind kElementKinds[] = {
    {D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 12},  {D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 12},
    {D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, 8},   {D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 4},
    {D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_FOG, 12},       {D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TANGENT, 12},
    {D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_BINORMAL, 12},  {D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 4},
    {D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 16}, {D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_TEXCOORD, 12},
};

/// Releases the old resource, counts a use of the new one.
void Rebind(Resource*& slot, Resource* resource)
{
    if (slot)
        slot->Release();
    slot = resource;
    if (slot)
        slot->AddRef();
}
} // namespace

RenderComponent::RenderComponent()
{
    m_typeId = CT_RENDER;
    BuildDefaultDeclaration();
}

RenderComponent::RenderComponent(Entity*) : RenderComponent() {}

RenderComponent::~RenderComponent()
{
    if (m_declaration)
        m_declaration->Release();
    for (Resource* resource :
         {m_textureResource, m_vertexResource, m_indexResource, m_pixelShaderResource, m_vertexShaderResource})
        if (resource)
            resource->Release();
}

// The offsets come out as 0, 12, 24 and 28 with a stride of 36, the layout of teWorldVertex.
// Colour goes before the texture coordinates although its kind number is higher, because call
// order sets the offsets.
void RenderComponent::BuildDefaultDeclaration()
{
    AddVertexElement(TVE_POSITION);
    AddVertexElement(TVE_NORMAL);
    AddVertexElement(TVE_COLOR);
    AddVertexElement(TVE_TEXCOORD);
    BuildVertexDeclaration(teDrawDevice());
}

void RenderComponent::SetVertexBuffer(Resource* resource)
{
    Rebind(m_vertexResource, resource);
    m_vertexBuffer = teSharedVertexBuffer(resource);
    m_vertexId = resource ? resource->GetId() : 0;
}

void RenderComponent::SetIndexBuffer(Resource* resource)
{
    // The first index buffer stays for the component's lifetime, and null is ignored, so unlike
    // the other setters this one cannot unbind.
    if (m_indexResource || !resource)
        return;
    Rebind(m_indexResource, resource);
    m_indexBuffer = teSharedIndexBuffer(resource);
    m_indexId = resource->GetId();
}

void RenderComponent::SetTexture(Resource* resource)
{
    Rebind(m_textureResource, resource);
    // A resource of another class leaves m_texture null, so Render skips the texture, yet its use
    // and id are still held.
    auto* texture = dynamic_cast<teTextureBase*>(resource);
    m_texture = texture ? texture->GetTexture() : nullptr;
    m_textureId = resource ? resource->GetId() : 0;
}

void RenderComponent::SetPixelShader(Resource* resource)
{
    Rebind(m_pixelShaderResource, resource);
    auto* shader = dynamic_cast<tePixelShader*>(resource);
    m_pixelShader = shader ? shader->GetShader() : nullptr;
    m_pixelShaderId = resource ? resource->GetId() : 0;
}

void RenderComponent::SetVertexShader(Resource* resource)
{
    Rebind(m_vertexShaderResource, resource);
    auto* shader = dynamic_cast<teVertexShader*>(resource);
    m_vertexShader = shader ? shader->GetShader() : nullptr;
    m_vertexShaderId = resource ? resource->GetId() : 0;
}

void RenderComponent::AddVertexElement(int kind)
{
    if (kind < 0 || kind >= static_cast<int>(sizeof kElementKinds / sizeof kElementKinds[0]))
        return;
    const ElementKind& element = kElementKinds[kind];
    D3DVERTEXELEMENT9 entry;
    entry.Stream = 0;
    entry.Offset = static_cast<WORD>(m_offset);
    entry.Type = static_cast<BYTE>(element.type);
    entry.Method = D3DDECLMETHOD_DEFAULT;
    entry.Usage = static_cast<BYTE>(element.usage);
    entry.UsageIndex = 0;
    m_pending.push_back(entry);
    m_offset += element.size;
    // One bit per kind: the default kinds 0, 1, 3 and 2 give 1 + 2 + 8 + 4 = 15 as the key.
    m_mask |= 1 << kind;
}

void RenderComponent::BuildVertexDeclaration(IDirect3DDevice9* device)
{
    m_pending.push_back(D3DVERTEXELEMENT9 D3DDECL_END());
    m_declarationKey = m_mask;
    if (m_declaration)
        m_declaration->Release();
    m_declaration = nullptr;
    if (device)
        device->CreateVertexDeclaration(m_pending.data(), &m_declaration);
    m_pending.clear();
    m_stride = static_cast<unsigned>(m_offset);
    m_offset = 0;
    m_mask = 0;
}

void RenderComponent::Update(float)
{
    if (auto* texture = dynamic_cast<teTextureBase*>(m_textureResource))
        m_texture = texture->GetTexture();
    if (auto* shader = dynamic_cast<tePixelShader*>(m_pixelShaderResource))
    {
        const float seconds = teRunSeconds();
        shader->SetFloat("time", seconds);
        shader->SetFloat("time_cos", seconds);
    }
}

void RenderComponent::Render()
{
    teRenderer* renderer = teGetRenderer();
    if (!renderer)
        return;
    // The declaration and both shaders are passed even when null, so a shader from an earlier draw
    // does not carry over. A null buffer or texture is skipped instead, which leaves whatever was
    // bound before in place.
    renderer->SetVertexDeclaration(m_declaration, m_declarationKey);
    if (m_vertexBuffer)
        renderer->SetStreamSource(m_vertexBuffer, m_stride, m_vertexId);
    if (m_texture)
        renderer->SetTexture(m_texture, 0, m_textureId, false);
    if (m_indexBuffer)
        renderer->SetIndices(m_indexBuffer, m_indexId);
    renderer->SetVertexShader(m_vertexShader, m_vertexShaderId);
    renderer->SetPixelShader(m_pixelShader, m_pixelShaderId);
}
