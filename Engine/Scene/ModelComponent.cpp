/*
 * Holds an owner's child entities, passes updates on to them and draws them in the owner's frame.
 * AddChild takes a reference that RemoveChild or the destructor gives back just before deleting
 * the child. Render lends the owner's matrices to a child for the length of one draw.
 */
#include "Engine/Scene/ModelComponent.h"

#include <algorithm>

#include "Engine/Core/AssertDialog.h"
#include "Engine/Scene/Entity.h"

teModelComponent::teModelComponent(Entity* owner) : Component(owner)
{
    m_typeId = CT_MODEL;
}

teModelComponent::~teModelComponent()
{
    // Each child leaves the list before it is deleted, so its destructor never sees itself here.
    while (!m_children.empty())
    {
        Entity* child = m_children.front();
        m_children.erase(m_children.begin());
        child->Release();
        delete child;
    }
}

void teModelComponent::AddChild(Entity* child)
{
    if (!child)
        return;
    // A child held twice would be deleted twice.
    const bool held = std::find(m_children.begin(), m_children.end(), child) != m_children.end();
    teAssert(!held, "A model child is added twice");
    if (held)
        return;
    child->AddRef();
    m_children.push_back(child);
}

void teModelComponent::RemoveChild(int id)
{
    // Searches from the back, so the newest of several children with the same id goes first. The
    // test comes before the decrement, which keeps the unsigned index from wrapping: three
    // children give 2, 1, 0, and an empty list gives no pass.
    for (size_t i = m_children.size(); i-- > 0;)
    {
        Entity* child = m_children[i];
        if (child->GetId() != static_cast<unsigned>(id))
            continue;
        // Erase the very entry found, so no other entry is left pointing at the deleted child.
        m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(i));
        child->Release();
        delete child;
        return;
    }
}

int teModelComponent::GetChildCount() const
{
    return static_cast<int>(m_children.size());
}

Entity* teModelComponent::GetChild(unsigned index) const
{
    return index < m_children.size() ? m_children[index] : nullptr;
}

void teModelComponent::SetOwner(Entity* owner)
{
    m_owner = owner;
}

void teModelComponent::Update(float dt)
{
    for (Entity* child : m_children)
        child->Update(dt);
}

void teModelComponent::Render()
{
    if (!m_owner || !m_owner->IsShown())
        return;
    for (Entity* child : m_children)
    {
        if (!child->IsShown())
            continue;
        // A child that does not implement teModelChild gives null here and is still rendered, but
        // without the owner's frame.
        teModelChild* framed = dynamic_cast<teModelChild*>(child);
        if (framed)
        {
            framed->SetParentTransform(m_owner->GetWorldMatrix(), m_owner->GetRotationMatrix());
            framed->UpdateBoundsAt(*m_owner->GetPosition(), *m_owner->GetRotation(),
                                   *m_owner->GetScale());
        }
        child->Render();
        // The matrices belong to the owner, so the child must not keep the pointers after its
        // draw.
        if (framed)
            framed->ClearParentTransform();
    }
}
