/*
 * Builds and draws flat shapes: a quad in the world, a quad in screen pixels and a regular
 * polygon. Each constructor looks up its vertex data by a generated name, creates it on first use
 * and hands it to a render component. Update brings the transform up to date, then Render runs the
 * components and issues the draw call, through an effect if a quad has one. World shapes are moved
 * by a matrix at draw time, whereas the screen quad rewrites its vertices on the CPU. Rendering
 * also clears the changed flag.
 */
#include "Engine/Render/Primitives.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Engine/Core/WindowManager.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Effect.h"
#include "Engine/Render/PrimitiveSupport.h"
#include "Engine/Render/RenderComponent.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/Shader.h"
#include "Engine/Render/Texture.h"
#include "Platform/Win32/WideFormat.h"

namespace
{
constexpr D3DCOLOR kOpaqueWhite = 0xFFFFFFFFu;

/// world x the current camera's view-projection (the world alone without a camera).
D3DXMATRIX WorldViewProjection(const D3DXMATRIX& world)
{
    // Direct3D maths uses row vectors, so the world matrix stands on the left of the
    // view-projection.
    D3DXMATRIX wvp = world;
    teRenderer* renderer = teGetRenderer();
    if (renderer && renderer->GetCurrentCamera())
        D3DXMatrixMultiply(&wvp, &world, renderer->GetCurrentCamera()->GetViewProjectionMatrix());
    return wvp;
}

/// The first render component among the entity's components, or null.
RenderComponent* FirstRenderComponent(const Entity& entity)
{
    return dynamic_cast<RenderComponent*>(entity.GetComponent(CT_RENDER));
}

// A nonzero result from AddComponent means the entity did not take the component, so it is deleted
// here. Callers must expect null.
RenderComponent* AttachRenderComponent(Entity* entity)
{
    auto* component = new RenderComponent();
    if (entity->AddComponent(component) != 0)
    {
        delete component;
        return nullptr;
    }
    return component;
}

// The slot holds one reference to its effect. Passing null just drops it, which is how the
// destructors use this.
void SwapEffect(teEffect*& slot, teEffect* effect)
{
    if (slot)
        slot->Release();
    slot = effect;
    if (slot)
        slot->AddRef();
}

/// Draws a two-triangle strip through every pass of the effect.
void DrawStripPasses(teEffect* effect, IDirect3DDevice9* device, uint32_t* passIndex)
{
    // The counter belongs to the calling entity, which lends its component index for the loop;
    // afterwards it equals the pass count.
    for (*passIndex = 0; *passIndex < effect->GetPassCount(); ++*passIndex)
    {
        effect->BeginPass();
        device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        effect->EndPass();
    }
}

// Null, or a resource that is not a texture, gives null.
IDirect3DBaseTexture9* DeviceTexture(Resource* resource)
{
    auto* texture = dynamic_cast<teTextureBase*>(resource);
    return texture ? texture->GetTexture() : nullptr;
}
} // namespace

// --- Quad ---------------------------------------------------------------------------------------

Quad::Quad()
{
    m_typeId = ETID_PRIMITIVE;
    ResetTransform();
    Show();
    m_components.reserve(3);
    m_renderComponent = AttachRenderComponent(this);
    Resource* data = teFindSharedBuffer(RPT_VERTEXLISTS, L"baseQuad");
    if (!data)
    {
        // A unit square around the origin, so the entity's scale is its size. The order top left,
        // bottom left, top right, bottom right makes the strip's triangles 0-1-2 and 1-2-3.
        const teWorldVertex vertices[4] = {
            {-0.5f, 0.5f, 0.f, 0.f, 0.f, 1.f, kOpaqueWhite, 0.f, 0.f},
            {-0.5f, -0.5f, 0.f, 0.f, 0.f, 1.f, kOpaqueWhite, 0.f, 1.f},
            {0.5f, 0.5f, 0.f, 0.f, 0.f, 1.f, kOpaqueWhite, 1.f, 0.f},
            {0.5f, -0.5f, 0.f, 0.f, 0.f, 1.f, kOpaqueWhite, 1.f, 1.f},
        };
        data = teAddSharedVertexBuffer(L"baseQuad", vertices, sizeof vertices, teWorldVertexFvf);
    }
    if (m_renderComponent)
        m_renderComponent->SetVertexBuffer(data);
    UpdateWorldMatrix();
}

Quad::~Quad()
{
    SwapEffect(m_effect, nullptr);
}

void Quad::SetEffect(teEffect* effect)
{
    SwapEffect(m_effect, effect);
}

void Quad::SetTexture(Resource* texture)
{
    // Without a component neither copy of the texture changes, so the one used by the effect path
    // and the component's stay the same.
    RenderComponent* component = FirstRenderComponent(*this);
    if (!component)
        return;
    component->SetTexture(texture);
    m_texture = texture;
}

void Quad::Update(float dt)
{
    Entity::Update(dt);
    UpdateWorldMatrix();
}

void Quad::Render()
{
    // The components have to run first: the draw calls below set no vertex stream of their own.
    Entity::Render();
    m_componentIndex = GetComponentCount();
    teRenderer* renderer = teGetRenderer();
    // A hidden quad still clears its changed flag.
    if (!IsShown() || !renderer)
    {
        m_changed = false;
        return;
    }
    IDirect3DDevice9* device = renderer->GetDevice();
    const D3DXMATRIX wvp = WorldViewProjection(m_world);
    if (m_effect)
    {
        m_effect->Begin();
        m_effect->SetMatrix("gWVP", &wvp);
        m_effect->SetFloat("time", teRunSeconds());
        m_effect->SetTexture("oTexture", DeviceTexture(m_texture));
        m_effect->CommitChanges();
        DrawStripPasses(m_effect, device, &m_componentIndex);
        m_effect->End();
    }
    else
    {
        // Without an effect, a vertex shader gets the combined matrix. The fixed pipeline gets
        // only the world matrix and uses the view and projection already set on the device.
        auto* shader = m_renderComponent ? dynamic_cast<teVertexShader*>(m_renderComponent->GetVertexShaderResource())
                                         : nullptr;
        if (shader)
            shader->SetMatrix("gWVP", &wvp);
        else
            device->SetTransform(D3DTS_WORLD, &m_world);
        renderer->BeginRenderStates();
        // Culling is off so that the quad shows from both sides.
        renderer->PushRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        renderer->CommitRenderStates();
        device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        renderer->PopRenderStates();
    }
    m_changed = false;
}

// --- teSSQuad -----------------------------------------------------------------------------------

std::wstring teSSQuadName(float x, float y, float width, float height, int index)
{
    // The name is the key for sharing: quads with the same rectangle and index use one device
    // buffer, which UpdateWorldMatrix overwrites. A different index gives a quad its own buffer.
    // Rectangle (0, 0, 800, 600) with index 2 ends in "800.000000600.0000002"; index 0 adds
    // nothing.
    std::wstring name = WinFormatW(L"baseSSQUAD%f%f%f%f", x, y, width, height);
    if (index != 0)
        name += WinFormatW(L"%i", index);
    return name;
}

teSSQuad::teSSQuad(float x, float y, float width, float height, int index)
    : m_centre(x + width / 2.f, y + height / 2.f)
{
    m_typeId = ETID_PRIMITIVE;
    Show();
    ResetTransform();
    m_components.reserve(3);
    m_renderComponent = AttachRenderComponent(this);
    if (m_renderComponent)
    {
        // The elements must follow the field order of teScreenVertex: position with rhw, colour,
        // texture coordinates.
        m_renderComponent->AddVertexElement(TVE_POSITIONT);
        m_renderComponent->AddVertexElement(TVE_COLOR);
        m_renderComponent->AddVertexElement(TVE_TEXCOORD);
        m_renderComponent->BuildVertexDeclaration(teDrawDevice());
    }
    const std::wstring name = teSSQuadName(x, y, width, height, index);
    Resource* data = teFindSharedBuffer(RPT_VERTEXLISTS, name);
    if (data)
    {
        m_vertexBuffer = teSharedVertexBuffer(data);
        void* bytes = nullptr;
        // m_vertices is the copy that later moves start from, so both branches fill it: this one
        // from the shared buffer, the other from the new corners.
        if (m_vertexBuffer && SUCCEEDED(m_vertexBuffer->Lock(0, sizeof m_vertices, &bytes, D3DLOCK_READONLY)))
        {
            std::memcpy(m_vertices, bytes, sizeof m_vertices);
            m_vertexBuffer->Unlock();
        }
    }
    else
    {
        // Direct3D 9 pixel centres: -0.5 puts the rectangle's texels onto its pixels.
        const float left = x - 0.5f, top = y - 0.5f, right = x + width - 0.5f, bottom = y + height - 0.5f;
        // For x = 0 and width = 800 the edges lie at -0.5 and 799.5. The coordinates are already
        // in pixels, with rhw 1, so no camera applies.
        const teScreenVertex built[4] = {
            {left, top, 0.f, 1.f, kOpaqueWhite, 0.f, 0.f},
            {left, bottom, 0.f, 1.f, kOpaqueWhite, 0.f, 1.f},
            {right, top, 0.f, 1.f, kOpaqueWhite, 1.f, 0.f},
            {right, bottom, 0.f, 1.f, kOpaqueWhite, 1.f, 1.f},
        };
        std::memcpy(m_vertices, built, sizeof built);
        data = teAddSharedVertexBuffer(name, built, sizeof built, teScreenVertexFvf);
        m_vertexBuffer = teSharedVertexBuffer(data);
    }
    if (m_renderComponent)
        m_renderComponent->SetVertexBuffer(data);
    // The vertices stand as built until the quad is moved.
    m_dirty = false;
}

teSSQuad::~teSSQuad()
{
    SwapEffect(m_effect, nullptr);
}

void teSSQuad::SetEffect(teEffect* effect)
{
    SwapEffect(m_effect, effect);
}

void teSSQuad::SetTexture(Resource* texture)
{
    if (RenderComponent* component = FirstRenderComponent(*this))
        component->SetTexture(texture);
    m_texture = texture;
}

void teSSQuad::UpdateWorldMatrix()
{
    if (!m_dirty)
        return;
    // Scaling and rotation work about the centre, and the position is an offset from where the
    // quad was built. With x = 0, width = 100 and scale 2 on both axes, the edges -0.5 and 99.5 go
    // to -51 and 149; position x = 10 then moves both by 10.
    const D3DXVECTOR2 scaling(m_scale.x, m_scale.y);
    const D3DXVECTOR2 translation(m_position.x, m_position.y);
    // The scaling rotation of 1 radian (not 0) is how the screen quads have always been placed.
    D3DXMatrixTransformation2D(&m_world, &m_centre, 1.0f, &scaling, &m_centre, m_rotation.z, &translation);
    void* bytes = nullptr;
    if (m_vertexBuffer && SUCCEEDED(m_vertexBuffer->Lock(0, sizeof m_vertices, &bytes, 0)))
    {
        // Each move starts from m_vertices and not from the buffer's contents, so transforms do
        // not pile up from one update to the next.
        teScreenVertex moved[4];
        for (int i = 0; i < 4; ++i)
        {
            // rhw is 1 and goes in as the w component, which is what lets the matrix's translation
            // take effect.
            const D3DXVECTOR4 from(m_vertices[i].x, m_vertices[i].y, m_vertices[i].z, m_vertices[i].rhw);
            D3DXVECTOR4 to;
            D3DXVec4Transform(&to, &from, &m_world);
            moved[i] = m_vertices[i];
            moved[i].x = to.x;
            moved[i].y = to.y;
            moved[i].z = 0.f;
            moved[i].rhw = 1.f;
        }
        std::memcpy(bytes, moved, sizeof moved);
        m_vertexBuffer->Unlock();
    }
    m_dirty = false;
    m_changed = true;
}

void teSSQuad::Update(float dt)
{
    Entity::Update(dt);
    UpdateWorldMatrix();
}

void teSSQuad::Render()
{
    Entity::Render();
    m_componentIndex = GetComponentCount();
    teRenderer* renderer = teGetRenderer();
    if (IsShown() && renderer)
    {
        IDirect3DDevice9* device = renderer->GetDevice();
        if (m_effect)
        {
            // No matrix is set, since the vertices are already in screen space.
            m_effect->SetFloat("time", teRunSeconds());
            // Without a texture the effect keeps the one it has, whereas Quad passes null.
            if (m_texture)
                m_effect->SetTexture("oTexture", DeviceTexture(m_texture));
            m_effect->CommitChanges();
            m_effect->Begin();
            DrawStripPasses(m_effect, device, &m_componentIndex);
            m_effect->End();
        }
        else
            device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    }
    m_changed = false;
}

// --- tePolygon ----------------------------------------------------------------------------------

tePolygon::tePolygon(unsigned sides) : m_sides(sides), m_vertexCount(sides + 1)
{
    m_typeId = ETID_PRIMITIVE;
    ResetTransform();
    Show();
    m_components.reserve(5);
    m_renderComponent = AttachRenderComponent(this);
    // One triangle per side, each with three indices: 4 sides give 5 vertices and 12 indices.
    m_indexCount = sides ? 3 * sides : 0;
    const std::wstring name = WinFormatW(L"basePolygon%i", static_cast<int>(sides));
    Resource* vertices = teFindSharedBuffer(RPT_VERTEXLISTS, name);
    Resource* indices = teFindSharedBuffer(RPT_INDEXBUFFERS, name);
    // Vertices and indices are created together under one name, so the vertex lookup decides for
    // both.
    if (!vertices && sides > 0)
    {
        std::vector<teWorldVertex> built;
        // The centre is vertex 0, which every triangle of the fan shares; the rim vertices follow
        // from 1.
        built.push_back({0.f, 0.f, 0.f, 0.f, 0.f, 1.f, kOpaqueWhite, 0.5f, 0.5f});
        // With 4 sides the step is pi/2 and the rim is (0.5, 0), (0, 0.5), (-0.5, 0), (0, -0.5).
        // Texture v runs downwards, so y is subtracted: the second point gets (0.5, 0).
        const float step = 6.2831855f / static_cast<float>(sides);
        for (m_componentIndex = 0; m_componentIndex < sides; ++m_componentIndex)
        {
            const float a = static_cast<float>(m_componentIndex) * step;
            const float x = 0.5f * std::cos(a), y = 0.5f * std::sin(a);
            built.push_back({x, y, 0.f, 0.f, 0.f, 1.f, kOpaqueWhite, x + 0.5f, 0.5f - y});
        }
        std::vector<WORD> fan;
        // For 4 sides the loop adds 0-1-2, 0-2-3 and 0-3-4, and the line after it closes the ring
        // with 0-4-1. The indices are 16-bit, so sides must not exceed 65535.
        for (unsigned i = 1; i < sides; ++i)
            fan.insert(fan.end(), {0, static_cast<WORD>(i), static_cast<WORD>(i + 1)});
        fan.insert(fan.end(), {0, static_cast<WORD>(sides), 1});
        vertices = teAddSharedVertexBuffer(name, built.data(), static_cast<unsigned>(built.size() * sizeof built[0]),
                                           teWorldVertexFvf);
        indices = teAddSharedIndexBuffer(name, fan.data(), static_cast<unsigned>(fan.size() * sizeof fan[0]));
    }
    if (m_renderComponent)
    {
        m_renderComponent->SetVertexBuffer(vertices);
        m_renderComponent->SetIndexBuffer(indices);
    }
    UpdateWorldMatrix();
}

void tePolygon::SetTexture(const wchar_t* path)
{
    ResourceManager* manager = teGetResourceManager();
    // Without a manager, path or component the current texture stays.
    if (!manager || !path || !m_renderComponent)
        return;
    // A texture already registered under the path is reused; the file is requested only when none
    // is found.
    Resource* texture = manager->Find(RPT_TEXTURES, path);
    if (!texture)
        texture = manager->GetTexture2D(path, 2);
    m_renderComponent->SetTexture(texture);
}

void tePolygon::Update(float dt)
{
    Entity::Update(dt);
    UpdateWorldMatrix();
}

void tePolygon::Render()
{
    Entity::Render();
    m_componentIndex = GetComponentCount();
    teRenderer* renderer = teGetRenderer();
    // Zero sides have no triangles (their closing triangle would reach past the one vertex).
    if (IsShown() && renderer && m_sides > 0)
    {
        // Only the world matrix is set here; view and projection are those already on the device.
        renderer->GetDevice()->SetTransform(D3DTS_WORLD, &m_world);
        // The counts must match the constructor's buffers: sides + 1 vertices and one triangle per
        // side.
        renderer->GetDevice()->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, m_sides + 1, 0, m_sides);
    }
    m_changed = false;
}
