// teSharedEffect: one reference to an effect the resource manager shares by path. Without a
// manager (tools and tests that run the renderer alone) the effect is loaded privately instead,
// so the holder works the same either way. A failed load leaves an effect that is not loaded,
// whose operations do nothing: the passes that use it draw nothing.
#pragma once

#include <memory>
#include <string>

#include "Engine/Render/Effect.h"

class teSharedEffect
{
public:
    teSharedEffect() = default;
    /// Release.
    ~teSharedEffect();
    teSharedEffect(const teSharedEffect&) = delete;
    teSharedEffect& operator=(const teSharedEffect&) = delete;

    /// Drops the held effect, then takes the manager's effect of that path (with the tag) and a
    /// reference, or loads a private one.
    void Acquire(const std::wstring& path, int tag = 0);
    /// Gives the reference back (or deletes the private effect).
    void Release();
    teEffect* Get() const { return m_effect; }
    /// Held and loaded.
    bool IsReady() const;

private:
    teEffect* m_effect = nullptr;       ///< borrowed from the manager, or m_own
    std::unique_ptr<teEffect> m_own;
    bool m_referenced = false;
};
