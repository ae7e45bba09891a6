/*
 * Draws boxes and spheres that mark volumes in the world. A box keeps its corners in a vertex
 * buffer of its own, which is locked and rewritten when its colour or extents change; a sphere
 * keeps one fixed mesh and changes through its transform and shader constants. Both constructors
 * also fill a plain record of the volume beside the drawable data. Update refreshes the world
 * matrix for Render, which talks to the device directly and therefore invalidates the renderer's
 * cached bindings that it bypasses.
 */
#include "Engine/Render/BoundingVolumes.h"

#include <cstring>
#include <string>

#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/PrimitiveSupport.h"
#include "Engine/Render/Primitives.h"
#include "Engine/Render/RenderComponent.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/Shader.h"
#include "Engine/Render/Texture.h"
#include "Platform/D3DX9/D3DX9.h"
#include "Platform/Win32/WideFormat.h"

// Numbers the buffer names (bbox_0, bbox_1 and so on), so each box has its own pair and rewriting
// one box's vertices leaves the others alone.
int teBoundingBox::Counter = 0;

namespace
{
const wchar_t* const kSphereShader = L"Resources\\Shaders\\VertexShaders\\boundingSphere.tevs";

// Two triangles per face, in the order min z, max z, min x, max x, max y, min y. The numbers rely
// on the corner order of Corner, so change both together.
const WORD kBoxIndices[36] = {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6, 4, 5, 1, 4, 1, 0,
                              3, 2, 6, 3, 6, 7, 1, 5, 6, 1, 6, 2, 4, 0, 3, 4, 3, 7};

/// Corner i of the box: 0-3 on the min-z face, 4-7 on the max-z face (see kBoxIndices).
D3DXVECTOR3 Corner(int i, const D3DXVECTOR3& min, const D3DXVECTOR3& max)
{
    // Corner 3, for example, is high in x, low in y and below 4, which gives (max.x, min.y,
    // min.z).
    static const bool highX[8] = {false, false, true, true, false, false, true, true};
    static const bool highY[8] = {false, true, true, false, false, true, true, false};
    return D3DXVECTOR3(highX[i] ? max.x : min.x, highY[i] ? max.y : min.y, i >= 4 ? max.z : min.z);
}

/// A render-state block with culling off, when asked for; Pop closes it.
bool PushCullOff(teRenderer* renderer, bool cullOff)
{
    // Nothing was opened in this case, so the caller must pop only when the result is true.
    if (!cullOff)
        return false;
    renderer->BeginRenderStates();
    renderer->PushRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    renderer->CommitRenderStates();
    return true;
}
} // namespace

// --- Bases --------------------------------------------------------------------------------------

tePrism::tePrism()
{
    m_typeId = ETID_PRIMITIVE;
}

teBox::teBox()
{
    Hide();
}

// --- teBoundingBox ------------------------------------------------------------------------------

teBoundingBox::teBoundingBox(const D3DXVECTOR3& min, const D3DXVECTOR3& max, D3DCOLOR color, bool cullOff)
    : m_min(min), m_max(max), m_cullOff(cullOff)
{
    Show();
    ResetTransform();
    m_color = color;
    m_renderComponent = new RenderComponent();
    if (AddComponent(m_renderComponent) != 0)
    {
        delete m_renderComponent;
        m_renderComponent = nullptr;
    }
    const std::wstring name = WinFormatW(L"bbox_%i", Counter++);
    teWorldVertex vertices[8];
    for (int i = 0; i < 8; ++i)
    {
        const D3DXVECTOR3 p = Corner(i, min, max);
        // These two flags become the texture coordinates: u is 1 on the max-x side and v is 1 at
        // the bottom, so corner 0 gets (0, 1) and corner 2 gets (1, 0).
        const float highX = (i == 2 || i == 3 || i == 6 || i == 7) ? 1.f : 0.f;
        const float lowY = (i == 0 || i == 3 || i == 4 || i == 7) ? 1.f : 0.f;
        vertices[i] = {p.x, p.y, p.z, 0.f, 0.f, i < 4 ? -1.f : 1.f, color, highX, lowY};
    }
    m_vertexResource = teAddSharedVertexBuffer(name, vertices, sizeof vertices, teWorldVertexFvf);
    m_indexResource = teAddSharedIndexBuffer(name, kBoxIndices, sizeof kBoxIndices);
    m_vertexBuffer = teSharedVertexBuffer(m_vertexResource);
    if (m_renderComponent)
    {
        m_renderComponent->SetVertexBuffer(m_vertexResource);
        m_renderComponent->SetIndexBuffer(m_indexResource);
    }
    m_boxRecord = {min.x, min.y, min.z, max.x, max.y, max.z};
    UpdateWorldMatrix();
}

teBoundingBox::~teBoundingBox()
{
    // Nobody else binds a box's buffers: give them back now rather than at shut-down.
    if (m_vertexResource)
        m_vertexResource->Unload(true);
    if (m_indexResource)
        m_indexResource->Unload(true);
}

void teBoundingBox::SetColor(D3DCOLOR c)
{
    m_color = c;
    // Colour 0 is stored but not written to the vertices, which keep their previous colour.
    // Without a buffer the colour is likewise only stored.
    if (c == 0 || !m_vertexBuffer)
        return;
    teWorldVertex* vertices = nullptr;
    if (FAILED(m_vertexBuffer->Lock(0, 8 * sizeof(teWorldVertex), reinterpret_cast<void**>(&vertices), 0)))
        return;
    // The lock uses flags 0 and not a discard, so the positions, normals and texture coordinates
    // left unwritten here survive.
    for (int i = 0; i < 8; ++i)
        vertices[i].color = c;
    m_vertexBuffer->Unlock();
}

void teBoundingBox::WriteCorners()
{
    teWorldVertex* vertices = nullptr;
    if (!m_vertexBuffer ||
        FAILED(m_vertexBuffer->Lock(0, 8 * sizeof(teWorldVertex), reinterpret_cast<void**>(&vertices), 0)))
        return;
    // Only positions are rewritten. Each index keeps its place on the box, so its normal, colour
    // and texture coordinates still fit.
    for (int i = 0; i < 8; ++i)
    {
        const D3DXVECTOR3 p = Corner(i, m_min, m_max);
        vertices[i].x = p.x;
        vertices[i].y = p.y;
        vertices[i].z = p.z;
    }
    m_vertexBuffer->Unlock();
}

void teBoundingBox::SetExtents(const D3DXVECTOR3& min, const D3DXVECTOR3& max)
{
    m_min = min;
    m_max = max;
    // The extents are already stored by now, so they hold even if the lock fails and the vertices
    // stay as they were.
    WriteCorners();
}

void teBoundingBox::TransformBy(const D3DXMATRIX& m)
{
    D3DXVECTOR4 min4, max4;
    // Each corner is transformed as a point with w = 1 and the resulting w is dropped, so there is
    // no perspective divide. A translation by (10, 0, 0) turns x extents -1 and 1 into 9 and 11.
    D3DXVec3Transform(&min4, &m_min, &m);
    D3DXVec3Transform(&max4, &m_max, &m);
    const D3DXVECTOR3 min(min4.x, min4.y, min4.z), max(max4.x, max4.y, max4.z);
    SetExtents(min, max);
    m_boxRecord = {min.x, min.y, min.z, max.x, max.y, max.z};
}

void teBoundingBox::SetExtentsAndPlacement(const D3DXVECTOR3& min, const D3DXVECTOR3& max,
                                           const D3DXVECTOR3& position, const D3DXVECTOR3& scale)
{
    // Stores the extents and changes the placement without rewriting the vertex buffer or the box
    // record.
    m_min = min;
    m_max = max;
    SetPosition(position);
    SetScale(scale);
}

void teBoundingBox::Update(float dt)
{
    Entity::Update(dt);
    UpdateWorldMatrix();
}

void teBoundingBox::Render()
{
    Entity::Render();
    m_componentIndex = GetComponentCount();
    teRenderer* renderer = teGetRenderer();
    if (IsShown() && renderer)
    {
        IDirect3DDevice9* device = renderer->GetDevice();
        const bool pushed = PushCullOff(renderer, m_cullOff);
        // The next line unbinds the texture on the device itself, so the renderer must forget the
        // one it believes is bound.
        renderer->InvalidateTexture();
        device->SetTexture(0, nullptr);
        // A parent matrix, when set, replaces the box's own world matrix; the two are not
        // combined.
        device->SetTransform(D3DTS_WORLD, m_parentWorld ? m_parentWorld : &m_world);
        // 8 vertices and 12 triangles match the 36 entries of kBoxIndices.
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 8, 0, 12);
        if (pushed)
            renderer->PopRenderStates();
    }
    m_changed = false;
}

// --- teBoundingSphereP --------------------------------------------------------------------------

teBoundingSphereP::teBoundingSphereP(float cx, float cy, float cz, float radius, uint32_t argb, bool cullOff)
    : m_centre(cx, cy, cz), m_baseRadius(radius), m_radius(radius), m_cullOff(cullOff)
{
    m_typeId = ETID_PRIMITIVE;
    ResetTransform();
    Show();
    SetColor(argb);
    m_renderComponent = new RenderComponent();
    if (AddComponent(m_renderComponent) != 0)
    {
        delete m_renderComponent;
        m_renderComponent = nullptr;
    }
    if (IDirect3DDevice9* device = teDrawDevice())
        if (FAILED(D3DXCreateSphere(device, radius, 20, 20, &m_sphereMesh, nullptr)))
            m_sphereMesh = nullptr;
    m_sphereRecord = {cx, cy, cz, radius};
    if (ResourceManager* manager = teGetResourceManager())
    {
        // Look for a shader that is already loaded first, so that later spheres reuse it.
        m_vertexShader = manager->Find(RPT_VERTEXSHADERS, kSphereShader);
        if (!m_vertexShader)
            m_vertexShader = manager->GetVertexShader(kSphereShader, 1, "vs_main", 2);
    }
    if (m_renderComponent && m_vertexShader)
        m_renderComponent->SetVertexShader(m_vertexShader);
    SetPosition(m_centre);
    UpdateWorldMatrix();
}

teBoundingSphereP::~teBoundingSphereP()
{
    if (m_sphereMesh)
        m_sphereMesh->Release();
}

void teBoundingSphereP::SetScale(float s)
{
    // Scales from the base radius, not the current one, so calls do not accumulate: base 2 with
    // scale 3 gives 6, and a following scale of 1 gives 2 again.
    m_radius = m_baseRadius * s;
    m_sphereRecord.radius = m_radius;
    Entity::SetScale(s, s, s);
    UpdateWorldMatrix();
}

void teBoundingSphereP::SetCentre(float x, float y, float z)
{
    m_centre = D3DXVECTOR3(x, y, z);
    SetPosition(x, y, z);
    UpdateWorldMatrix();
}

void teBoundingSphereP::MoveCentre(const D3DXVECTOR3& c)
{
    // Moves by the difference, so this must run before m_centre is overwritten. From (1, 0, 0) to
    // (4, 0, 0) the step is (3, 0, 0).
    Translate(c - m_centre);
    m_centre = c;
    m_sphereRecord.x = c.x;
    m_sphereRecord.y = c.y;
    m_sphereRecord.z = c.z;
    UpdateWorldMatrix();
}

void teBoundingSphereP::SetColor(uint32_t argb)
{
    // Unpacks ARGB bytes to the range 0 to 1 for the shader: 0x80FF0000 gives alpha 128/255, about
    // 0.502, red 1, and green and blue 0.
    m_alpha = static_cast<float>((argb >> 24) & 0xFF) * (1.f / 255.f);
    m_red = static_cast<float>((argb >> 16) & 0xFF) * (1.f / 255.f);
    m_green = static_cast<float>((argb >> 8) & 0xFF) * (1.f / 255.f);
    m_blue = static_cast<float>(argb & 0xFF) * (1.f / 255.f);
}

void teBoundingSphereP::Update(float dt)
{
    Entity::Update(dt);
    UpdateWorldMatrix();
}

void teBoundingSphereP::Render()
{
    Entity::Render();
    m_componentIndex = GetComponentCount();
    teRenderer* renderer = teGetRenderer();
    if (IsShown() && renderer && m_sphereMesh)
    {
        IDirect3DDevice9* device = renderer->GetDevice();
        const bool pushed = PushCullOff(renderer, m_cullOff);
        renderer->InvalidateTexture();
        device->SetTexture(0, nullptr);
        if (auto* shader = dynamic_cast<teVertexShader*>(m_vertexShader))
        {
            // The sphere's placement reaches the shader only through this matrix, as no world
            // transform is set on the device. Without a current camera it is the world matrix
            // alone.
            D3DXMATRIX wvp = m_world;
            if (renderer->GetCurrentCamera())
                D3DXMatrixMultiply(&wvp, &m_world, renderer->GetCurrentCamera()->GetViewProjectionMatrix());
            shader->SetMatrix("gWVP", &wvp);
            shader->SetFloat("gCRed", m_red);
            shader->SetFloat("gCGreen", m_green);
            shader->SetFloat("gCBlue", m_blue);
            shader->SetFloat("gCAlpha", m_alpha);
        }
        // A mesh from D3DXCreateSphere has a single subset, number 0.
        m_sphereMesh->DrawSubset(0);
        // The mesh binds its own buffers and format on the device behind the renderer's cache.
        renderer->InvalidateStreamSource();
        renderer->InvalidateIndices();
        renderer->InvalidateVertexDeclaration();
        if (pushed)
            renderer->PopRenderStates();
    }
    // Cleared even when the sphere is hidden or has no mesh.
    m_changed = false;
}
