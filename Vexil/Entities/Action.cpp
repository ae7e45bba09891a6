/*
 * Turns a character's movement and firing settings into changes on its physics body and into new
 * projectiles. Update keeps the clock that the rest depends on: Move scales its push by the last
 * frame time, and Shoot compares the time gathered since the last shot with the fire rate. Shoot
 * makes the projectile by name and hands it one of the aim callbacks, which supplies the
 * direction. The engine reaches actions through the small table of calls installed at the end.
 */
#include "Vexil/Entities/Action.h"

#include <new>

#include "Engine/Core/AssertDialog.h"
#include "Engine/Render/AudioManager.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Core/InputManager.h"
#include "Engine/Core/MathHelpers.h"
#include "Engine/Core/ObjectAllocator.h"
#include "Engine/Gui/GuiServices.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Scene/ActionComponent.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Engine/Scene/Registries.h"
#include "Vexil/Entities/Actor.h"
#include "Vexil/Entities/Projectile.h"
#include "Vexil/HUD.h"

namespace
{

teRigidBody* BodyOf(Entity* entity)
{
    if (!entity)
        return nullptr;
    // The cast relies on whatever is registered under CT_PHYSICS being a tePhysicsComponent.
    auto* physics = static_cast<tePhysicsComponent*>(entity->GetComponent(CT_PHYSICS));
    return physics ? physics->GetBody() : nullptr;
}

} // namespace

// --- Time -----------------------------------------------------------------------------------------

bool vxIsBulletTimeActive()
{
    const vxHUD* hud = vxGetHUD();
    return hud && hud->IsBulletTimeActive();
}

float vxGetUnscaledFrameTime()
{
    GameCore* core = teGetGameCore();
    return core ? core->GetFrameTime() : 0.f;
}

// --- Aim callbacks --------------------------------------------------------------------------------

void teAimAtMouse(D3DXVECTOR3* direction, Entity* shooter, Entity*, int* code)
{
    // Code and default direction are written before any early return, so the caller gets usable
    // values even without a camera. Either pointer may be null.
    if (code)
        *code = teAimFire;
    if (!direction)
        return;
    *direction = D3DXVECTOR3(1.f, 0.f, 0.f);
    teRenderer* renderer = teGetRenderer();
    teBasicCamera* camera = renderer ? renderer->GetCurrentCamera() : nullptr;
    const float width = teGuiGetClientWidth();
    const float height = teGuiGetClientHeight();
    if (!camera || !shooter || width <= 0.f || height <= 0.f)
        return;
    const D3DXVECTOR2 mouse = teGuiGetMousePosition();
    teRay ray;
    teScreenToWorldRay(mouse.x, mouse.y, width, height, *camera->GetProjectionMatrix(),
                       *camera->GetViewMatrix(), ray);
    // A ray parallel to the plane z = 0 meets it nowhere: keep the default direction.
    if (ray.direction.z == 0.f)
        return;
    // Solves origin.z + t * direction.z = 0 for t: an origin z of -20 and a direction z of 0.8
    // give t = 25. The division is why a zero z is turned away above.
    const D3DXVECTOR3 point = ray.origin + ray.direction * (-ray.origin.z / ray.direction.z);
    *direction = point - *shooter->GetPosition();
}

void teAimAtTarget(D3DXVECTOR3* direction, Entity* shooter, Entity* target, int* code)
{
    if (code)
        *code = teAimFire;
    if (!direction)
        return;
    *direction = D3DXVECTOR3(0.f, 0.f, 0.f);
    const teRigidBody* from = BodyOf(shooter);
    const teRigidBody* to = BodyOf(target);
    if (!from || !to)
        return;
    // Measured between the bodies, not the entities' drawn positions, so the result stays in the
    // physics plane.
    const D3DXVECTOR2 d = to->GetPosition() - from->GetPosition();
    *direction = D3DXVECTOR3(d.x, d.y, 0.f);
}

void teAimWithPad(D3DXVECTOR3* direction, Entity*, Entity*, int* code)
{
    float x = 0.f, y = 0.f;
    InputManager* input = teGetInputManager();
    if (teXboxController* pad = input ? input->GetController(0) : nullptr)
    {
        x = pad->GetRightStick()->x;
        y = pad->GetRightStick()->y;
    }
    if (direction)
        *direction = D3DXVECTOR3(x, y, 0.f);
    // The limit is a squared length, a stick radius of about 0.022: (0.02, 0) gives 0.0004 and
    // holds, (0.03, 0) gives 0.0009 and fires. The direction is written in both cases.
    if (code)
        *code = x * x + y * y > 0.0004887581f ? teAimFire : teAimHold;
}

// --- teAction -------------------------------------------------------------------------------------

teAction::teAction(Entity* owner) : m_owner(owner)
{
}

void* teAction::operator new(std::size_t size)
{
    void* memory = tePoolNew(static_cast<unsigned>(size));
    // An ordinary operator new may not return null, since the constructor would then run on no
    // memory; failure has to be thrown.
    if (!memory)
        throw std::bad_alloc();
    return memory;
}

void teAction::operator delete(void* memory, std::size_t size)
{
    // The virtual destructor makes size that of the real object, even when a derived action is
    // deleted through a teAction pointer.
    tePoolDelete(memory, static_cast<unsigned>(size));
}

void teAction::Update(float dt)
{
    // Starts at 0, so a new action also waits a full interval before its first shot.
    m_sinceShot += dt;
    m_lastDt = dt;
}

void teAction::ShootWhat(const std::string& projectileType, teAimCallback aim)
{
    teAssertSite(".\\Source\\Action", 153, "teAction::ShootWhat", projectileType.size(), "object.size()",
                 "Null string was passed!");
    m_projectileType = projectileType;
    m_aim = aim;
}

void teAction::SetSound(const std::wstring& path)
{
    m_soundPath = path;
    m_soundOn = 1;
}

void teAction::Move(bool left)
{
    if (!m_moveEnabled)
        return;
    teRigidBody* body = BodyOf(m_owner);
    if (!body)
        return;
    const float a = left ? -m_leftAcceleration : m_rightAcceleration;
    // Before the first Update m_lastDt is 0 and a push adds nothing. In bullet time the unscaled
    // time is used instead, which is 0 without a GameCore.
    const float dt = vxIsBulletTimeActive() ? vxGetUnscaledFrameTime() : m_lastDt;
    // The state holds momentum, so the mass cancels out: acceleration 12 over 1/60 s adds 0.2 to
    // the speed for a light or a heavy body. Clearing asleep wakes a resting body to take up the
    // change.
    body->state[TE_STATE_PX] += body->mass * a * dt;
    body->asleep = false;
    const float vx = body->state[TE_STATE_PX] * body->invMass;
    // The whole x velocity is limited, including speed gained from elsewhere. With mass 2 and a
    // limit of 50, a speed of 51 is cut back to momentum 100.
    if (vx > m_maxSpeed)
    {
        body->state[TE_STATE_PX] = body->mass * m_maxSpeed;
        body->asleep = false;
    }
    else if (vx < -m_maxSpeed)
    {
        body->state[TE_STATE_PX] = body->mass * -m_maxSpeed;
        body->asleep = false;
    }
}

void teAction::Jump()
{
    if (!m_jumpEnabled)
        return;
    teRigidBody* body = BodyOf(m_owner);
    auto* actor = dynamic_cast<teActor*>(m_owner);
    if (!body || !actor || actor->IsAirborne())
        return;
    // Added to the present momentum, so an owner already moving down leaves more slowly than one
    // at rest. The airborne flag then blocks another jump until something else clears it.
    body->state[TE_STATE_PY] += body->mass * m_jumpImpulse;
    body->asleep = false;
    actor->SetAirborne(true);
}

void teAction::Shoot(float)
{
    // The rate is tested first, which keeps 0 out of the division. Rate 4 needs more than 0.25 s:
    // with frames of 0.016 s that is the 16th, at 0.256.
    if (m_fireRate <= 0.f || m_sinceShot <= 1.f / m_fireRate)
        return;
    // Restarted before the projectile is made, so an unknown name costs a whole interval instead
    // of being tried again every frame. Time beyond the interval is dropped, not carried over.
    m_sinceShot = 0.f;
    Entity* made = teCreateEntity(m_projectileType);
    if (!made)
        return;
    auto* shot = dynamic_cast<teProjectile*>(made);
    if (!shot)
    {
        // A registered name that is not a projectile: nothing to fire, and nobody else holds it.
        delete made;
        return;
    }
    // Owner and aim must be in place before firing, because the projectile asks the callback for
    // its direction then.
    shot->SetOwnerAndAim(m_owner, m_aim);
    teFireProjectile(shot, m_owner, m_target);
    if (m_soundOn && !vxIsBulletTimeActive())
    {
        ResourceManager* resources = teGetResourceManager();
        teAudioManager* audio = teGetAudioManager();
        if (resources && audio)
            audio->PlaySoundEffect(resources->GetSound(m_soundPath, false, 0));
    }
}

teAction* teGetAction(Entity* owner)
{
    auto* component = owner ? static_cast<teActionComponent*>(owner->GetComponent(CT_ACTION)) : nullptr;
    return component ? component->GetSingleAction() : nullptr;
}

// --- The engine's calls -----------------------------------------------------------------------------

void vxInstallActionCalls()
{
    teActionCalls calls;
    // Update and the destructor are virtual, so a derived action gets its own versions through
    // these calls; Shoot is not virtual and runs as written here.
    calls.update = [](teAction* action, float dt) { action->Update(dt); };
    calls.shoot = [](teAction* action, float value) { action->Shoot(value); };
    calls.destroy = [](teAction* action) { delete action; };
    teSetActionCalls(&calls);
}
