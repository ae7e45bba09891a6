#include "Engine/Scene/Component.h"

#include <new>

#include "Engine/Core/ObjectAllocator.h"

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
