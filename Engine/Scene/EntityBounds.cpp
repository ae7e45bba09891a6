// The entity's side of the spatial trees: its bounds record.
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/Octree.h"

void Entity::CreateBounds()
{
    if (m_bounds)
        return;
    m_bounds = new teOctreeItem(this, m_position.x, m_position.y, m_position.z, m_scale.x, m_scale.y, m_scale.z);
}

void Entity::SyncBounds()
{
    // Bounds are optional, and UpdateWorldMatrix calls this after composing, so an entity without
    // a record just passes through.
    if (!m_bounds)
        return;
    m_bounds->MoveX(m_position.x, true);
    m_bounds->MoveY(m_position.y, true);
    m_bounds->MoveZ(m_position.z, true);
}

void Entity::DeleteBounds()
{
    delete m_bounds;
    // Null lets a later CreateBounds make a new record.
    m_bounds = nullptr;
}
