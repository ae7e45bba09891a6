/*
 * Drives the ball in two stages: input and springs record what is wanted, and Update carries it
 * out once a frame. While the ball runs, Advance slides the physics body along one grid axis and
 * changes cell at each centre; jump height is worked out apart from this and never reaches the
 * body. Update then reads the body's place back, maps it into the scene and has UpdateCamera
 * follow. A turn ties the two together: Advance raises m_turning and stands still until
 * UpdateCamera has counted the turn out and cleared it.
 */
#include "Vexil/BlueSphere/PlayerSphere.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/InputCodes.h"
#include "Engine/Core/InputManager.h"
#include "Engine/Core/ProcessServices.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Engine/Scene/World.h"
#include "Vexil/Entities/ObjectKit.h"

namespace
{

constexpr float Pi = 3.14159265358979f;
constexpr float DrawnHeight = 1.1f;
// Slightly under CellSize, so that float steps adding up to just short of 5 still count as an
// arrival.
constexpr float CellEnd = 4.99f;
constexpr float JumpSpeed = 8.f;
constexpr float Fall = 10.f;
const float Green[3] = {0.f, 1.f, 0.f};
const wchar_t* const JumpSound = L"Resources\\Sound\\SoundEffects\\jump.wav";

bool KeyPressed(int key)
{
    InputManager* input = teGetInputManager();
    return input && input->IsKeyPressed(key);
}

} // namespace

PlayerSphere::PlayerSphere() = default;

void PlayerSphere::LoadBall(BlueSphereLevel* level)
{
    // Stored before the guard, so a later call can change the level without building the mesh,
    // body and lights again.
    m_level = level;
    if (m_mesh)
        return;
    m_mesh = vxLoadMesh(L"Resources\\Meshes\\Sphere\\sphere_green.xml");
    if (m_mesh)
        m_mesh->SetScale(1.f, 1.f, 1.f);

    // Column 12 and row 0 give (60, 0). The body has to start there, because Update takes m_x and
    // m_y back from it.
    m_x = CellSize * static_cast<float>(m_column);
    m_y = CellSize * static_cast<float>(m_row);
    vxBodySpec spec;
    spec.density = 0.1f;
    spec.restitution = 0.f;
    spec.friction = 0.65f;
    spec.noGravity = true;
    spec.neverSleeps = true;
    spec.group = 0;
    spec.mask = vxGroupBit(vxSphereCollisionID);
    spec.position = D3DXVECTOR3(m_x, m_y, 0.f);
    vxAddBody(this, vxCircleShape(1.f), spec, &m_physics);
    if (m_mesh)
        AddModel(m_mesh);
    vxAddOrbitLights(this, 4, 2.f, D3DXVECTOR3(0.f, -0.5f, 0.f), 5.f, 1.2f, Green, 2.f);

    teWorld* world = teWorld::GetActive();
    m_camera = new teBasicCamera(CT_BASIC);
    m_camera->SetAspectRatio(CAR_16_TO_10, 1.333333f);
    m_camera->SetFarPlane(800.f);
    m_camera->SetNearPlane(0.1f);
    if (world)
    {
        world->AddCamera(m_camera);
        world->AddEntity(this, ET_GENERAL);
    }
}

void PlayerSphere::HandleInput()
{
    if (!m_running)
        return;
    // A queued turn is held until Advance takes it at a centre. One asked while the previous turn
    // is still being eased waits for the following centre.
    if (m_queuedTurn == 0)
    {
        // Left is tested second: it wins when both come in one frame.
        if (KeyPressed(TEK_RIGHT))
            m_queuedTurn = 2;
        if (KeyPressed(TEK_LEFT))
            m_queuedTurn = 3;
    }
    if (KeyPressed(TEK_UP))
        m_reversed = 0;
    if (KeyPressed(TEK_SPACE) && !m_jumping)
    {
        vxPlaySoundEffect(JumpSound);
        m_verticalSpeed = JumpSpeed;
        m_jumping = 1;
        m_height = 0.f;
    }
}

// With Fall at 10 a jump rises about speed * speed / 20 units and lasts speed / 5 seconds: 8 gives
// 3.2 units and 1.6 seconds, 20 gives 20 units and 4 seconds. Calls in mid-air are ignored, so
// jumps do not add up.
void PlayerSphere::SpringJump(float speed)
{
    if (m_jumping)
        return;
    vxPlaySoundEffect(JumpSound);
    m_verticalSpeed = speed;
    m_jumping = 1;
    m_height = 0.f;
}

void PlayerSphere::Update(float dt)
{
    if (m_running)
    {
        Advance(dt);
        if (m_jumping)
        {
            // The fall goes on during a turn, when Advance does not move the ball. Dropping below
            // 0 ends the jump exactly on the floor.
            m_verticalSpeed -= Fall * dt;
            m_height += m_verticalSpeed * dt;
            if (m_height < 0.f)
            {
                m_height = 0.f;
                m_verticalSpeed = 0.f;
                m_jumping = 0;
            }
        }
    }
    Entity::Update(dt);
    if (m_physics && m_physics->GetBody())
    {
        const D3DXVECTOR2 at = m_physics->GetBody()->GetPosition();
        m_x = at.x;
        m_y = at.y;
    }
    // Plane y becomes scene -z, so direction 1 runs towards smaller z. The matrix is updated
    // before the components, which then work from this frame's place.
    SetPosition(m_x, m_height + DrawnHeight, -m_y);
    UpdateWorldMatrix();
    for (unsigned i = 0; i < GetComponentCount(); ++i)
    {
        Component* component = GetComponentAt(i);
        if (component && !component->IsType(CT_PHYSICS))
            component->Update(dt);
    }
    UpdateCamera(dt);
}

void PlayerSphere::Advance(float dt)
{
    if (m_turning)
        return;
    float step = m_speed * dt;
    // A frame of 0.016 s asks for 0.2 units; with 4.9 already moved, only 0.1 is taken. However
    // long the frame, the excess is dropped, so no centre and no queued turn is jumped over.
    if (m_moved + step > CellSize)
        step = CellSize - m_moved;
    step = std::max(step, 0.f);
    m_moved += step;

    // Reversing flips the motion but leaves m_direction alone, so the camera keeps its side:
    // direction 1 reversed moves with dy = -1.
    int sign = m_reversed ? -1 : 1;
    int dx = 0, dy = 0;
    switch (m_direction)
    {
    case 1:
        dy = sign;
        break;
    case -1:
        dy = -sign;
        break;
    case 2:
        dx = sign;
        break;
    case 3:
        dx = -sign;
        break;
    default:
        break;
    }
    teRigidBody* body = m_physics ? m_physics->GetBody() : nullptr;
    if (body)
    {
        const D3DXVECTOR2 at = body->GetPosition() + D3DXVECTOR2(step * static_cast<float>(dx), step * static_cast<float>(dy));
        body->SetPosition(at);
        body->position.x = at.x;
        body->position.y = at.y;
    }

    if (m_moved > CellEnd)
    {
        m_moved = 0.f;
        m_column += dx;
        m_row += dy;
        if (body)
        {
            // Placing the body on the exact centre discards the rounding of the steps, which would
            // otherwise pile up from cell to cell.
            const D3DXVECTOR2 centre(CellSize * static_cast<float>(m_column), CellSize * static_cast<float>(m_row));
            body->SetPosition(centre);
            body->position.x = centre.x;
            body->position.y = centre.y;
        }
        if (m_queuedTurn == 2 || m_queuedTurn == 3)
        {
            const bool right = m_queuedTurn == 2;
            switch (m_direction)
            {
            case 1:
                m_direction = right ? 2 : 3;
                break;
            case 2:
                m_direction = right ? -1 : 1;
                // The yaw here is -pi/2 and the target will be pi. Restating it as the same angle,
                // 3 pi/2, makes the ease a quarter turn instead of three quarters the other way.
                // The left turn out of direction -1 does likewise with -pi.
                if (right)
                    m_yaw = 4.712389f;
                break;
            case 3:
                m_direction = right ? 1 : -1;
                break;
            case -1:
                m_direction = right ? 3 : 2;
                if (!right)
                    m_yaw = -Pi;
                break;
            default:
                break;
            }
            m_turning = 1;
            m_queuedTurn = 0;
        }
    }
}

void PlayerSphere::UpdateCamera(float dt)
{
    if (m_turning)
    {
        if (m_turnTime < TurnSeconds)
        {
            m_turnTime += dt;
            // Reaching the end counts: a frame time that divides the turn would otherwise land
            // on it exactly, and the next frame would start the same turn over, for ever.
            if (m_turnTime >= TurnSeconds)
            {
                m_turnTime = TurnSeconds;
                m_turning = 0;
            }
        }
        else
        {
            // A finished turn leaves m_turnTime at TurnSeconds, so the next one first sets it back
            // to 0. Without that the factor below would be 1 at once and the view would snap
            // round.
            m_turnTime = 0.f;
        }
    }
    switch (m_direction)
    {
    case 1:
        m_targetYaw = 0.f;
        break;
    case 2:
        m_targetYaw = -Pi / 2.f;
        break;
    case 3:
        m_targetYaw = Pi / 2.f;
        break;
    case -1:
        m_targetYaw = Pi;
        break;
    default:
        break;
    }
    // Each call closes a share of the remaining gap, 2 * m_turnTime: none at 0, half at 0.25 s and
    // all at 0.5 s, so the yaw ends exactly on the target and stays there.
    m_yaw = m_yaw + (m_targetYaw - m_yaw) * 2.f * m_turnTime;
    if (!m_camera)
        return;
    const D3DXVECTOR3& at = *GetPosition();
    // Ten units behind and seven above, the 30 degree tilt meets the ball's own height about 12.1
    // units ahead, a little beyond the ball. The jump height is part of the position, so the
    // camera rises too.
    m_camera->SetPosition(at.x + 10.f * std::sin(m_yaw), at.y + 7.f, at.z + 10.f * std::cos(m_yaw));
    m_camera->SetRotationY(m_yaw, true);
    m_camera->SetRotationX(-0.5235988f, true);
    m_camera->Update(dt);
}
