/*
 * Holds one effect for its user, taken from the resource manager with a counted reference, or
 * loaded privately when there is no manager.
 */
#include "Engine/Render/SharedEffect.h"

#include "Engine/Render/Effect.h"
#include "Engine/Render/ResourceManager.h"

teSharedEffect::~teSharedEffect() { Release(); }

void teSharedEffect::Acquire(const std::wstring& path, int tag)
{
    Release();
    if (ResourceManager* manager = teGetResourceManager())
    {
        m_effect = manager->GetEffect(path, tag);
        if (m_effect)
            m_referenced = m_effect->AddRef();
        return;
    }
    m_own.reset(new teEffect());
    m_own->Load(path, 0);
    m_effect = m_own.get();
}

void teSharedEffect::Release()
{
    // Only a counted reference is given back; a private effect dies with m_own.
    if (m_effect && m_referenced)
        m_effect->Release();
    m_referenced = false;
    m_effect = nullptr;
    m_own.reset();
}

bool teSharedEffect::IsReady() const { return m_effect && m_effect->IsLoaded() && m_effect->GetEffect(); }
