/*
 * Draws a shared mesh resource as a world entity and keeps the bounds used to cull it. Loading
 * ends in Bind, which takes a reference on the resource, scans its vertices for a model-space box
 * and sphere, and places them through UpdateBounds. Update rebuilds the world matrix when the
 * transform is dirty and moves the bounds with it; Render then tests the world box against the
 * camera and draws the subsets with the matrix left by the last rebuild. The effect is either the
 * general one held by the mesh or one borrowed from its creator, who may also run the passes.
 */
#include "Engine/Render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "Engine/Core/FileIO.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Render/BoundingVolumes.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Effect.h"
#include "Engine/Render/MeshResource.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/Texture.h"
#include "Engine/Scene/World.h"
#include "Platform/Win32/Path.h"

namespace
{
const wchar_t kGeneralEffect[] = L"Resources\\Shaders\\Effects\\general.fx";

uint32_t DeclTypeSize(BYTE type)
{
    switch (type)
    {
    case D3DDECLTYPE_FLOAT1: return 4;
    case D3DDECLTYPE_FLOAT2: return 8;
    case D3DDECLTYPE_FLOAT3: return 12;
    case D3DDECLTYPE_FLOAT4: return 16;
    case D3DDECLTYPE_SHORT4:
    case D3DDECLTYPE_SHORT4N:
    case D3DDECLTYPE_USHORT4N:
    case D3DDECLTYPE_FLOAT16_4: return 8;
    case D3DDECLTYPE_UNUSED: return 0;
    default: return 4; // D3DCOLOR, UBYTE4(N), SHORT2(N), USHORT2N, UDEC3, DEC3N, FLOAT16_2
    }
}

D3DXVECTOR3 ReadPosition(const void* positions, unsigned index, uint32_t stride)
{
    D3DXVECTOR3 p;
    std::memcpy(&p, static_cast<const unsigned char*>(positions) + static_cast<size_t>(index) * stride, sizeof p);
    return p;
}
} // namespace

// Takes the stride from the element just before the end marker, which relies on that element lying
// last in the vertex. FLOAT3 at 0, FLOAT3 at 12 and FLOAT2 at 24 give 24 + 8 = 32. Null elements
// leave both results at 0.
void teScanDeclaration(const D3DVERTEXELEMENT9* elements, unsigned count, uint32_t* stride, uint32_t* positionOffset)
{
    *stride = 0;
    *positionOffset = 0;
    if (!elements)
        return;
    for (unsigned i = 0; i < count; ++i)
    {
        const D3DVERTEXELEMENT9& e = elements[i];
        if (e.Stream == 0xFF && e.Type == D3DDECLTYPE_UNUSED)
        {
            if (i > 0)
                *stride = static_cast<uint32_t>(elements[i - 1].Offset) + DeclTypeSize(elements[i - 1].Type);
            return;
        }
        if (e.Stream == 0 && e.Usage == D3DDECLUSAGE_POSITION)
            *positionOffset = e.Offset;
    }
}

void teComputeBoundingBox(const void* positions, unsigned count, uint32_t stride, teBoxRecord* box)
{
    *box = teBoxRecord();
    if (!positions || count == 0)
        return;
    const D3DXVECTOR3 first = ReadPosition(positions, 0, stride);
    float* v = box->v;
    // Both corners start at the first vertex rather than at zero, otherwise the origin would be
    // pulled into the box: x values from 5 to 7 must give 5..7, not 0..7.
    v[0] = v[3] = first.x;
    v[1] = v[4] = first.y;
    v[2] = v[5] = first.z;
    for (unsigned i = 1; i < count; ++i)
    {
        const D3DXVECTOR3 p = ReadPosition(positions, i, stride);
        v[0] = std::min(v[0], p.x);
        v[1] = std::min(v[1], p.y);
        v[2] = std::min(v[2], p.z);
        v[3] = std::max(v[3], p.x);
        v[4] = std::max(v[4], p.y);
        v[5] = std::max(v[5], p.z);
    }
}

// The first pass finds the mean, the second the largest squared distance from it, so one square
// root is enough. Points at x = 0, 0 and 3 give centre 1 and radius 2, which is not the smallest
// enclosing sphere.
void teComputeBoundingSphere(const void* positions, unsigned count, uint32_t stride, teSphereRecord* sphere)
{
    *sphere = teSphereRecord();
    if (!positions || count == 0)
        return;
    D3DXVECTOR3 sum(0.f, 0.f, 0.f);
    for (unsigned i = 0; i < count; ++i)
        sum += ReadPosition(positions, i, stride);
    sphere->centre = sum / static_cast<float>(count);
    float radiusSq = 0.f;
    for (unsigned i = 0; i < count; ++i)
    {
        const D3DXVECTOR3 d = ReadPosition(positions, i, stride) - sphere->centre;
        radiusSq = std::max(radiusSq, D3DXVec3Dot(&d, &d));
    }
    sphere->radius = std::sqrt(radiusSq);
}

teMesh::teMesh()
{
    m_typeId = ETID_MESH;
    ResetTransform();
    Show();
    m_components.reserve(5);
    D3DXMatrixIdentity(&m_scaleMatrix);
    m_ownEffect.Acquire(kGeneralEffect, 2);
    m_effect = m_ownEffect.Get();
}

teMesh::teMesh(teEffect* effect, bool ownerDriven) : m_ownerDriven(ownerDriven), m_effect(effect)
{
    m_typeId = ETID_MESH;
    ResetTransform();
    Show();
    m_components.reserve(5);
    D3DXMatrixIdentity(&m_scaleMatrix);
}

teMesh::~teMesh()
{
    m_boundingBox.reset();
    m_boundingSphere.reset();
    if (m_mesh)
        m_mesh->Release();
    m_mesh = nullptr;
}

void teMesh::LoadMesh(const wchar_t* path)
{
    ResourceManager* manager = teGetResourceManager();
    // Loading happens once: a later path is ignored instead of replacing the bound resource. A
    // lookup that returns null leaves m_loaded clear, so loading can be tried again.
    if (m_loaded || !manager || !path)
        return;
    Bind(manager->GetMesh(path, 2));
}

void teMesh::LoadMesh(const wchar_t* directory, const wchar_t* file, int)
{
    ResourceManager* manager = teGetResourceManager();
    if (m_loaded || !manager || !directory || !file)
        return;
    Bind(manager->GetMeshFromFile(directory, file, 2));
}

void teMesh::LoadMeshFrom(const char* directory, const char* fileName)
{
    if (!directory || !fileName)
        return;
    const auto widen = [](const char* text) {
        std::wstring wide;
        // Going through unsigned char keeps bytes above 127 positive: 0xE9 becomes 0x00E9, where a
        // signed char would widen to 0xFFE9.
        for (const char* c = text; *c; ++c)
            wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
        return wide;
    };
    LoadMesh(widen(directory).c_str(), widen(fileName).c_str());
}

void teMesh::Bind(teMeshResource* mesh)
{
    if (!mesh)
        return;
    m_mesh = mesh;
    m_mesh->AddRef();
    // Set before the bounds are known, so a mesh whose layout or vertex buffer cannot be read
    // still counts as loaded, with a local box of zeros.
    m_loaded = true;

    ID3DXMesh* d3dMesh = m_mesh->GetMesh();
    D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
    if (!d3dMesh || FAILED(d3dMesh->GetDeclaration(declaration)))
        return;
    teScanDeclaration(declaration, MAX_FVF_DECL_SIZE, &m_stride, &m_positionOffset);
    // A declaration without a readable stride gives no bounds rather than reads at stride 0.
    if (m_stride < m_positionOffset + sizeof(D3DXVECTOR3))
        return;
    void* data = nullptr;
    if (FAILED(d3dMesh->LockVertexBuffer(D3DLOCK_READONLY, &data)) || !data)
        return;
    // The smaller count keeps both scans inside the locked buffer if the resource and the D3D mesh
    // disagree.
    const unsigned count = std::min<unsigned>(m_mesh->GetVertexCount(), d3dMesh->GetNumVertices());
    const unsigned char* positions = static_cast<const unsigned char*>(data) + m_positionOffset;
    teComputeBoundingBox(positions, count, m_stride, &m_localBox);
    teComputeBoundingSphere(positions, count, m_stride, &m_sphere);
    // positions points into the locked memory, so the unlock has to wait for both scans.
    d3dMesh->UnlockVertexBuffer();
    m_worldBox = m_localBox;
    // The debug volumes of the model box and sphere.
    const float* l = m_localBox.v;
    m_boundingBox.reset(new teBoundingBox(D3DXVECTOR3(l[0], l[1], l[2]), D3DXVECTOR3(l[3], l[4], l[5]),
                                          D3DCOLOR_ARGB(192, 30, 150, 255), true));
    m_boundingSphere.reset(new teBoundingSphereP(m_sphere.centre.x, m_sphere.centre.y, m_sphere.centre.z,
                                                 m_sphere.radius, D3DCOLOR_ARGB(255, 0, 255, 0), true));
    // A parent may have been set before the box existed, when SetParentTransform had nothing to
    // hand it to.
    m_boundingBox->SetParentWorld(m_parentWorld);
    // Called directly because the transform may already be clean, and UpdateWorldMatrix would then
    // skip the new bounds.
    UpdateBounds();
}

void teMesh::UpdateWorldMatrix()
{
    if (!m_dirty)
        return;
    D3DXMatrixTranslation(&m_translationMatrix, m_position.x, m_position.y, m_position.z);
    D3DXMATRIX rx, ry, rz, rxy;
    D3DXMatrixRotationX(&rx, m_rotation.x);
    D3DXMatrixRotationY(&ry, m_rotation.y);
    D3DXMatrixRotationZ(&rz, m_rotation.z);
    // D3DX treats points as row vectors, so the left factor acts first: scale, the X, Y and Z
    // rotations, then translation. Without rotation, x = 1 with scale 2 and translation 10 gives
    // 12; translating first would give 22.
    D3DXMatrixMultiply(&rxy, &rx, &ry);
    D3DXMatrixMultiply(&m_rotationMatrix, &rxy, &rz);
    D3DXMatrixScaling(&m_scaleMatrix, m_scale.x, m_scale.y, m_scale.z);
    D3DXMATRIX scaledRotation;
    D3DXMatrixMultiply(&scaledRotation, &m_scaleMatrix, &m_rotationMatrix);
    D3DXMatrixMultiply(&m_world, &scaledRotation, &m_translationMatrix);
    UpdateBounds();
    m_dirty = false;
    m_changed = true;
}

void teMesh::UpdateBounds() { UpdateBoundsAt(m_position, m_rotation, m_scale); }

void teMesh::UpdateBoundsAt(const D3DXVECTOR3& position, const D3DXVECTOR3& rotation, const D3DXVECTOR3& scale)
{
    (void)rotation;
    if (!m_loaded)
        return;
    const float* l = m_localBox.v;
    float* w = m_worldBox.v;
    // Scaled and moved, never rotated: a negative scale swaps the corners, so they are sorted.
    for (int axis = 0; axis < 3; ++axis)
    {
        const float s = axis == 0 ? scale.x : axis == 1 ? scale.y : scale.z;
        const float p = axis == 0 ? position.x : axis == 1 ? position.y : position.z;
        // With local extents -1 and 3, scale -2 and position 10, a is 12 and b is 4, so the world
        // extents become 4 and 12.
        const float a = l[axis] * s + p;
        const float b = l[axis + 3] * s + p;
        w[axis] = std::min(a, b);
        w[axis + 3] = std::max(a, b);
    }
    // The model centre is added without scale or rotation, and the radius stays in model units
    // with its scale kept apart in m_sphereScale.
    m_sphereCentre = position + m_sphere.centre;
    m_sphereScale = std::max(scale.x, std::max(scale.y, scale.z));
    if (m_boundingBox)
        m_boundingBox->SetExtentsAndPlacement(D3DXVECTOR3(l[0], l[1], l[2]), D3DXVECTOR3(l[3], l[4], l[5]), position,
                                              scale);
    if (m_boundingSphere)
    {
        m_boundingSphere->SetCentre(m_sphereCentre.x, m_sphereCentre.y, m_sphereCentre.z);
        m_boundingSphere->SetScale(m_sphereScale);
    }
}

void teMesh::SetParentTransform(const D3DXMATRIX* world, const D3DXMATRIX* rotation)
{
    // Render reads the matrix through this pointer, so the owner can change it without another
    // call but must clear it before the matrix goes away.
    m_parentWorld = world;
    m_parentRotation = rotation;
    if (m_boundingBox)
        m_boundingBox->SetParentWorld(world);
}

void teMesh::ClearParentTransform()
{
    m_parentWorld = nullptr;
    m_parentRotation = nullptr;
    if (m_boundingBox)
        m_boundingBox->SetParentWorld(nullptr);
}

void teMesh::Update(float dt)
{
    Entity::Update(dt);
    UpdateWorldMatrix();
    if (m_boundingBox)
        m_boundingBox->Update(dt);
    if (m_boundingSphere)
        m_boundingSphere->Update(dt);
}

void teMesh::Render()
{
    Entity::Render();
    teRenderer* renderer = teGetRenderer();
    teBasicCamera* camera = renderer ? renderer->GetCurrentCamera() : nullptr;
    ID3DXMesh* d3dMesh = m_mesh ? m_mesh->GetMesh() : nullptr;
    teEffect* effect = m_effect;
    const bool ready = effect && effect->IsLoaded() && effect->GetEffect();
    if (!m_shown || !m_loaded || !d3dMesh || !camera || !ready)
    {
        m_changed = false;
        return;
    }
    // The world box comes from the mesh's own placement and knows nothing of the parent matrix, so
    // a parented mesh cannot be judged by it.
    if (!m_parentWorld && !camera->IsBoxVisible(m_worldBox.v))
    {
        m_changed = false;
        return;
    }
    // DrawSubset binds vertex buffer, index buffer and declaration straight on the device, so the
    // renderer's record of them, and of material and texture, is dropped before drawing.
    renderer->InvalidateIndices();
    renderer->InvalidateMaterial();
    renderer->InvalidateStreamSource();
    renderer->InvalidateTexture();
    renderer->InvalidateVertexDeclaration();

    if (!m_ownerDriven)
    {
        effect->SetTechnique(renderer->IsDeferredShading() ? "deferredRendererGPass" : "forwardRenderer");
        effect->Begin();
    }
    const D3DXMATRIX* world = m_parentWorld ? m_parentWorld : &m_world;
    // An owner-driven mesh without a parent leaves mWorld untouched; with a parent, the parent's
    // matrix is sent even inside the owner's pass.
    if (m_parentWorld || !m_ownerDriven)
        effect->SetMatrix("mWorld", world);
    D3DXMATRIX wvp;
    D3DXMatrixMultiply(&wvp, world, camera->GetViewProjectionMatrix());
    effect->SetMatrix("mWorldViewProj", &wvp);
    // An owner-driven mesh is already inside a begun pass, where D3DX effects hand changed
    // parameters to the device only on a commit. The commit after the texture changes below has
    // the same reason.
    effect->CommitChanges();

    // A mesh without materials still draws subset 0: GetMaterial(0) is then null and the material
    // call is skipped.
    const unsigned subsets = std::max(1u, m_mesh->GetMaterialCount());
    const unsigned passes = m_ownerDriven ? 1u : effect->GetPassCount();
    for (unsigned pass = 0; pass < passes; ++pass)
    {
        if (!m_ownerDriven)
            effect->BeginPass();
        for (unsigned i = 0; i < subsets; ++i)
        {
            if (!m_ownerDriven)
            {
                if (const D3DMATERIAL9* material = m_mesh->GetMaterial(i))
                    renderer->SetMaterial(material, 0, true);
                renderer->SetTexture(m_mesh->GetDiffuseTexture(i), 0, 0, true);
                effect->SetDiffuseMap(m_mesh->GetDiffuseTexture(i));
                effect->SetNormalMap(m_mesh->GetNormalTexture(i));
                effect->SetSpecularMap(m_mesh->GetSpecularTexture(i));
                effect->CommitChanges();
            }
            d3dMesh->DrawSubset(i);
        }
        if (!m_ownerDriven)
            effect->EndPass();
    }
    if (!m_ownerDriven)
        effect->End();
    if (m_debugBounds)
    {
        renderer->BeginRenderStates();
        renderer->PushRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
        renderer->CommitRenderStates();
        if ((m_debugBounds & 1u) && m_boundingBox)
            m_boundingBox->Render();
        if ((m_debugBounds & 2u) && m_boundingSphere)
            m_boundingSphere->Render();
        renderer->PopRenderStates();
    }
    renderer->InvalidateStateCache();
    m_changed = false;
}

void teMesh::Save(teFileIO& file)
{
    Entity::Save(file);
    file.AddData("SHITIHSITHSITHSITHSITHSIHTISHTISHTSHIT", static_cast<unsigned>(GetComponentCount()));
    file.AddData("SizeOfcPoints", static_cast<unsigned>(m_collisionPoints.size()));
    for (const D3DXVECTOR2& point : m_collisionPoints)
    {
        file.BeginGroup("CollisionPoints");
        file.AddData("Points", point);
    }
    // Ending and restarting the write leaves the last CollisionPoints group, so the keys below
    // land at root level, where Load looks for OverWorldTransf.
    file.EndWrite();
    file.BeginWrite();
    file.AddData("ValidMesh", m_loaded ? 1 : 0);
    file.AddData("Stride", static_cast<unsigned>(m_stride));
    file.AddData("PosOffset", static_cast<unsigned>(m_positionOffset));
    file.AddData("OverWorldTransf", m_overWorldTransform ? 1 : 0);
}

void teMesh::Load(teFileIO& file)
{
    Entity::Load(file);
    // Entity::Load leaves the reader outside any group: the root-level flag is found from here.
    // The collision points stay as they are: the level editor rebuilds them from the outline.
    int over = m_overWorldTransform ? 1 : 0;
    // over starts from the current flag, so the mesh keeps its setting if the read leaves the
    // variable alone.
    file.GetData("OverWorldTransf", over);
    m_overWorldTransform = over != 0;
}

void teSpawnStaticMesh(const char* path)
{
    if (!path)
        return;
    // Widened one character at a time, as scripts hand plain ASCII paths.
    std::wstring wide;
    for (const char* c = path; *c; ++c)
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
    if (!WinIsConfinedPath(wide))
    {
        WindowManager::ConsolePrint(L"teSpawnStaticMesh: %s leaves the game folder\n", wide.c_str());
        return;
    }
    // Without an active world there is nothing to hand the mesh to, so this is tested before the
    // mesh is created.
    teWorld* world = teWorld::GetActive();
    if (!world)
        return;
    teMesh* mesh = new teMesh();
    mesh->LoadMesh(wide.c_str());
    world->AddEntity(mesh, ET_GENERAL);
}

bool teMesh::GetWorldBox(D3DXVECTOR3* boxMin, D3DXVECTOR3* boxMax) const
{
    // The outputs are left unwritten on false, so callers must test the result before using them.
    if (!m_loaded)
        return false;
    *boxMin = D3DXVECTOR3(m_worldBox.v[0], m_worldBox.v[1], m_worldBox.v[2]);
    *boxMax = D3DXVECTOR3(m_worldBox.v[3], m_worldBox.v[4], m_worldBox.v[5]);
    return true;
}
