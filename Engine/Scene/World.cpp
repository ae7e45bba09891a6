/*
 * Holds a scene's entities by category and drives them through updating, drawing, picking, removal
 * and teardown. Filing an entity puts it in a category container and records the place in its
 * holding, which later lets removal and teardown take it out without searching. A frame's update
 * steps physics, then the entities, then carries out the queued removals; removed entities wait in
 * a graveyard until CollectGarbage finds them unreferenced and unfiled. Drawing is split into
 * passes that the caller runs separately. Most entry points take one recursive lock, so entity
 * code called under it may call back into the world on the same thread.
 */
#include "Engine/Scene/World.h"

#include <algorithm>
#include <atomic>
#include <unordered_set>

#include "Engine/Scene/MessageSystem.h"
#include "Engine/Core/MathHelpers.h"
#include "Engine/Core/Profiler.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Scene/Entity.h"

namespace
{
std::atomic<teWorld*> s_activeWorld{nullptr};
/// Drawn after every world's overlay list (the game's HUD).
void (*g_overlayHook)() = nullptr;
// Callbacks into the renderer, shared by all worlds. Each is tested before use, so a program that
// never calls SetRenderLinks still runs, without picking.
teWorldRenderLinks g_renderLinks;

/// A step between BeginSection and EndSection of the profiler's section (when there is one).
template <class Step>
void Timed(const wchar_t* name, Step step)
{
    // Looked up once, so that the begin and end calls go to the same profiler or are both skipped.
    teProfiler* profiler = teProfiler::Find();
    if (profiler)
        profiler->BeginSection(name);
    step();
    if (profiler)
        profiler->EndSection(name);
}

/// The extents every world's physics world is made with.
constexpr float kPhysicsExtent = 1000.0f;

/// Teardown repeats while component destructors keep adding entities; past this many rounds the
/// world gives up on the newcomers rather than loop for ever.
constexpr int kMaxTeardownRounds = 8;
} // namespace

/// The scene side of the physics world: contact reports find entities through the directory.
class teWorld::PhysicsLink : public tePhysicsEntityHooks
{
public:
    // Keeps a reference to the world, so the link must not outlive it; the world owns the link.
    explicit PhysicsLink(teWorld& world) : m_world(world) {}
    Entity* FindEntity(int entityId) override { return m_world.FindEntity(entityId); }
    void OnCollision(Entity* entity, const teCollisionInfo& info) override
    {
        entity->OnCollision(info);
    }

private:
    teWorld& m_world;
};

teWorld* teWorld::GetActive()
{
    return s_activeWorld.load();
}

void teWorld::SetActive(teWorld* world)
{
    // Publishes the pointer only: ownership does not change, and the previous active world is left
    // as it is.
    s_activeWorld.store(world);
}

teWorld::teWorld()
{
    // These are the section names that Timed is given by Update, RenderLights and RenderScene.
    if (teProfiler* profiler = teProfiler::Find())
        for (const wchar_t* section : {L"PHYSICS", L"LIGHTING", L"WORLD UPDATE", L"WORLD RENDER"})
            profiler->AddSection(section);
}

void teWorld::SetRenderLinks(const teWorldRenderLinks& links)
{
    g_renderLinks = links;
}

// Answers an entity id, or -1 for no hit or no usable camera. General and forward entities compete
// together through NearestOf; enemies are tried only when none of those is hit, and players only
// when no enemy is.
int teWorld::PickEntity(int x, int y)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    D3DXMATRIX projection, view;
    float width = 0.f;
    float height = 0.f;
    if (!g_renderLinks.pickCamera || !g_renderLinks.pickCamera(&projection, &view, &width, &height))
        return -1;
    // A viewport without area cannot turn a pixel into a ray.
    if (width <= 0.f || height <= 0.f)
        return -1;
    teRay ray;
    teScreenToWorldRay(static_cast<float>(x), static_cast<float>(y), width, height, projection, view, ray);

    std::vector<Entity*> hits;
    for (int category : {static_cast<int>(ET_GENERAL), static_cast<int>(ET_FORDWARDPP)})
        for (Entity* entity : m_lists[category])
            if (entity->HitTest(ray.origin, ray.direction))
                hits.push_back(entity);
    if (!hits.empty())
        return NearestOf(hits);
    const int enemy = FirstHitOf(ET_ENEMY, ray);
    return enemy != -1 ? enemy : FirstHitOf(ET_PLAYER, ray);
}

// Prefers the greatest z position, not the distance along the ray, and prefers unlocked entities
// to locked ones. A locked hit is taken only while there is no result, and the next unlocked hit
// replaces it whatever its z. For example, a locked hit at z 5 followed by an unlocked one at z 1
// gives the unlocked one.
int teWorld::NearestOf(const std::vector<Entity*>& hits)
{
    float best = -3.4028235e38f;
    int result = -1;
    bool lockedPick = false;
    for (Entity* hit : hits)
    {
        // The 0.01 margin lets a later hit win a near tie: after a best of 1.0, a hit at 0.995 is
        // taken and becomes the new best.
        if (!(hit->GetPosition()->z >= best - 0.01f || lockedPick))
            continue;
        if (hit->IsLocked() && result != -1)
            continue;
        best = hit->GetPosition()->z;
        result = static_cast<int>(hit->GetId());
        lockedPick = hit->IsLocked();
    }
    return result;
}

// The first hit in filing order wins; distance and locking play no part here.
int teWorld::FirstHitOf(int category, const teRay& ray) const
{
    for (Entity* entity : m_lists[category])
        if (entity->HitTest(ray.origin, ray.direction))
            return static_cast<int>(entity->GetId());
    return -1;
}

teWorld::~teWorld()
{
    // Entities go first, while the trees and the physics world that their destructors may still
    // use exist. The physics link is a member, so it is destroyed after the physics world that
    // points at it.
    if (!m_cleared)
        ClearAll();
    DeleteSpatialTrees();
    delete m_physicsWorld;
    m_physicsWorld = nullptr;
}

// --- Containers ---------------------------------------------------------------------------------

bool teWorld::IsRemovableCategory(int category)
{
    // Only places in these categories are given up by a queued removal. Players, level geometry,
    // props, cameras and the like stay until ClearAll.
    switch (category)
    {
    case ET_GENERAL:
    case ET_LIGHT:
    case ET_ENEMY:
    case ET_PARTICLESYSTEM:
    case ET_FORDWARDPP:
    case teCategoryOverlay:
    case teCategoryHeld:
        return true;
    default:
        return false;
    }
}

teWorld::EntityList* teWorld::ListOf(int category)
{
    // These four categories are kept in vectors of their own, so they have no list. A number
    // outside the range also gives null, which keeps it from indexing m_lists.
    switch (category)
    {
    case ET_TERRAIN:
    case ET_SKYBOX:
    case ET_CAMERA:
    case ET_SKYPROP:
        return nullptr;
    default:
        return category >= ET_GENERAL && category < teCategoryCount ? &m_lists[category] : nullptr;
    }
}

const teWorld::EntityList* teWorld::ListOf(int category) const
{
    // The other overload only works out an address, so casting const away here modifies nothing.
    return const_cast<teWorld*>(this)->ListOf(category);
}

teWorld::Holding& teWorld::HoldingOf(Entity* entity)
{
    // Creates an empty holding the first time an entity is seen.
    return m_holdings[entity];
}

void teWorld::FileEntity(Entity* entity, int category, Holding& holding)
{
    if (EntityList* list = ListOf(category))
    {
        list->push_back(entity);
        // The stored iterator stays valid while other entities come and go, so the entity can
        // later be erased directly.
        holding.lists.push_back({category, std::prev(list->end())});
        return;
    }
    // Recorded even when the type test below fails or the category is unknown. The entity then
    // sits in no container, but it still counts as filed for CollectGarbage, and TeardownOrder
    // finds it through its holding.
    holding.otherCategories.push_back(category);
    switch (category)
    {
    case ET_TERRAIN:
        if (entity->IsTypeID(ETID_TERRAIN))
            m_terrains.push_back(entity);
        break;
    case ET_SKYBOX:
        if (entity->IsTypeID(ETID_SKYBOX))
            AddSkybox(entity);
        break;
    case ET_CAMERA:
        if (entity->IsTypeID(ETID_CAMERA))
            m_cameras.push_back(entity);
        break;
    case ET_SKYPROP:
        m_skyProps.push_back(entity);
        break;
    default:
        break;
    }
}

// The result is 0 in every case, including null. Adding an entity twice files it twice, with one
// reference for each filing.
int teWorld::AddEntity(Entity* entity, int category)
{
    if (!entity)
        return 0;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // A refused id is only reported: the entity is still filed, updated and drawn, but
    // RemoveEntity cannot reach it because removal looks it up by id.
    if (!m_directory.Insert(entity))
        WindowManager::ConsolePrint(L"{f=12;}Error:{end} entity id %u is reserved; the world "
                                    L"cannot find it by id",
                                    entity->GetId());
    // Balanced by the Release in CarryOutRemoval for each list place given up.
    entity->AddRef();
    FileEntity(entity, category, HoldingOf(entity));
    FileInOctree(entity);
    // New content gives ClearAll work to do again. During teardown the flag is left alone, since
    // ClearAll sets it at its end.
    if (!m_clearing)
        m_cleared = false;
    return 0;
}

// Takes no reference and makes no directory entry. The camera flag in the holding is what keeps
// CollectGarbage from deleting the entity while m_cameras points at it.
void teWorld::AddCamera(Entity* camera)
{
    if (!camera)
        return;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_cameras.push_back(camera);
    HoldingOf(camera).camera = true;
    if (!m_clearing)
        m_cleared = false;
}

void teWorld::AddSkybox(Entity* skybox)
{
    if (!skybox)
        return;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_skyboxes.push_back(skybox);
    // The first skybox added while the default is switched on becomes the default; later ones are
    // only stored.
    if (m_defaultSkyboxOn && !m_defaultSkybox)
        m_defaultSkybox = skybox;
}

Entity* teWorld::FindEntity(int id) const
{
    return m_directory.Find(id);
}

// Only queues the id, so it may be called while the lists are being walked; UpdateEntities carries
// it out after the last update. The set keeps an id from being queued twice.
void teWorld::RemoveEntity(int id)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_pendingSet.insert(id).second)
        m_pendingRemovals.push_back(id);
}

// --- Per frame ----------------------------------------------------------------------------------

void teWorld::UpdateList(EntityList& list, float dt)
{
    // An update may add entities: list iterators stay valid and newcomers are updated at once.
    for (auto it = list.begin(); it != list.end(); ++it)
        (*it)->Update(dt);
}

void teWorld::UpdateVector(std::vector<Entity*>& vector, float dt)
{
    // Indexed because an update may add to the vector and move its storage, which would invalidate
    // iterators. Newcomers are reached in the same pass.
    for (size_t i = 0; i < vector.size(); ++i)
        vector[i]->Update(dt);
}

void teWorld::Update(float dt)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);

    if (m_physicsWorld)
        Timed(L"PHYSICS", [&] { m_physicsWorld->Update(dt); });

    Timed(L"WORLD UPDATE", [&] { UpdateEntities(dt); });
}

void teWorld::UpdateEntities(float dt)
{
    // The collision, trigger and held lists and the skyboxes other than the default are never
    // updated; the draw switches do not apply here.
    UpdateList(m_lists[ET_PLAYER], dt);
    UpdateVector(m_cameras, dt);
    if (m_defaultSkybox)
        m_defaultSkybox->Update(dt);
    UpdateVector(m_skyProps, dt);
    UpdateList(m_lists[ET_LEVEL], dt);
    UpdateList(m_lists[ET_STATIC_PROP], dt);
    UpdateList(m_lists[ET_DYNAMIC_PROP], dt);
    UpdateList(m_lists[ET_ENEMY], dt);
    UpdateList(m_lists[ET_LIGHT], dt);
    UpdateList(m_lists[ET_GENERAL], dt);
    UpdateVector(m_terrains, dt);
    UpdateList(m_lists[ET_PARTICLESYSTEM], dt);
    UpdateList(m_lists[ET_FORDWARDPP], dt);
    UpdateList(m_lists[teCategoryOverlay], dt);

    // Removals, last queued first. Deleting components may queue further removals; they are
    // carried out in the same pass.
    while (!m_pendingRemovals.empty())
    {
        // Taken off the queue before the work, so the id may be queued again meanwhile. With 5 and
        // 9 queued, 9 goes first; if that queues 12, 12 goes before 5.
        const int id = m_pendingRemovals.back();
        m_pendingRemovals.pop_back();
        m_pendingSet.erase(id);
        CarryOutRemoval(id);
    }
}

// Takes the entity out of its removable lists, deletes its components and buries it; the object
// itself is left to CollectGarbage. Unknown ids and entities with no removable place are ignored.
// An entity filed under both ET_ENEMY and ET_LEVEL leaves the enemy list, loses one reference and
// stays in the level list.
void teWorld::CarryOutRemoval(int id)
{
    Entity* entity = m_directory.Find(id);
    if (!entity)
        return;
    auto found = m_holdings.find(entity);
    if (found == m_holdings.end())
        return;

    std::vector<ListPlace>& places = found->second.lists;
    const auto removable = [](const ListPlace& place) { return IsRemovableCategory(place.category); };
    if (std::none_of(places.begin(), places.end(), removable))
        return;
    int released = 0;
    for (const ListPlace& place : places)
        if (removable(place))
        {
            m_lists[place.category].erase(place.at);
            ++released;
        }
    places.erase(std::remove_if(places.begin(), places.end(), removable), places.end());
    // The entity is still used below, so Release must not delete it, even when the count reaches
    // zero.
    for (int i = 0; i < released; ++i)
        entity->Release();

    // Component destructors may add or remove entities: look the holding up again afterwards.
    entity->DeleteComponents();
    Holding& holding = m_holdings[entity];
    // An entity filed and removed again before collection is already buried; a second entry would
    // make CollectGarbage meet it twice.
    if (!holding.buried)
    {
        m_graveyard.push_back(entity);
        holding.grave = std::prev(m_graveyard.end());
        holding.buried = true;
    }
    LeaveOctreeIfUnfiled(entity);
}

// Deletes the buried entities that have no references and no remaining filing; the rest stay
// buried and are tried again at the next call.
void teWorld::CollectGarbage()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (auto it = m_graveyard.begin(); it != m_graveyard.end();)
    {
        Entity* entity = *it;
        auto found = m_holdings.find(entity);
        const bool stillFiled = found != m_holdings.end() &&
                                (!found->second.lists.empty() ||
                                 !found->second.otherCategories.empty() || found->second.camera);
        if (entity->GetRefCount() != 0 || stillFiled)
        {
            ++it;
            continue;
        }
        // The graveyard, the holdings and the directory forget the entity before it is deleted, so
        // none of them is left with a dangling pointer.
        it = m_graveyard.erase(it);
        if (found != m_holdings.end())
            m_holdings.erase(found);
        m_directory.EraseEntity(entity);
        delete entity;
    }
}

void teWorld::DispatchMessage(const teMessage& message)
{
    if (message.GetKind() != teMessageKindScene)
        return;
    if (Entity* entity = m_directory.Find(message.GetTarget()))
        entity->HandleMessage(message);
}

// --- Teardown -----------------------------------------------------------------------------------

std::vector<Entity*> teWorld::TeardownOrder() const
{
    // The containers in the order the owners go before the particle systems and lights their
    // components refer to; then whatever the world holds in no container.
    std::vector<Entity*> order;
    // An entity held in several containers is listed once, at the first place it is met, so
    // ClearAll deletes it once.
    std::unordered_set<Entity*> seen;
    const auto take = [&](Entity* entity) {
        if (seen.insert(entity).second)
            order.push_back(entity);
    };
    const auto takeList = [&](const EntityList& list) {
        for (Entity* entity : list)
            take(entity);
    };
    for (Entity* entity : m_cameras)
        take(entity);
    for (Entity* entity : m_skyboxes)
        take(entity);
    for (Entity* entity : m_skyProps)
        take(entity);
    static const int kOwnerLists[] = {ET_LEVEL, ET_STATIC_PROP, ET_DYNAMIC_PROP,
                                      ET_ENEMY, ET_PLAYER, ET_GENERAL};
    static const int kLaterLists[] = {ET_PARTICLESYSTEM, ET_LIGHT, ET_FORDWARDPP,
                                      teCategoryOverlay, ET_COLLISION, ET_TRIGGER};
    for (int category : kOwnerLists)
        takeList(m_lists[category]);
    for (Entity* entity : m_terrains)
        take(entity);
    for (int category : kLaterLists)
        takeList(m_lists[category]);
    // Buried entities are included whatever their reference count, so teardown does not wait for
    // outside references.
    takeList(m_graveyard);

    std::vector<Entity*> unfiled;
    for (const auto& [entity, holding] : m_holdings)
    {
        // Held entities are not the world's to delete. The test is also true for a holding with no
        // lists at all, so such an entity is passed over too.
        const bool heldOnly = !holding.buried && !holding.camera && holding.otherCategories.empty() &&
                              std::all_of(holding.lists.begin(), holding.lists.end(),
                                          [](const ListPlace& place) { return place.category == teCategoryHeld; });
        if (!heldOnly && !seen.count(entity))
            unfiled.push_back(entity);
    }
    // The holdings are keyed by pointer, so sorting by id makes the order independent of memory
    // addresses.
    std::sort(unfiled.begin(), unfiled.end(),
              [](const Entity* a, const Entity* b) { return a->GetId() < b->GetId(); });
    order.insert(order.end(), unfiled.begin(), unfiled.end());
    return order;
}

void teWorld::ClearAll()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // The recursive lock lets the same thread back in, so m_clearing is what stops a destructor
    // from starting a second teardown inside the first.
    if (m_cleared || m_clearing)
        return;
    m_clearing = true;
    ResetSpatialTrees(); // detach every record at once rather than one by one as entities go

    for (int round = 0;; ++round)
    {
        std::vector<Entity*> doomed = TeardownOrder();
        if (doomed.empty())
            break;
        // Rounds 0 to 7 delete; if round 8 still finds entities, they are reported and the loop
        // ends.
        if (round == kMaxTeardownRounds)
        {
            WindowManager::ConsolePrint(L"{f=12;}Error:{end} %u entities were added while the world "
                                        L"was torn down; they are not deleted",
                                        static_cast<unsigned>(doomed.size()));
            break;
        }

        // Take every doomed entity out of the containers first, so nothing iterates over them
        // while they go; entities added meanwhile are met by the next round.
        for (Entity* entity : doomed)
        {
            auto found = m_holdings.find(entity);
            if (found == m_holdings.end())
                continue;
            for (const ListPlace& place : found->second.lists)
                m_lists[place.category].erase(place.at);
            if (found->second.buried)
                m_graveyard.erase(found->second.grave);
            m_holdings.erase(found);
        }
        // These can be emptied whole, because TeardownOrder has listed everything in them.
        m_cameras.clear();
        m_skyboxes.clear();
        m_defaultSkybox = nullptr;
        m_skyProps.clear();
        m_terrains.clear();

        // Two phases: components may reach other entities of the world, which all still exist
        // while any component is deleted.
        for (Entity* entity : doomed)
            entity->DeleteComponents();
        for (Entity* entity : doomed)
        {
            // Until its own turn, each entity can still be found by id from the destructors of
            // those before it.
            m_directory.EraseEntity(entity);
            delete entity;
        }
    }

    // Held entities belong to whoever added them: forget them only.
    m_lists[teCategoryHeld].clear();
    m_holdings.clear();
    // The queued ids name entities that are gone; a later entity with the same id must not be
    // removed in their place.
    m_pendingRemovals.clear();
    m_pendingSet.clear();
    ResetSpatialTrees();
    m_clearing = false;
    m_cleared = true;
}

// --- Render passes ------------------------------------------------------------------------------

void teWorld::RenderList(EntityList& list)
{
    for (Entity* entity : list)
        entity->Render();
}

void teWorld::RenderVector(std::vector<Entity*>& vector)
{
    for (size_t i = 0; i < vector.size(); ++i)
        vector[i]->Render();
}

void teWorld::RenderScene()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    Timed(L"WORLD RENDER", [&] { RenderSceneLists(); });
}

// Draws the sky first, then the scene lists allowed by their switches, and the spatial trees'
// debug boxes last. The general list has no switch.
void teWorld::RenderSceneLists()
{
    RenderVector(m_skyProps);
    if (m_defaultSkyboxOn && m_defaultSkybox)
        m_defaultSkybox->Render();
    // The sky is drawn at infinity: the scene proper starts from a fresh depth buffer and
    // device states the renderer no longer assumes.
    if (IDirect3DDevice9* device = teGetDevice())
        device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.f, 0);
    if (g_renderLinks.invalidateStateCache)
        g_renderLinks.invalidateStateCache();
    if (m_drawLevel)
        RenderList(m_lists[ET_LEVEL]);
    if (m_drawEnemies)
        RenderList(m_lists[ET_ENEMY]);
    if (m_drawPlayers)
        RenderList(m_lists[ET_PLAYER]);
    RenderList(m_lists[ET_GENERAL]);
    if (m_drawTerrain)
        RenderVector(m_terrains);
    if (m_drawProps)
    {
        RenderList(m_lists[ET_DYNAMIC_PROP]);
        RenderList(m_lists[ET_STATIC_PROP]);
    }
    DrawSpatialTrees();
}

void teWorld::RenderLights()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    Timed(L"LIGHTING", [&] { RenderList(m_lists[ET_LIGHT]); });
}

void teWorld::RenderParticles()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // The switch stops drawing only; UpdateEntities goes on updating the particle systems.
    if (m_drawParticles)
        RenderList(m_lists[ET_PARTICLESYSTEM]);
}

void teWorld::RenderForward()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    RenderList(m_lists[ET_FORDWARDPP]);
}

void teWorld::RenderOverlay()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // The hook comes second so that it draws over the world's own overlay entities. It runs with
    // the world's lock held.
    RenderList(m_lists[teCategoryOverlay]);
    if (g_overlayHook)
        g_overlayHook();
}

void teWorld::SetOverlayHook(void (*hook)())
{
    g_overlayHook = hook;
}

void teWorld::DrawPhysicsDebug()
{
    // Contacts and outlines, while the physics debug flag is on (the physics world checks it).
    if (m_physicsWorld)
        m_physicsWorld->DebugDraw();
}

// --- Physics ------------------------------------------------------------------------------------

tePhysicsWorld* teWorld::CreatePhysicsWorld()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Made on the first call; later calls return the same physics world, which the destructor
    // deletes.
    if (!m_physicsWorld)
    {
        m_physicsWorld = new tePhysicsWorld(kPhysicsExtent, kPhysicsExtent, kPhysicsExtent);
        m_physicsLink = std::make_unique<PhysicsLink>(*this);
        m_physicsWorld->SetEntityHooks(m_physicsLink.get());
    }
    return m_physicsWorld;
}

// --- Counts -------------------------------------------------------------------------------------

size_t teWorld::GetCategorySize(int category) const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    switch (category)
    {
    case ET_TERRAIN:
        return m_terrains.size();
    case ET_SKYBOX:
        return m_skyboxes.size();
    case ET_CAMERA:
        return m_cameras.size();
    case ET_SKYPROP:
        return m_skyProps.size();
    default:
        // Vector-kept categories are answered above; a number that names no container counts as 0.
        if (const EntityList* list = ListOf(category))
            return list->size();
        return 0;
    }
}

std::vector<Entity*> teWorld::GetCategoryEntities(int category) const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Copies list-kept categories only: terrain, skybox, camera and sky prop give an empty vector
    // here, although GetCategorySize counts them. The copy stays unchanged when the list changes
    // later, but it holds no references.
    const EntityList* list = ListOf(category);
    return list ? std::vector<Entity*>(list->begin(), list->end()) : std::vector<Entity*>();
}

size_t teWorld::GetGraveyardSize() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Includes entities that cannot be deleted yet because they are still referenced or filed.
    return m_graveyard.size();
}

size_t teWorld::GetPendingRemovalCount() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_pendingRemovals.size();
}

size_t teWorld::GetEntityCount() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Counts each entity once however often it is filed, with held and buried ones included. A
    // skybox given only to AddSkybox has no holding and is not counted.
    return m_holdings.size();
}
