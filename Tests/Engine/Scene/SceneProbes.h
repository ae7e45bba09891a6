// Small entities and components for the scene tests: they write what happens to them into a
// shared log and count how many of them are alive, so tests see order, deletion and leaks.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/Entity.h"

namespace probes
{

/// What the probes did, in order ("name.update", "name.render", "name.deleted", ...).
inline std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

/// Every probe entity alive now. Pooled memory hides a use after free from AddressSanitizer, so
/// holders check here before they touch an entity and count a violation instead.
class Registry
{
public:
    static void Born(const Entity* entity)
    {
        std::lock_guard<std::mutex> guard(Lock());
        Set().insert(entity);
    }
    static void Died(const Entity* entity)
    {
        std::lock_guard<std::mutex> guard(Lock());
        if (!Set().erase(entity))
            ++Violations(); // deleted twice
    }
    static bool IsAlive(const Entity* entity)
    {
        std::lock_guard<std::mutex> guard(Lock());
        return Set().count(entity) != 0;
    }
    /// Double deletions and touches of deleted entities seen so far.
    static int& Violations()
    {
        static int violations = 0;
        return violations;
    }

private:
    static std::mutex& Lock()
    {
        static std::mutex lock;
        return lock;
    }
    static std::set<const Entity*>& Set()
    {
        static std::set<const Entity*> set;
        return set;
    }
};

/// A named entity that logs its update and render and counts live instances.
class ProbeEntity : public Entity
{
public:
    explicit ProbeEntity(std::string name = "", int typeId = ETID_UNKNOWN) : m_name(std::move(name))
    {
        m_typeId = typeId;
        ++Counter();
        Registry::Born(this);
    }
    ~ProbeEntity() override
    {
        --Counter();
        Registry::Died(this);
        if (!m_name.empty())
            Log().push_back(m_name + ".deleted");
    }
    void Update(float dt) override
    {
        if (onUpdate)
            onUpdate();
        if (!m_name.empty())
            Log().push_back(m_name + ".update");
        Entity::Update(dt);
    }
    void Render() override
    {
        if (!m_name.empty())
            Log().push_back(m_name + ".render");
        Entity::Render();
    }
    void OnCollision(const teCollisionInfo& info) override
    {
        collisions.push_back(info.other);
    }
    /// Forges an id, as a corrupt file could; for tests of the reserved keys.
    void ForceId(unsigned id) { m_id = id; }

    /// Live instances; safe to change from the loader thread.
    static std::atomic<int>& Counter()
    {
        static std::atomic<int> live{0};
        return live;
    }
    static int Live() { return Counter().load(); }

    /// Runs first in Update, when set.
    std::function<void()> onUpdate;
    /// The other entity of every collision reported to this one.
    std::vector<Entity*> collisions;

private:
    std::string m_name;
};

/// A component of a given type id that logs its update, render and deletion, and runs an
/// optional action from its destructor (reaching other entities, queuing removals...).
class ProbeComponent : public Component
{
public:
    ProbeComponent(Entity* owner, int typeId, std::string name = "")
        : Component(owner), m_name(std::move(name))
    {
        m_typeId = typeId;
    }
    ~ProbeComponent() override
    {
        if (!m_name.empty())
            Log().push_back(m_name + ".deleted");
        if (onDelete)
            onDelete();
    }
    void Update(float) override
    {
        if (!m_name.empty())
            Log().push_back(m_name + ".update");
    }
    void Render() override
    {
        if (!m_name.empty())
            Log().push_back(m_name + ".render");
    }

    std::function<void()> onDelete;

private:
    std::string m_name;
};

/// A component that holds a reference to a probe entity (its owner or another) while it lives,
/// as the physics, camera and AI components do.
class HoldingComponent : public Component
{
public:
    HoldingComponent(Entity* owner, Entity* held) : Component(owner), m_held(held)
    {
        m_typeId = CT_AI;
        m_held->AddRef();
    }
    ~HoldingComponent() override
    {
        if (Registry::IsAlive(m_held))
            m_held->Release();
        else
            ++Registry::Violations();
    }
    void Update(float) override {}
    void Render() override {}

private:
    Entity* m_held;
};

} // namespace probes
