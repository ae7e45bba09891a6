// A small per-entity table of named 32-bit values in five ordered maps. Every entity owns one
// (made from the pool by its constructor); the table owns its keys, character arrays released
// with delete[] when the table goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <new>

class teDataTable
{
public:
    static const int kMapCount = 5;

    /// Orders keys by their text, not their address.
    struct KeyLess
    {
        bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
    };
    typedef std::map<char*, int32_t, KeyLess> Map;

    teDataTable() = default;
    /// Releases every key, then the maps.
    virtual ~teDataTable();
    teDataTable(const teDataTable&) = delete;
    teDataTable& operator=(const teDataTable&) = delete;

    /// Tables live in the pooled memory: `new teDataTable` takes a pool block, delete returns it.
    /// `new (std::nothrow) teDataTable` gives null when the pool has no memory.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* pointer, std::size_t size);

    const Map& GetMap(int index) const { return m_maps[index]; }

private:
    Map m_maps[kMapCount];
};
