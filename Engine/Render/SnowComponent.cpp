/*
 * Runs a particle emitter that follows an entity in x and z. The constructor only attaches the
 * component; Start builds the emitter, takes a reference and hands it to the active world, and
 * Update moves it from then on. Until Start succeeds, Update does nothing.
 */
#include "Engine/Render/SnowComponent.h"

#include <new>

#include "Engine/Render/ParticleEmitterShapes.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/World.h"

teSnowComponent::teSnowComponent(Entity* owner) : Component(owner)
{
    if (owner)
        owner->AddComponent(this);
}

teSnowComponent::~teSnowComponent()
{
    if (!m_emitter)
        return;
    m_emitter->Release();
    if (teWorld* world = teWorld::GetActive())
        world->RemoveEntity(static_cast<int>(m_emitter->GetId()));
}

void teSnowComponent::Start(float firstValue, float rate)
{
    // A second emitter would replace the first without releasing it; without a world nothing
    // would own the emitter.
    teWorld* world = teWorld::GetActive();
    if (m_started || !world)
        return;
    m_firstValue = firstValue;
    m_rate = rate;

    PlaneEmitter* emitter = nullptr;
    try
    {
        emitter = new PlaneEmitter();
    }
    catch (const std::bad_alloc&)
    {
        // m_started is still false here, so a later Start can try again.
        return;
    }
    emitter->Width = 520.f;
    emitter->Height = 150.f;
    emitter->SetEmissionDuration(0.f);
    emitter->SetDirection(0.f, -1.f, 0.f);
    emitter->SetNormal(0.f, 1.f, 0.f);
    emitter->SetAngle(0.f, 0.f, 0.f);
    emitter->SetAcceleration(0.f, 0.f, 0.f);
    emitter->SetSize(0.3f, 0.3f);
    emitter->SetDuration(5.f, 5.f);
    emitter->SetSpeed(20.f, 20.f);
    const D3DXCOLOR grey(0.4666667f, 0.4666667f, 0.4666667f, 1.f);
    emitter->SetColors(grey, grey, grey, grey);
    emitter->Rate = rate;
    emitter->GpuBuffer = 1;
    emitter->SetTextureA("Resources\\Textures\\flare.tga");
    emitter->SetEffectA("Resources\\Shaders\\Effects\\GeneralParticle.fx");
    emitter->SetTechnique("Blend");
    emitter->Build();
    emitter->StartEmitting();

    // The component's own reference is taken before the world gets the emitter, so m_emitter does
    // not depend on the world's hold alone.
    emitter->AddRef();
    world->AddEntity(emitter, ET_PARTICLESYSTEM);
    m_emitter = emitter;
    m_started = true;
}

void teSnowComponent::Update(float)
{
    if (!m_started || !m_emitter || !m_owner)
        return;
    const D3DXVECTOR3& p = *m_owner->GetPosition();
    // The owner's height is ignored: an owner at (10, 5, 50) puts the emitter at (10, 100, 30).
    m_emitter->SetPosition(p.x, 100.f, p.z - 20.f);
}

void teSnowComponent::Render()
{
}
