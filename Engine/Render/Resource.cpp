/*
 * Holds an asset's data and its user count, taking the data from a caller's block, a COM object or
 * an opened file. Loading is accepted in states 0 and 2 and leads to state 1; Unload leads to
 * state 2, from which the object can be loaded again. AddRef and Release merely count, and that
 * count is what stops an Unload without force. Nothing here locks, so callers must serialise
 * access.
 */
#include "Engine/Render/Resource.h"

#include <cstdlib>

#include "Engine/Core/FilePath.h"
#include "Engine/Core/ObjectAllocator.h"
#include "Platform/Win32/Path.h"

Resource::Resource() = default;

Resource::~Resource()
{
    // Every path that destroys a resource unloads it with force first; a stream left open by a
    // caller that did not is still closed here.
    if (m_file)
        std::fclose(m_file);
}

void* Resource::operator new(std::size_t size)
{
    return tePoolNew(static_cast<unsigned>(size));
}

// The destructor is virtual, so deleting through a Resource pointer passes the size of the derived
// class, the same size operator new was given.
void Resource::operator delete(void* pointer, std::size_t size)
{
    tePoolDelete(pointer, static_cast<unsigned>(size));
}

void Resource::ReleaseData()
{
    if (!IsLoaded())
        return;
    if (m_memoryBacked)
    {
        if (m_dataBegin)
        {
            // A COM object may have other holders and only loses one reference; a plain block must
            // come from malloc, because free takes it back.
            if (m_com)
                static_cast<IUnknown*>(m_dataBegin)->Release();
            else
                std::free(m_dataBegin);
        }
        m_dataBegin = nullptr;
        m_dataCursor = nullptr;
        m_size = 0;
    }
    else if (m_file)
    {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

void Resource::AddDependency(Resource* other)
{
    if (!other)
        return;
    // The pointer is stored either way, but an unloaded resource gets no reference. Adding the
    // same loaded one twice counts twice.
    if (other->IsLoaded())
        other->AddRef();
    m_dependents.push_back(other);
}

void Resource::LoadFromMemory(const std::wstring& name, void* data, unsigned size, bool ownsData, bool fileMode)
{
    if (m_state != 0 && m_state != 2)
        return;
    m_dataBegin = data;
    m_dataCursor = data;
    m_size = size;
    m_state = 1;
    m_memoryBacked = true;
    m_com = false;
    m_ownsData = ownsData;
    m_fileMode = fileMode;
    m_mark = false;
    SetName(name);
}

void Resource::LoadFromComBuffer(const std::wstring& name, IUnknown* object, unsigned size, bool ownsData,
                                 bool fileMode)
{
    // LoadFromMemory makes the same test but returns nothing, so without this one a refused call
    // would still set m_com on data that is no COM object.
    if (m_state != 0 && m_state != 2)
        return;
    LoadFromMemory(name, object, size, ownsData, fileMode);
    m_com = true;
}

void Resource::LoadFromFile(const std::wstring& path, bool fileMode)
{
    if (m_state != 0 && m_state != 2)
        return;
    if (!teIsContentPathConfined(path, L"Resource"))
        return;
    FILE* file = _wfopen(path.c_str(), fileMode ? L"rb" : L"r");
    m_fileMode = fileMode;
    if (!file)
        return;
    m_file = file;
    m_state = 1;
    m_mark = false;
    m_memoryBacked = false;
    m_com = false;
    std::fseek(file, 0, SEEK_END);
    long length = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    // ftell answers -1 on failure, which becomes size 0 here instead of a huge unsigned number.
    m_size = length > 0 ? static_cast<unsigned>(length) : 0;
    SetName(path);
}

bool Resource::AddRef()
{
    if (IsLoaded())
        ++m_references;
    return true;
}

void Resource::Release()
{
    if (IsLoaded() && m_references > 0)
        --m_references;
}

void Resource::Unload(bool force)
{
    if (!IsLoaded() || (m_references != 0 && !force))
        return;
    // ReleaseData does nothing unless the state is still 1, so the state may change only after it.
    if (m_ownsData || force)
        ReleaseData();
    m_state = 2;
}

void* Resource::GetDataPointer(int which) const
{
    if (!IsLoaded() || !m_memoryBacked)
        return nullptr;
    switch (which)
    {
    case 0:
        return m_dataBegin;
    case 1:
        return m_dataCursor;
    case 2:
        // Points at the last byte itself, not one past it: 16 bytes give offset 15, and size 0
        // gives null.
        return m_dataBegin && m_size ? static_cast<char*>(m_dataBegin) + m_size - 1 : nullptr;
    default:
        return nullptr;
    }
}

int teHashWideString(const std::wstring& name)
{
    uint32_t hash = 0;
    for (size_t i = 0; i < name.size(); ++i)
    {
        // Unsigned arithmetic makes an overflow wrap instead of being undefined. For L"ab" the sum
        // is 97 + (2 * 98 + 1) = 294.
        const uint32_t c = static_cast<uint32_t>(name[i]);
        hash += (i % 2 == 0) ? c : 2 * c + static_cast<uint32_t>(i);
    }
    return static_cast<int>(hash);
}
