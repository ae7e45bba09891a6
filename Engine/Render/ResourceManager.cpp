#include "Engine/Render/ResourceManager.h"

#include <atomic>

#include "Engine/Core/Strings.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Render/Effect.h"
#include "Engine/Render/MeshResource.h"
#include "Engine/Render/RenderDevice.h"
#include "Engine/Render/Shader.h"
#include "Engine/Render/Sound.h"
#include "Engine/Render/Texture.h"

namespace
{
// Atomic so that one thread can read the pointer while another sets or clears it. Reading it does
// not keep the manager alive.
std::atomic<ResourceManager*> g_manager{nullptr};
const wchar_t* const kUnknownTexture = L"Resources\\Textures\\unknown.png";
const wchar_t* const kFallbackMeshDirectory = L"Resources\\Meshes\\Debug\\";
const wchar_t* const kFallbackMeshFile = L"no_mesh.x";
} // namespace

ResourceManager* teGetResourceManager()
{
    return g_manager.load();
}

void teSetResourceManager(ResourceManager* manager)
{
    g_manager = manager;
}

ResourceManager::ResourceManager()
{
    // Indexing the map creates the empty list. Add refuses a code without a list, so this loop
    // decides which types can be registered: 0 to 9, but not RPT_ALL or RPT_UNKNOWN.
    for (int code = RPT_GENERAL; code <= RPT_EFFECTS; ++code)
        m_table[code];
}

ResourceManager::~ResourceManager()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // Twice without force: a resource whose users were unloaded in the first pass can go in the second.
    for (int pass = 0; pass < 2; ++pass)
        for (auto& entry : m_table)
            for (Resource* resource : entry.second)
                resource->Unload(false);
    // Everything is unloaded with force before anything is destroyed: a mesh still held by a
    // user gives its textures' references back while those textures still exist.
    for (auto& entry : m_table)
        for (Resource* resource : entry.second)
            resource->Unload(true);
    // Destructors run only now, when no resource is loaded any more, so the order of deletion does
    // not matter to the references between them.
    for (auto& entry : m_table)
    {
        for (Resource* resource : entry.second)
            delete resource;
        entry.second.clear();
    }
    // Another manager may have been installed meanwhile; destroying this one must not clear that
    // pointer.
    if (g_manager.load() == this)
        g_manager = nullptr;
}

Resource* ResourceManager::Find(int type, const std::wstring& name) const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    auto list = m_table.find(type);
    if (list == m_table.end())
        return nullptr;
    // A linear search in the order of adding. The comparison is exact, so two spellings of one
    // path, differing in case or slashes, count as two resources.
    for (Resource* resource : list->second)
    {
        const wchar_t* own = resource->GetName();
        if (own && name == own)
            return resource;
    }
    return nullptr;
}

bool ResourceManager::Add(int type, Resource* resource)
{
    if (!resource)
        return false;
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    auto list = m_table.find(type);
    if (list == m_table.end())
        return false;
    const wchar_t* name = resource->GetName();
    // Find takes the lock again on the same thread, which the recursive mutex allows. A refusal
    // happens before anything is changed, so the caller still owns the resource and can delete it.
    if (Find(type, name ? name : L""))
        return false;
    list->second.push_back(resource);
    ++m_count;
    // Counts the size at the moment of adding; unloading the resource later does not lower the
    // total.
    m_totalSize += static_cast<int>(resource->GetSize());
    // Only a successful Add uses up an id, so the first registered resource gets 1 and a refused
    // one leaves no gap.
    resource->m_id = m_nextId++;
    return true;
}

void ResourceManager::UnloadType(int type)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    auto list = m_table.find(type);
    if (list == m_table.end())
        return;
    // Resources with users stay loaded. The others are unloaded but remain in the list with their
    // ids, so borrowed pointers to them still point at live objects.
    for (Resource* resource : list->second)
        resource->Unload(false);
}

std::vector<Resource*> ResourceManager::GetResources(int type) const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    auto list = m_table.find(type);
    // The copy is made under the lock, but it holds the manager's own pointers: the caller must
    // not delete them.
    return list == m_table.end() ? std::vector<Resource*>() : list->second;
}

void ResourceManager::PollLoadingThread()
{
    // Nothing starts a loading thread through the manager; the state machine of the loading
    // states does its own polling. The status therefore stays "finished".
    if (m_threadRunning && m_threadHandle)
    {
        m_loadingFinished = true;
        m_threadRunning = false;
        m_threadHandle = nullptr;
    }
}

// Takes over the new object in every case: the caller gets it back registered, or gets null and
// must not touch it again. A loaded object is also destroyed when its name is already taken under
// the type.
template <class Kind>
Kind* ResourceManager::Keep(int type, Kind* resource, int tag)
{
    if (resource->IsLoaded())
    {
        resource->SetTag(tag);
        if (Add(type, resource))
            return resource;
    }
    // Force releases the data even when the resource does not own it or still has users. On an
    // object that failed to load this does nothing.
    resource->Unload(true);
    delete resource;
    return nullptr;
}

teTextureBase* ResourceManager::LoadTexture(const std::wstring& path, int kind, int tag)
{
    teTextureBase* texture = nullptr;
    switch (kind)
    {
    case 0: texture = new teTexture(); break;
    case 1: texture = new teCubeTexture(); break;
    case 2: texture = new teVolumetricTexture(); break;
    // Returns before anything is allocated; GetTexture then answers an unknown kind with the
    // fallback texture.
    default: return nullptr;
    }
    texture->LoadFromFile(teGetResourceDevice(), path, true);
    return Keep(RPT_TEXTURES, texture, tag);
}

// Tries three sources in turn: the registered fallback, its file, then a texel made in memory. It
// takes no lock itself, because GetTexture and GetTexture2D call it with the lock held.
teTextureBase* ResourceManager::FallbackTexture()
{
    if (Resource* found = Find(RPT_TEXTURES, kUnknownTexture))
        return dynamic_cast<teTextureBase*>(found);
    // LoadTexture is called directly because GetTexture would come back here when the file fails,
    // without end.
    if (teTextureBase* unknown = LoadTexture(kUnknownTexture, 0, 0))
        return unknown;
    // The fallback itself is missing: a built-in magenta texel stands in for it.
    WindowManager::ConsolePrint(L"Resources: the fallback texture %s cannot be loaded; using a built-in one\n",
                                kUnknownTexture);
    IDirect3DDevice9* device = teGetResourceDevice();
    IDirect3DTexture9* texel = nullptr;
    // The managed pool lets Direct3D restore the texel after a device reset, so nobody has to fill
    // it again.
    if (!device || FAILED(device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texel, nullptr)))
        return nullptr;
    D3DLOCKED_RECT locked;
    if (SUCCEEDED(texel->LockRect(0, &locked, nullptr, 0)))
    {
        *static_cast<uint32_t*>(locked.pBits) = 0xFFFF00FFu;
        texel->UnlockRect(0);
    }
    teTexture* builtIn = new teTexture();
    // Using the fallback's own name lets the Find above return this texture next time, without
    // trying the file or printing again.
    builtIn->Adopt(kUnknownTexture, texel, 4, true, true);
    builtIn->SetTag(0);
    if (!Add(RPT_TEXTURES, builtIn))
    {
        builtIn->Unload(true);
        delete builtIn;
        return nullptr;
    }
    return builtIn;
}

teTextureBase* ResourceManager::GetTexture(const std::wstring& path, int kind, int tag)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // The requested kind plays no part in the lookup: asking for a cube map under a name
    // registered as 2-D returns the 2-D texture.
    if (Resource* found = Find(RPT_TEXTURES, path))
        return dynamic_cast<teTextureBase*>(found);
    if (teTextureBase* texture = LoadTexture(path, kind, tag))
        return texture;
    // A file that is there but refused (damaged, of another kind, larger than the device takes)
    // is worth a line; a missing one is not.
    if (teFileExists(path))
        WindowManager::ConsolePrint(L"{f=14;}Warning:{end} Texture <{f=10;}%s{end}> cannot be loaded; the unknown "
                                    L"texture stands in",
                                    path.c_str());
    return FallbackTexture();
}

teTexture* ResourceManager::GetTexture2D(const std::wstring& path, int tag)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // The cast gives null when the path is registered as a cube or volume texture. The fallback is
    // of the 2-D class, so callers get a usable type or null.
    if (teTexture* texture = dynamic_cast<teTexture*>(GetTexture(path, 0, tag)))
        return texture;
    return dynamic_cast<teTexture*>(FallbackTexture());
}

teMeshResource* ResourceManager::GetMeshFromFile(const std::wstring& directory, const std::wstring& file, int tag)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // Joins the two parts into one key: directory "Meshes\" and file "box.x" are looked up as
    // "Meshes\_box.x".
    if (Resource* found = Find(RPT_MESHES, directory + L"_" + file))
        return dynamic_cast<teMeshResource*>(found);
    teMeshResource* mesh = new teMeshResource();
    mesh->LoadFromDirectory(teGetResourceDevice(), directory, file, true);
    if (teMeshResource* kept = Keep(RPT_MESHES, mesh, tag))
        return kept;
    if (directory == kFallbackMeshDirectory && file == kFallbackMeshFile)
    {
        WindowManager::ConsolePrint(L"Resources: the fallback mesh %s%s cannot be loaded\n", kFallbackMeshDirectory,
                                    kFallbackMeshFile);
        return nullptr;
    }
    // As for textures: a file that is there but refused is worth a line, a missing one is not.
    if (teFileExists(directory + L"\\" + file))
        WindowManager::ConsolePrint(L"{f=14;}Warning:{end} Mesh <{f=10;}%s\\%s{end}> cannot be loaded; the debug "
                                    L"mesh stands in",
                                    directory.c_str(), file.c_str());
    return GetMeshFromFile(kFallbackMeshDirectory, kFallbackMeshFile, 0);
}

// Shares the mesh list with GetMeshFromFile, so description paths and joined directory keys must
// not coincide.
teMeshResource* ResourceManager::GetMesh(const std::wstring& descriptionPath, int tag)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (Resource* found = Find(RPT_MESHES, descriptionPath))
        return dynamic_cast<teMeshResource*>(found);
    teMeshResource* mesh = new teMeshResource();
    mesh->LoadFromDescription(teGetResourceDevice(), descriptionPath);
    if (teMeshResource* kept = Keep(RPT_MESHES, mesh, tag))
        return kept;
    // The lock is still held here and is taken again inside.
    return GetMeshFromFile(kFallbackMeshDirectory, kFallbackMeshFile, 0);
}

teSound* ResourceManager::GetSound(const std::wstring& path, bool stream, int tag)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (Resource* found = Find(RPT_SOUNDS, path))
        return dynamic_cast<teSound*>(found);
    teSound* sound = new teSound();
    sound->Load(path, stream, 0, FMOD_DEFAULT);
    return Keep(RPT_SOUNDS, sound, tag);
}

tePixelShader* ResourceManager::GetPixelShader(const std::wstring& path, unsigned profile,
                                               const std::string& entryPoint, int tag)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // The path alone is the key. Profile and entry point count only for the first successful load;
    // a later call with another entry point gets the shader already registered.
    if (Resource* found = Find(RPT_PIXELSHADERS, path))
        return dynamic_cast<tePixelShader*>(found);
    tePixelShader* shader = new tePixelShader();
    shader->Load(path, profile, entryPoint);
    return Keep(RPT_PIXELSHADERS, shader, tag);
}

teVertexShader* ResourceManager::GetVertexShader(const std::wstring& path, unsigned profile,
                                                 const std::string& entryPoint, int tag)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // Pixel and vertex shaders have separate lists, so one source path can be registered once in
    // each.
    if (Resource* found = Find(RPT_VERTEXSHADERS, path))
        return dynamic_cast<teVertexShader*>(found);
    teVertexShader* shader = new teVertexShader();
    shader->Load(path, profile, entryPoint);
    return Keep(RPT_VERTEXSHADERS, shader, tag);
}

teEffect* ResourceManager::GetEffect(const std::wstring& path, int tag)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (Resource* found = Find(RPT_EFFECTS, path))
        return dynamic_cast<teEffect*>(found);
    teEffect* effect = new teEffect();
    effect->Load(path, 0);
    return Keep(RPT_EFFECTS, effect, tag);
}

void ResourceManager::ReloadEffects()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // Effects are reloaded inside their existing objects, so borrowed pointers, ids and reference
    // counts in the registry stay as they are. The lock is held until the last one is done, and
    // other threads' lookups wait that long.
    for (Resource* resource : m_table[RPT_EFFECTS])
        if (teEffect* effect = dynamic_cast<teEffect*>(resource))
            effect->Reload();
}
