/*
 * Builds and runs three level pieces. A tube hides its front mesh while the player is in its
 * sensor, a platform starts or stops its path according to the form of the player touching it, and
 * an instruction board shows a textured quad for a set time and then removes itself. Tube and
 * platform take their bodies from the entity's transform, so that must be set before Build. Both
 * gather contacts in a flag that their Update clears, so contacts count from one Update to the
 * next.
 */
#include "Vexil/Entities/LevelPieces.h"

#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Physics/Shapes.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/Primitives.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/Texture.h"
#include "Engine/Scene/BezierComponent.h"
#include "Engine/Scene/World.h"
#include "Vexil/Entities/ObjectKit.h"
#include "Vexil/Entities/ObjectLinks.h"
#include "Vexil/Levels/CollisionPolygonFile.h"

namespace
{

const wchar_t* const CornerOutline = L"Resources\\Levels\\tube\\corner.csd";

// So heavy that the push of a touching body hardly moves the platform.
constexpr float PlatformDensity = 1e10f;
constexpr float PlatformFriction = 100.f;

} // namespace

// --- teTube -------------------------------------------------------------------------------------

teTube::teTube() = default;

void teTube::Build(const std::wstring& bodyMesh, const std::wstring& frontMesh, bool outline)
{
    m_body = vxAddMeshChild(this, bodyMesh);
    m_front = vxAddMeshChild(this, frontMesh);
    teShape* shape = nullptr;
    // A corner takes its outline from a file; a straight piece is a box with the entity's scale as
    // half extents.
    if (outline)
        shape = LoadCollisionPolygon(CornerOutline);
    else
        shape = vxBoxShape(GetScale()->x, GetScale()->y);
    vxBodySpec spec;
    spec.density = 0.f;
    spec.sensor = true;
    spec.position = *GetPosition();
    spec.angle = GetRotation()->z;
    spec.mask = vxGroupBit(0);
    spec.group = 20;
    vxAddBody(this, shape, spec);
}

void teTube::OnCollision(const teCollisionInfo& info)
{
    if (info.otherCollisionID != 0)
        return;
    // Hides the front only on entry; while the player stays inside, further contacts just renew
    // the flags.
    if (!m_touched && !m_inside && m_front)
        m_front->Hide();
    m_inside = 1;
    m_touched = 1;
}

void teTube::Update(float dt)
{
    // No contact since the last Update means the player has left. A contact sets both flags, the
    // next Update clears m_touched, and if no new contact follows, the one after that shows the
    // front again.
    if (!m_touched && m_inside)
    {
        m_inside = 0;
        if (m_front)
            m_front->Show();
    }
    m_touched = 0;
    UpdateWorldMatrix();
    Entity::Update(dt);
}

// --- tePlatform ---------------------------------------------------------------------------------

const wchar_t* const tePlatform::OutlinePath = L"Resources\\Levels\\platforms\\platform_01.csd";

tePlatform::tePlatform() = default;

void tePlatform::Build(const std::wstring& meshDescription, const D3DXVECTOR3& storedPosition)
{
    auto* outline = new teShapePolygon();
    if (teReadCollisionPolygon(OutlinePath, *outline))
    {
        vxBodySpec spec;
        spec.density = PlatformDensity;
        spec.position = *GetPosition();
        spec.angle = GetRotation()->z;
        spec.mask = vxGroupBit(0);
        spec.restitution = 0.f;
        spec.friction = PlatformFriction;
        spec.group = 20;
        spec.asleep = true;
        spec.noGravity = true;
        if (teRigidBody* body = vxAddBody(this, outline, spec))
        {
            // Zero inverse inertia keeps contacts from turning the platform, however far off its
            // centre they push.
            body->inertia = 0.f;
            body->invInertia = 0.f;
        }
    }
    else
    {
        // Only a failed read frees the shape here; otherwise it has gone to vxAddBody. The
        // platform then has its mesh but no body.
        delete outline; // the reader has said why
    }
    vxAddMeshChild(this, meshDescription);
    m_storedPosition = storedPosition;
}

void tePlatform::OnCollision(const teCollisionInfo& info)
{
    if (info.otherCollisionID != 0)
        return;
    // Form 0 sets the platform moving and any other form halts it. A platform without a path
    // component only notes the touch.
    if (auto* path = dynamic_cast<teBezierComponent*>(GetComponent(CT_BEZIER)))
    {
        if (vxPlayerForm(info.other) == 0)
            path->Start();
        else
            path->Stop();
    }
    m_touched = 1;
}

void tePlatform::Update(float dt)
{
    UpdateWorldMatrix();
    Entity::Update(dt);
    // Cleared last, so the touch is still visible while the components update.
    m_touched = 0;
}

// --- teInstructionBoard -------------------------------------------------------------------------

teInstructionBoard::teInstructionBoard(const std::wstring& texture, float x, float y, float width, float height)
{
    m_quad = new teSSQuad(x, y, width, height, QuadIndex);
    SetTexture(texture);
}

teInstructionBoard::~teInstructionBoard()
{
    delete m_quad;
}

void teInstructionBoard::SetTexture(const std::wstring& texture)
{
    // Without a resource manager the quad keeps the texture it has.
    ResourceManager* resources = teGetResourceManager();
    if (resources && m_quad)
        m_quad->SetTexture(resources->GetTexture2D(texture, 0));
}

void teInstructionBoard::Update(float dt)
{
    Entity::Update(dt);
    m_quad->Update(dt);
    if (!m_started || !m_timed)
        return;
    // Time is added after the test: with a show time of 1 s and frames of 0.4 s, the board shows
    // at 0, 0.4 and 0.8 and goes at 1.2, in the fourth update.
    if (m_showTime > m_elapsed)
    {
        m_quad->Show();
        m_elapsed += dt;
        return;
    }
    m_quad->Hide();
    // Stops the countdown, so the removal is requested once even if further updates come.
    m_started = 0;
    if (teWorld* world = teWorld::GetActive())
        world->RemoveEntity(static_cast<int>(GetId()));
}

void teInstructionBoard::Render()
{
    Entity::Render();
    if (IsShown() && m_quad->IsShown())
        m_quad->Render();
}
