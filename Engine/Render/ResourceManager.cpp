#include "Engine/Render/ResourceManager.h"

#include <atomic>

namespace
{
std::atomic<ResourceManager*> g_manager{nullptr};
}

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
    for (auto& entry : m_table)
    {
        for (Resource* resource : entry.second)
        {
            resource->Unload(true);
            delete resource;
        }
        entry.second.clear();
    }
    if (g_manager.load() == this)
        g_manager = nullptr;
}

Resource* ResourceManager::Find(int type, const std::wstring& name) const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    auto list = m_table.find(type);
    if (list == m_table.end())
        return nullptr;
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
    if (Find(type, name ? name : L""))
        return false;
    list->second.push_back(resource);
    ++m_count;
    m_totalSize += static_cast<int>(resource->GetSize());
    resource->m_id = m_nextId++;
    return true;
}

void ResourceManager::UnloadType(int type)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    auto list = m_table.find(type);
    if (list == m_table.end())
        return;
    for (Resource* resource : list->second)
        resource->Unload(false);
}

std::vector<Resource*> ResourceManager::GetResources(int type) const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    auto list = m_table.find(type);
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
