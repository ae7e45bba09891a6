/*
 * Ties point lights to entities: each component makes a light, files it in the active world and
 * moves it from the owner's position on every Update. The world owns the light, so a component's
 * destructor only asks for its removal by id. Every Update copes with a missing light or owner by
 * leaving the light alone.
 */
#include "Engine/Render/LightComponent.h"

#include <cmath>
#include <new>

#include "Engine/Core/WindowManager.h"
#include "Engine/Render/Lights.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/World.h"

namespace
{

/// A white point light at the origin, filed in the active world's lights; null without an active
/// world (nothing would own it) or when the pool is exhausted.
tePointLight* CreateWorldLight()
{
    teWorld* world = teWorld::GetActive();
    if (!world)
    {
        WindowManager::ConsolePrintA("Light component without an active world: no light made\n");
        return nullptr;
    }
    tePointLight* light = nullptr;
    try
    {
        light = new tePointLight();
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
    light->SetPosition(0.f, 0.f, 0.f);
    light->SetIntensity(1.f);
    light->SetRadius(1.f);
    light->SetColor(1.f, 1.f, 1.f);
    // Ownership passes to the world here, so callers must not delete the returned pointer.
    world->AddEntity(light, ET_LIGHT);
    return light;
}

void RemoveWorldLight(tePointLight* light)
{
    teWorld* world = teWorld::GetActive();
    // The id is read from the light itself, so the light must still exist when a component is
    // destroyed.
    if (light && world)
        world->RemoveEntity(static_cast<int>(light->GetId()));
}

} // namespace

teLightComponent::teLightComponent(Entity* owner) : Component(owner)
{
    m_typeId = CT_LIGHT;
    m_light = CreateWorldLight();
}

teLightComponent::~teLightComponent()
{
    RemoveWorldLight(m_light);
}

void teLightComponent::SetOffset(float x, float y, float z)
{
    m_offsetX = x;
    m_offsetY = y;
    m_offsetZ = z;
}

void teLightComponent::Update(float)
{
    if (!m_light || !m_owner)
        return;
    const D3DXVECTOR3& p = *m_owner->GetPosition();
    m_light->SetPosition(p.x + m_offsetX, p.y + m_offsetY, p.z + m_offsetZ);
}

void teLightComponent::Render()
{
}

teRotatingLightComponent::teRotatingLightComponent(Entity* owner) : teLightComponent(owner)
{
    m_typeId = CT_ROTATINGLIGHT;
}

teRotatingLightComponent::~teRotatingLightComponent()
{
    // The base destructor asks again; the world keeps one request per id.
    RemoveWorldLight(m_light);
}

void teRotatingLightComponent::Update(float dt)
{
    // The clock runs even while there is no light or owner.
    m_elapsed += dt;
    if (!m_light || !m_owner)
        return;
    // With speed 1, phase 0 and radius 2, after pi/2 seconds the cosine is 0 and the sine 1, so
    // the light stands 2 along z from the circle's centre. At the default radius 0 it stays on the
    // centre.
    const float angle = m_speed * m_elapsed + m_phase;
    const D3DXVECTOR3& p = *m_owner->GetPosition();
    m_light->SetPosition(p.x + m_offsetX + std::cos(angle) * m_radius, p.y + m_offsetY,
                         p.z + m_offsetZ + std::sin(angle) * m_radius);
}

teHighLightComponent::teHighLightComponent(Entity* owner) : Component(owner)
{
    m_typeId = CT_LIGHT;
    m_light = CreateWorldLight();
}

teHighLightComponent::~teHighLightComponent()
{
    RemoveWorldLight(m_light);
}

void teHighLightComponent::Update(float)
{
    if (!m_light || !m_owner)
        return;
    const D3DXVECTOR3 p = *m_owner->GetPosition();
    m_light->SetPosition(p.x, p.y + 10.f, p.z);
    // With nobody to watch, the light keeps its present visibility, which is shown from its
    // construction.
    if (!m_watched)
        return;
    const D3DXVECTOR3 w = *m_watched->GetPosition();
    const float dx = w.x - p.x;
    const float dy = w.y - p.y;
    const float dz = w.z - p.z;
    // Squares are compared, which saves a root. The distance runs from the owner, not from the
    // raised light: radius 5 stores 25, and a watched entity at (3, 0, 4) from the owner gives 9 +
    // 16 = 25, which still shows it.
    if (m_squaredRadius >= dx * dx + dy * dy + dz * dz)
        m_light->Show();
    else
        m_light->Hide();
}

void teHighLightComponent::Render()
{
}
