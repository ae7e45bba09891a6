// Components: pieces of behaviour or drawing state attached to an entity.
//
// An entity owns its components in an ordered list and forwards its per-frame Update and Render
// to them in list order. This header holds the base class as far as the entity needs it: the
// owner, the tag, the type id, the two per-frame operations and the text record through which the
// level editor's save files store a component ("<CT%d>" with the type id, then whatever state a
// subclass adds). The concrete kinds live beside it (PhysicsComponent.h, ModelComponent.h,
// LifeComponent.h); the component registry (Registries.h) builds them by type id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iosfwd>

class Entity;

/// The component type ids; the names are the keys of the level editor's component list.
enum ComponentType
{
    CT_RENDER = 0,
    CT_AUDIO = 1,
    CT_PHYSICS = 2,
    CT_PARTICLESYSTEM = 3,
    CT_AI = 4,
    CT_MODEL = 5,
    CT_LIFE = 6,
    CT_SPRITE = 7,
    CT_SCRIPT = 8,
    CT_ACTION = 9,
    CT_LIGHT = 10,
    CT_ROTATINGLIGHT = 11,
    CT_CAMERA = 12,
    CT_KOLMCAMERA = 13,
    CT_MESHTRIGGERTYPES = 14,
    CT_SNOW = 15,
    CT_BEZIER = 16,
    CT_BLINKY = 17,
};

class Component
{
public:
    /// owner is borrowed: the entity that will hold this component. Does not attach itself.
    explicit Component(Entity* owner);
    /// A component without an owner (the text readers attach it later).
    Component();
    virtual ~Component();

    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    /// Per-frame step, dt in seconds (already scaled by the world's time scale).
    virtual void Update(float dt) = 0;
    /// Binds or draws what the component contributes; called by the owner's Render.
    virtual void Render() = 0;
    /// Writes the text tag "<CT%d>" (the type id, no line end); nothing without a stream.
    virtual void WriteText(FILE* stream);
    /// Reads the text tag into the type id, then attaches this component to the active world's
    /// entity of that id (Entity::AddComponent), which becomes its owner. Nothing is attached
    /// when the tag's type is CT_MODEL or CT_PARTICLESYSTEM (their owners create them), when
    /// noAttach is set, when no entity has the id or when the tag cannot be read. Returns whether
    /// the component was attached (and so now belongs to the entity).
    virtual bool ReadText(FILE* stream, int entityId, bool noAttach);

    bool IsType(int type) const { return m_typeId == type; }
    int GetTypeId() const { return m_typeId; }
    int GetTag() const { return m_tag; }
    Entity* GetOwner() const { return m_owner; }

    /// Components come from the pooled memory and go back to it with their own class's size.
    static void* operator new(std::size_t size);
    static void operator delete(void* memory, std::size_t size);

protected:
    Entity* m_owner = nullptr; ///< borrowed; the entity that owns this component
    int32_t m_tag = 0;         ///< printed by the summary record; never changed
    int32_t m_typeId = -1;     ///< a ComponentType, or -1 until a subclass sets it
};

/// The summary record "base[tag, type id]", the value of the "Component" lines of saved entities.
std::ostream& operator<<(std::ostream& out, const Component& component);
