// The one registry of resources: keyed by a type code and an exact, case-sensitive wide name,
// handing out borrowed pointers (callers that keep one AddRef it and Release it later), and the
// only owner that destroys resources, at shut-down. Ids count from 1 in the order resources are
// added and are never reused. The registry is locked, so the background loader may find and add
// resources while the main thread draws.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Engine/Render/Resource.h"

class ResourceManager
{
public:
    /// Empty lists for the codes 0 to 9.
    ResourceManager();
    /// Unloads everything twice without force (users first), then with force, and destroys it all.
    ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    /// The first resource of the type with exactly this name, or null (also for RPT_ALL,
    /// RPT_UNKNOWN and codes without a list).
    Resource* Find(int type, const std::wstring& name) const;
    /// Registers the resource (the manager owns it from then on) and gives it the next id. False,
    /// leaving the resource with the caller, for a bad code or a name already under the type.
    bool Add(int type, Resource* resource);
    bool AddTexture(Resource* resource) { return Add(RPT_TEXTURES, resource); }
    bool AddMesh(Resource* resource) { return Add(RPT_MESHES, resource); }
    /// Unload without force on every resource of the type.
    void UnloadType(int type);

    /// True unless a background load is running; the loader thread's end is seen by PollLoadingThread.
    bool IsLoadingFinished() const { return m_loadingFinished; }
    /// Once per frame: notices that the background loading thread has ended.
    void PollLoadingThread();

    int GetResourceCount() const { return m_count; }
    int GetTotalSize() const { return m_totalSize; }
    /// Every resource of the type, in the order added (a copy, safe against concurrent adds).
    std::vector<Resource*> GetResources(int type) const;

private:
    mutable std::recursive_mutex m_lock;
    std::map<int, std::vector<Resource*>> m_table; ///< owned resources
    int m_count = 0;
    int m_totalSize = 0;
    int m_nextId = 1;
    bool m_threadRunning = false;
    bool m_loadingFinished = true;
    void* m_threadHandle = nullptr;
};

/// The process-wide manager (null before GameCore creates it and after shut-down).
ResourceManager* teGetResourceManager();
void teSetResourceManager(ResourceManager* manager);
