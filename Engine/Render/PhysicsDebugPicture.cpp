/*
 * Draws each stored physics primitive by its dynamic type, reusing one billboard for points and
 * one arrow mesh for lines. The constructor makes both, and Draw does nothing until IsReady finds
 * the arrow's mesh loaded. Each primitive is placed, updated and rendered before the next one
 * moves the same object, so these steps cannot be batched.
 */
#include "Engine/Render/PhysicsDebugPicture.h"

#include <cmath>

#include "Engine/Physics/PhysicsDebugDraw.h"
#include "Engine/Render/Billboard.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Scene/Registries.h"

namespace
{
const wchar_t* const kPointTexture = L"Resources\\Textures\\red.png";
const wchar_t* const kArrowDirectory = L"Resources\\Meshes\\Debug\\";
const wchar_t* const kArrowFile = L"vector_ux.x";
constexpr float kPointSize = 0.2f;
constexpr float kArrowThickness = 0.15f;
} // namespace

tePhysicsDebugPicture::tePhysicsDebugPicture()
{
    m_billboard.reset(new teBillboard());
    m_billboard->Create(kPointSize, kPointSize, kPointTexture);
    Entity* made = teCreateEntity("Mesh");
    auto* mesh = dynamic_cast<teMesh*>(made);
    // The registry may return null or another entity type. Either way the result is deleted, which
    // is harmless for null, and a plain teMesh takes its place.
    if (!mesh)
    {
        delete made;
        mesh = new teMesh();
    }
    m_arrow.reset(mesh);
    m_arrow->LoadMesh(kArrowDirectory, kArrowFile);
}

tePhysicsDebugPicture::~tePhysicsDebugPicture() = default;

bool tePhysicsDebugPicture::IsReady() const
{
    return m_billboard && m_arrow && m_arrow->IsLoaded();
}

void tePhysicsDebugPicture::Draw(const tePhysicsDebugDraw& store)
{
    if (!IsReady())
        return;
    for (const tePhysicsDebugData* primitive : store.primitives)
    {
        if (const auto* point = dynamic_cast<const teDebugPoint*>(primitive))
        {
            m_billboard->SetPosition(point->position.x, point->position.y, 0.f);
            m_billboard->Update(0.f);
            m_billboard->Render();
        }
        else if (const auto* line = dynamic_cast<const teDebugLine*>(primitive))
        {
            // An edge from (1, 1) to (1, 3) gives d = (0, 2): the arrow sits at (1, 1), is scaled
            // by 2 along x and turned by pi/2. A zero-length edge gets scale 0 and angle 0.
            const D3DXVECTOR2 d = line->second - line->first;
            const float length = std::sqrt(d.x * d.x + d.y * d.y);
            m_arrow->SetPosition(line->first.x, line->first.y, 0.f);
            m_arrow->SetScale(length, kArrowThickness, kArrowThickness);
            m_arrow->SetRotation(0.f, 0.f, std::atan2(d.y, d.x));
            m_arrow->UpdateBounds();
            m_arrow->Update(0.f);
            m_arrow->UpdateBounds();
            m_arrow->Render();
        }
    }
}
