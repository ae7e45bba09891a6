// Small entities and components for the scene tests: they write what happens to them into a
// shared log and count how many of them are alive, so tests see order, deletion and leaks.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <vector>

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

/// A named entity that logs its update and render and counts live instances.
class ProbeEntity : public Entity
{
public:
    explicit ProbeEntity(std::string name = "", int typeId = ETID_UNKNOWN) : m_name(std::move(name))
    {
        m_typeId = typeId;
        ++Counter();
    }
    ~ProbeEntity() override
    {
        --Counter();
        if (!m_name.empty())
            Log().push_back(m_name + ".deleted");
    }
    void Update(float dt) override
    {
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
    /// Forges an id, as a corrupt file could; for tests of the reserved keys.
    void ForceId(unsigned id) { m_id = id; }

    /// Live instances; safe to change from the loader thread.
    static std::atomic<int>& Counter()
    {
        static std::atomic<int> live{0};
        return live;
    }
    static int Live() { return Counter().load(); }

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

/// A component that holds a reference to an entity (its owner or another) while it lives, as
/// the physics, camera and AI components do.
class HoldingComponent : public Component
{
public:
    HoldingComponent(Entity* owner, Entity* held) : Component(owner), m_held(held)
    {
        m_typeId = CT_AI;
        m_held->AddRef();
    }
    ~HoldingComponent() override { m_held->Release(); }
    void Update(float) override {}
    void Render() override {}

private:
    Entity* m_held;
};

} // namespace probes
