// The world's index from entity id to entity.
//
// Every entity a world registers is entered here until the world's garbage collection deletes
// it; lookups are constant-time because the physics contact callbacks and the message routing
// ask for ids every frame. The table is a sparsehash dense_hash_map whose empty and deleted keys
// are -1 and -2: those two ids (0xFFFFFFFF and 0xFFFFFFFE as unsigned) are reserved and never
// stored. The directory does not own the entities and counts no references.
//
// The background loader inserts into the active world's directory while the main thread's
// garbage collection erases from it, so every operation takes the directory's own lock.
#pragma once

#include <mutex>

#include <google/dense_hash_map>

class Entity;

class teEntityDirectory
{
public:
    /// The key that marks empty buckets and the key that marks erased ones.
    static constexpr int EmptyKey = -1;
    static constexpr int DeletedKey = -2;

    /// True for the ids the table cannot hold.
    static bool IsReservedId(unsigned id)
    {
        return static_cast<int>(id) == EmptyKey || static_cast<int>(id) == DeletedKey;
    }

    teEntityDirectory();
    ~teEntityDirectory();

    teEntityDirectory(const teEntityDirectory&) = delete;
    teEntityDirectory& operator=(const teEntityDirectory&) = delete;

    /// map[entity's id] := entity, replacing an entry of that id. A null entity, or one whose id
    /// is reserved, is refused: false and nothing stored.
    bool Insert(Entity* entity);
    /// The entity stored under the id, or null.
    Entity* Find(int id) const;
    /// Erases the id's entry; nothing when there is none.
    void Erase(int id);
    /// Erases the entry of the entity's id only when it points at this entity, so deleting one
    /// of two entities that share an id never drops the other's entry.
    void EraseEntity(const Entity* entity);
    /// Number of stored entries.
    size_t Size() const;

private:
    mutable std::mutex m_lock;
    google::dense_hash_map<int, Entity*> m_map;
};
