/*
 * Frees the keys a table owns and takes the table's own memory from the object pool, handing each
 * block back with its size.
 */
#include "Engine/Core/DataTable.h"

#include "Engine/Core/ObjectAllocator.h"

teDataTable::~teDataTable()
{
    // Destroying a map frees its nodes but not the arrays its keys point to.
    for (Map& map : m_maps)
        for (auto& entry : map)
            delete[] entry.first;
}

void* teDataTable::operator new(std::size_t size)
{
    void* block = tePoolNew(static_cast<unsigned>(size));
    // Plain new must throw, not return null.
    if (!block)
        throw std::bad_alloc();
    return block;
}

void* teDataTable::operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return tePoolNew(static_cast<unsigned>(size));
}

void teDataTable::operator delete(void* pointer, std::size_t size)
{
    tePoolDelete(pointer, static_cast<unsigned>(size));
}
