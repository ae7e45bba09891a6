#include "Engine/Scene/Component.h"

#include <new>
#include <ostream>

#include "Engine/Core/ObjectAllocator.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/World.h"

Component::Component(Entity* owner) : m_owner(owner) {}

Component::Component() = default;

Component::~Component() = default;

void* Component::operator new(std::size_t size)
{
    void* memory = tePoolNew(static_cast<unsigned>(size));
    if (!memory)
        throw std::bad_alloc();
    return memory;
}

void Component::operator delete(void* memory, std::size_t size)
{
    tePoolDelete(memory, static_cast<unsigned>(size));
}

void Component::WriteText(FILE* stream)
{
    if (stream)
        std::fprintf(stream, "<CT%d>", m_typeId);
}

bool Component::ReadText(FILE* stream, int entityId, bool noAttach)
{
    if (!stream)
        return false;
    int type = 0;
    if (std::fscanf(stream, "<CT%d>", &type) != 1)
        return false;
    m_typeId = type;
    // Model and particle-system components are made by their owners (AddModel,
    // AddParticleSystem), never attached from a record.
    if (type == CT_MODEL || type == CT_PARTICLESYSTEM || noAttach)
        return false;
    teWorld* world = teWorld::GetActive();
    Entity* entity = world ? world->FindEntity(entityId) : nullptr;
    if (!entity)
        return false;
    // The component answers to the entity it joins, also when it was made without an owner.
    Entity* previous = m_owner;
    m_owner = entity;
    if (entity->AddComponent(this) != 0)
    {
        m_owner = previous;
        return false;
    }
    return true;
}

std::ostream& operator<<(std::ostream& out, const Component& component)
{
    return out << "base[" << static_cast<unsigned>(component.GetTag()) << ", "
               << component.GetTypeId() << "]";
}
