/*
 * Routes every operation on an action through one program-wide table of function pointers, where a
 * null entry turns that operation into a no-op. The table is consulted at each call, so a change
 * affects components that already exist.
 */
#include "Engine/Scene/ActionComponent.h"

#include "Engine/Scene/Entity.h"

namespace
{

teActionCalls& Calls()
{
    // A function-local static is built on first use, so calls can be installed even during static
    // initialisation.
    static teActionCalls calls;
    return calls;
}

} // namespace

void teSetActionCalls(const teActionCalls* calls)
{
    Calls() = calls ? *calls : teActionCalls{};
}

const teActionCalls& teGetActionCalls()
{
    return Calls();
}

void teShootAction(teAction* action, float value)
{
    if (action && Calls().shoot)
        Calls().shoot(action, value);
}

teActionComponent::teActionComponent(Entity* owner) : Component(owner), m_target(owner)
{
    m_typeId = CT_ACTION;
    if (owner)
        owner->AddComponent(this);
}

teActionComponent::~teActionComponent()
{
    if (Calls().destroy)
        for (teAction* action : m_actions)
            Calls().destroy(action);
}

void teActionComponent::AddAction(teAction* action)
{
    if (action)
        m_actions.push_back(action);
}

teAction* teActionComponent::GetSingleAction() const
{
    return m_actions.size() == 1 ? m_actions.front() : nullptr;
}

void teActionComponent::Update(float dt)
{
    if (!Calls().update)
        return;
    for (teAction* action : m_actions)
        Calls().update(action, dt);
}

void teActionComponent::Render()
{
}
