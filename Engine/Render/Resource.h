// Resources: every asset the program loads (textures, meshes, sounds, effects, shaders, and the
// vertex and index buffers of generated geometry) is a Resource kept by the ResourceManager.
// Resources count their users, but only the manager destroys them; every destruction unloads with
// force first. A resource is file-backed (a stdio stream) or memory-backed (a block or a COM
// device object, released through its Release).
//
// States: 0 empty (never loaded), 1 loaded, 2 released, -1 failed (a kind's load failed).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "Platform/Win32/Unknown.h"

/// Resource type codes; scripts see the same numbers in the table "Resource".
enum ResourceType
{
    RPT_GENERAL = 0,
    RPT_TEXTURES = 1,
    RPT_MESHES = 2,
    RPT_SOUNDS = 3,
    RPT_VERTEXLISTS = 4,
    RPT_MATERIALS = 5,
    RPT_PIXELSHADERS = 6,
    RPT_VERTEXSHADERS = 7,
    RPT_INDEXBUFFERS = 8,
    RPT_EFFECTS = 9,
    RPT_ALL = -10,
    RPT_UNKNOWN = -1,
};

class Resource
{
public:
    Resource();
    /// Frees the name and the dependents; the data must have been unloaded with force before.
    virtual ~Resource();
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    /// Only when loaded: releases a COM object, frees a block or closes the stream. The state is
    /// left to Unload.
    virtual void ReleaseData();
    virtual void SetFlag() { m_mark = true; }
    virtual void ClearFlag() { m_mark = false; }
    /// Appends other to the dependents; adds a reference to it when it is loaded.
    virtual void AddDependency(Resource* other);
    virtual const std::vector<Resource*>& GetDependencies() const { return m_dependents; }
    /// Only in state 0 or 2: takes the caller's block (not copied); loaded.
    virtual void LoadFromMemory(const std::wstring& name, void* data, unsigned size, bool ownsData, bool fileMode);
    /// Only in state 0 or 2: opens the file (binary reading when fileMode is set); loaded when it opens.
    virtual void LoadFromFile(const std::wstring& path, bool fileMode);

    /// As LoadFromMemory, with a COM object that ReleaseData releases (generated vertex and index buffers).
    void LoadFromComBuffer(const std::wstring& name, IUnknown* object, unsigned size, bool ownsData, bool fileMode);

    /// One more user when loaded. Returns true.
    bool AddRef();
    /// One user fewer when loaded and above 0; never unloads.
    void Release();
    /// Only when loaded, and only with no users or with force: ReleaseData when the resource owns
    /// its data or force is set, then released (state 2).
    void Unload(bool force);
    bool IsLoaded() const { return m_state == 1; }
    int GetState() const { return m_state; }

    int GetId() const { return m_id; }
    const wchar_t* GetName() const { return m_hasName ? m_name.c_str() : nullptr; }
    unsigned GetSize() const { return m_size; }
    int GetTag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }
    unsigned GetReferenceCount() const { return m_references; }
    bool IsMarked() const { return m_mark; }
    /// Null unless loaded and memory-backed: 0 the data, 1 the cursor, 2 the last byte.
    void* GetDataPointer(int which) const;
    FILE* GetFile() const { return m_file; }

    /// Resources live in pooled memory.
    static void* operator new(std::size_t size);
    static void operator delete(void* pointer, std::size_t size);

protected:
    friend class ResourceManager;
    void SetName(const std::wstring& name)
    {
        m_name = name;
        m_hasName = true;
    }
    /// For loaders: when confined is false (a path leaves the game folder; the check has printed
    /// why) the load is refused: the state becomes -1 (failed) and true is returned.
    bool RefuseUnconfined(bool confined)
    {
        if (!confined)
            m_state = -1;
        return !confined;
    }

    int m_tag = 2;
    int m_id = 0;
    FILE* m_file = nullptr; ///< owned
    std::wstring m_name;
    bool m_hasName = false;
    unsigned m_references = 0;
    void* m_dataBegin = nullptr; ///< owned when m_ownsData; a COM object when m_com
    void* m_dataCursor = nullptr;
    unsigned m_size = 0;
    int m_state = 0;
    bool m_fileMode = true;
    bool m_mark = false;
    bool m_memoryBacked = false;
    bool m_com = false;
    bool m_ownsData = false;
    std::vector<Resource*> m_dependents; ///< borrowed
};

/// The sum over the characters c at positions i: c for even i, 2c + i for odd i (32-bit wrap-around).
int teHashWideString(const std::wstring& name);
