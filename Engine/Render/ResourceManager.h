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

class teTextureBase;
class teTexture;
class teMeshResource;
class teSound;
class tePixelShader;
class teVertexShader;
class teEffect;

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

    // The typed getters: a registered resource of that name is returned as found (whatever its
    // kind and tag); otherwise a new one is loaded on teGetResourceDevice(), tagged and registered.
    // The pointers are borrowed: a holder AddRefs and later Releases. Not for the loader thread while
    // the device's context is not current there.

    /// Kind 0 2-D, 1 cube, 2 volume. A texture that cannot be loaded (or another kind) gives
    /// "Resources\Textures\unknown.png"; when that cannot be loaded either, a built-in 1 x 1
    /// magenta texture registered under its name (null without a device).
    teTextureBase* GetTexture(const std::wstring& path, int kind, int tag);
    /// GetTexture of kind 0; a registered texture of another kind gives the unknown texture.
    teTexture* GetTexture2D(const std::wstring& path, int tag);
    /// Key directory + "_" + file; directories end with a backslash. A mesh that cannot be
    /// loaded gives "no_mesh.x" from "Resources\Meshes\Debug\"; null when that fails too.
    teMeshResource* GetMeshFromFile(const std::wstring& directory, const std::wstring& file, int tag);
    /// Key: the description path; falls back as GetMeshFromFile.
    teMeshResource* GetMesh(const std::wstring& descriptionPath, int tag);
    /// A software sound, streamed when stream is set; null when it cannot be created.
    teSound* GetSound(const std::wstring& path, bool stream, int tag);
    /// Profile kind 0 to 3; null when the shader does not compile.
    tePixelShader* GetPixelShader(const std::wstring& path, unsigned profile, const std::string& entryPoint, int tag);
    teVertexShader* GetVertexShader(const std::wstring& path, unsigned profile, const std::string& entryPoint,
                                    int tag);
    /// Compile flags 0; null when the effect cannot be created.
    teEffect* GetEffect(const std::wstring& path, int tag);
    /// Re-creates every registered effect from its file (a debug key of the frame loop).
    void ReloadEffects();

    /// True unless a background load is running; the loader thread's end is seen by PollLoadingThread.
    bool IsLoadingFinished() const { return m_loadingFinished; }
    /// Once per frame: notices that the background loading thread has ended.
    void PollLoadingThread();

    int GetResourceCount() const { return m_count; }
    int GetTotalSize() const { return m_totalSize; }
    /// Every resource of the type, in the order added (a copy, safe against concurrent adds).
    std::vector<Resource*> GetResources(int type) const;

private:
    teTextureBase* LoadTexture(const std::wstring& path, int kind, int tag);
    teTextureBase* FallbackTexture();
    /// Registers a loaded resource under the type with the tag, or destroys a failed one (null).
    template <class Kind>
    Kind* Keep(int type, Kind* resource, int tag);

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
