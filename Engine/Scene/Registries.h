// The creation registries: a name or number in, a freshly constructed object out.
//
// - teEntityRegistry: entity type name ("Player", "ParticleSystemExplosion"...) to the class it
//   builds. Description files name their entity this way; scripts reach it as "CreateEntity".
// - teShapeRegistry: shape id (0 circle, 1 polygon) to a new physics shape.
// - teComponentRegistry: component type id (the CT_ numbers) to a new component for an owner.
//
// Each registry is an ordered map from its key to a creator. The tables are filled once, on first
// use (which static initialisation forces before the entry function runs), and are read-only
// afterwards, so the main thread and the loader thread may create objects at the same time. A
// key keeps its first creator. Every creator allocates from the pooled memory and gives null when
// the pool has none; the object belongs to the caller.
//
// The tables list every name and id the game uses. A class that is not part of this program yet
// stands in its table with no creator: creating it gives null, like an unknown key.
//
// The renderer's classes (meshes, particle emitters and systems, light and snow components) sit
// above the scene: their names and ids are held here without a creator, and
// teRegisterRenderClasses (Engine/Render/RenderRegistries.h) gives them their creators. GameCore
// calls it when it is made; the test programs call it in their main.
#pragma once

#include <new>

#include <map>
#include <string>
#include <vector>

class Component;
class Entity;
class teShape;

/// The creator of an entity class for a registry: a new T, or null when the pool is exhausted
/// (the pooled operator new throws).
template <typename T> Entity* teCreateEntityOf()
{
    try
    {
        return new T();
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

using teEntityCreator = Entity* (*)();
using teShapeCreator = teShape* (*)();
using teComponentCreator = Component* (*)(Entity* owner);

class teEntityRegistry
{
public:
    /// The process-wide registry, filled on first use.
    static teEntityRegistry& Get();
    /// Adds the pair when the name is not held yet, or gives a reserved name (held with no creator)
    /// its creator; returns whether it was added. A null creator reserves the name.
    bool Register(const std::string& name, teEntityCreator creator);
    /// A new entity (in no world), or null for an unknown name, a name without a creator or an
    /// empty pool. Names compare exactly (case and blanks count).
    Entity* Create(const std::string& name) const;
    bool Contains(const std::string& name) const { return m_creators.count(name) != 0; }
    /// The creator of the name, or null.
    teEntityCreator GetCreator(const std::string& name) const;
    /// Every name held, in name order.
    std::vector<std::string> GetNames() const;

private:
    teEntityRegistry() = default;
    std::map<std::string, teEntityCreator> m_creators;
};

class teShapeRegistry
{
public:
    static teShapeRegistry& Get();
    bool Register(int id, teShapeCreator creator);
    /// A new shape (no body), or null.
    teShape* Create(int id) const;
    bool Contains(int id) const { return m_creators.count(id) != 0; }
    std::vector<int> GetIds() const;

private:
    teShapeRegistry() = default;
    std::map<int, teShapeCreator> m_creators;
};

class teComponentRegistry
{
public:
    static teComponentRegistry& Get();
    bool Register(int id, teComponentCreator creator);
    /// A new component constructed for the owner, or null. Whether it is already in the owner's
    /// list depends on its class (cameras, snow, action, AI and Bézier components add
    /// themselves; the others wait for Entity::AddComponent).
    Component* Create(int id, Entity* owner) const;
    bool Contains(int id) const { return m_creators.count(id) != 0; }
    std::vector<int> GetIds() const;

private:
    teComponentRegistry() = default;
    std::map<int, teComponentCreator> m_creators;
};

/// A new entity of the registered type name, or null.
Entity* teCreateEntity(const std::string& type);
/// The same for a zero-terminated name (null gives null); the script host offers it to Lua as
/// "CreateEntity".
Entity* CreateEntity(const char* type);
/// A new shape of the id (0 circle, 1 polygon), or null.
teShape* teCreateShape(int id);
/// A new component of the type id for the owner, or null.
Component* teCreateComponent(int id, Entity* owner);
