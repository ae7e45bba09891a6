/*
 * Looks entities up by id in a hash map guarded by one mutex. Reserved ids are turned away before
 * the lock is taken, because the map uses those two keys as its own bucket markers and cannot
 * store them.
 */
#include "Engine/Scene/EntityDirectory.h"

#include "Engine/Scene/Entity.h"

teEntityDirectory::teEntityDirectory()
{
    // dense_hash_map needs its empty key before the first insert and its deleted key before the
    // first erase, so both are set before the directory can be used.
    m_map.set_empty_key(EmptyKey);
    m_map.set_deleted_key(DeletedKey);
}

teEntityDirectory::~teEntityDirectory() = default;

bool teEntityDirectory::Insert(Entity* entity)
{
    if (!entity || IsReservedId(entity->GetId()))
        return false;
    std::lock_guard<std::mutex> guard(m_lock);
    m_map[static_cast<int>(entity->GetId())] = entity;
    return true;
}

Entity* teEntityDirectory::Find(int id) const
{
    if (IsReservedId(static_cast<unsigned>(id)))
        return nullptr;
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_map.find(id);
    return found == m_map.end() ? nullptr : found->second;
}

void teEntityDirectory::Erase(int id)
{
    if (IsReservedId(static_cast<unsigned>(id)))
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_map.erase(id);
}

void teEntityDirectory::EraseEntity(const Entity* entity)
{
    if (!entity || IsReservedId(entity->GetId()))
        return;
    const int id = static_cast<int>(entity->GetId());
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_map.find(id);
    if (found != m_map.end() && found->second == entity)
        m_map.erase(found);
}

size_t teEntityDirectory::Size() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_map.size();
}
