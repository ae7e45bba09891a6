// teWorld: the scene of one game state.
//
// A world holds every entity of its state, sorted into containers by category, steps its physics
// world and then updates the entities once per frame in a fixed order, draws them in the passes
// the screen viewport calls, finds them by id, routes scene messages to them, and deletes removed
// entities once nothing references them any more.
//
// Removal is deferred twice. RemoveEntity only queues an id; at the end of the next Update the
// entity leaves its lists (releasing their references), loses its components and waits in the
// graveyard; CollectGarbage deletes it once its reference count is 0. Teardown (ClearAll) first
// deletes the components of every entity and only then the entities, each exactly once, so a
// component destructor that reaches another entity of the world never finds it deleted.
//
// The physics world (created on first use) is stepped before any entity is updated and deleted
// after the entities, so physics components destroyed with the world still find their bodies.
//
// The process has one active world (the top of GameCore's world stack); the message queue, the
// physics contact callbacks and many components reach the world through it. The background
// loader fills a world while the main thread collects that world's garbage, so adding, removing,
// collecting and lookups take the world's lock.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Engine/Scene/EntityDirectory.h"
#include "Platform/D3DX9/Math.h"

class Entity;
class teMessage;
class tePhysicsWorld;
class teOctree;
class teQuadTree;
struct teRay;

/// Entity categories of a world (the script host exposes the same names). 16 (overlay) and 17
/// (held) have no name.
enum EntityType
{
    ET_NULL = 0,
    ET_GENERAL = 1,
    ET_COLLISION = 2,
    ET_TRIGGER = 3,
    ET_LIGHT = 4,
    ET_STATIC_PROP = 5,
    ET_DYNAMIC_PROP = 6,
    ET_TERRAIN = 7,
    ET_ENEMY = 8,
    ET_PLAYER = 9,
    ET_SKYBOX = 10,
    ET_CAMERA = 11,
    ET_LEVEL = 12,
    ET_PARTICLESYSTEM = 13,
    ET_SKYPROP = 14,
    ET_FORDWARDPP = 15,
};
constexpr int teCategoryOverlay = 16;
constexpr int teCategoryHeld = 17;
constexpr int teCategoryCount = 18;

/// What a world asks of the renderer above it (installed by the render floor; an empty entry is
/// skipped).
struct teWorldRenderLinks
{
    /// The screen viewport camera's projection and view and the current resolution (pixels);
    /// false without a camera.
    std::function<bool(D3DXMATRIX* projection, D3DXMATRIX* view, float* width, float* height)> pickCamera;
    /// After the sky: the renderer forgets the render states it has cached.
    std::function<void()> invalidateStateCache;
};

class teWorld
{
public:
    /// Empty containers, every draw switch on, no physics world; the profiler's sections
    /// "PHYSICS", "LIGHTING", "WORLD UPDATE" and "WORLD RENDER" (when a profiler exists).
    teWorld();
    /// ClearAll unless cleared, then deletes the physics world. Run it while this world is still
    /// the active one, so components deleted with it reach their own world.
    virtual ~teWorld();

    teWorld(const teWorld&) = delete;
    teWorld& operator=(const teWorld&) = delete;

    // --- The active world -----------------------------------------------------------------------

    /// The process-wide active world (the top of GameCore's world stack), or null.
    static teWorld* GetActive();
    /// Set by GameCore::PushWorld / PopWorld (tests set it directly).
    static void SetActive(teWorld* world);

    // --- Entities -------------------------------------------------------------------------------

    /// Registers the entity under its id (directory, category, one reference) and files it in the
    /// category's container: lists 1 to 6, 8, 9, 12, 13, 15 to 17; the terrain (7), skybox (10)
    /// and camera (11) vectors for entities of that kind (Entity::IsTypeID with ETID_TERRAIN,
    /// ETID_SKYBOX, ETID_CAMERA); the sky-prop vector (14). Any other category registers it in no
    /// container; it is still deleted with the world. Adding an entity again in another category
    /// counts another reference and files it there too. An entity whose id the directory
    /// reserves is registered without a directory entry (console error). A null entity does
    /// nothing. Returns 0.
    int AddEntity(Entity* entity, int category);
    /// Queues the id for removal at the end of the next Update; an id already queued is not
    /// queued again. The removal takes the directory's entity of that id out of every general,
    /// light, enemy, particle-system, forward, overlay and held list it is filed in. Entities
    /// filed only in the collision, trigger, prop, terrain, player, skybox, camera, level or
    /// sky-prop containers are never taken out: they stay until teardown.
    void RemoveEntity(int id);
    /// Appends a camera to the camera vector only (no directory entry, no reference); it is
    /// updated and deleted with the world.
    void AddCamera(Entity* camera);
    /// Appends a skybox; the first one becomes the default skybox while the switch is on.
    void AddSkybox(Entity* skybox);
    /// The default skybox, or null.
    Entity* GetDefaultSkybox() const { return m_defaultSkybox; }
    /// The entity the directory holds under the id, or null. A removed entity stays findable
    /// (with no components) until the garbage collection deletes it.
    Entity* FindEntity(int id) const;

    // --- Per frame ------------------------------------------------------------------------------

    /// dt in seconds, already scaled by the time scale. Steps the physics world first, then
    /// updates the player list, the cameras, the default skybox, the sky props, the level,
    /// static-prop, dynamic-prop, enemy, light and general lists, the terrains, the
    /// particle-system, forward and overlay lists; then carries out the queued removals, last
    /// queued first. Not while the current state loads in the background.
    void Update(float dt);
    /// Deletes every graveyard entity whose reference count is 0 (and that no container holds
    /// any more); the others wait for a later pass.
    void CollectGarbage();
    /// Deletes the world's entities: every entity's components first, then each entity once.
    /// Held entities (category 17) belong to whoever added them and are only forgotten.
    void ClearAll();
    /// For a scene message: the entity of the message's target id gets HandleMessage. Other
    /// kinds and unknown ids do nothing.
    void DispatchMessage(const teMessage& message);

    // --- Render passes (called by the screen viewport) ------------------------------------------

    /// Sky props, the default skybox, then (each under its switch) the level, enemy, player,
    /// general, terrain, dynamic-prop and static-prop containers.
    void RenderScene();
    /// The light list (the light volumes of the light pass).
    void RenderLights();
    /// The particle-system list, under its switch.
    void RenderParticles();
    /// The forward list.
    void RenderForward();
    /// The overlay list, then the overlay hook (the game's HUD).
    void RenderOverlay();
    /// What RenderOverlay draws after the overlay list in every world (the game installs its
    /// HUD's drawing); null draws nothing. Main thread.
    static void SetOverlayHook(void (*hook)());
    /// The renderer's side of picking and of the sky pass (main thread, before any world draws).
    static void SetRenderLinks(const teWorldRenderLinks& links);
    /// The id of the entity under client pixel (x, y), or -1: a ray from the screen viewport's
    /// camera through the pixel (the current resolution) tests the general list, then the
    /// forward list; the hit with the largest z wins, a later hit within 0.01 of it replaces it,
    /// and a locked entity is chosen only when nothing unlocked was hit before it. When neither
    /// list is hit, the first hit of the enemy list, else of the player list.
    int PickEntity(int x, int y);
    /// The physics world's debug drawing, when there is one.
    void DrawPhysicsDebug();

    // --- Maps -----------------------------------------------------------------------------------

    /// Runs the Lua data scripts a map file names in its "World" group (LightsData,
    /// StaticObjects, DynamicObjects, TriggerData, LevelScripts, PhysicsData, in that order), each
    /// in a fresh script host; the scripts build the level through the script interface. Paths in
    /// the map are relative to its folder. The world itself is not touched and nothing is cleared.
    /// Every failure is a console line; a failing script does not stop the next one.
    void LoadMap(const std::wstring& path);
    /// The same for a narrow path.
    void LoadMap(const std::string& path);

    // --- Physics --------------------------------------------------------------------------------

    /// Creates the physics world on first use (its settings read from engine.ini then) and
    /// returns it; later calls return the same one. Its contact reports reach this world's
    /// entities through the directory.
    tePhysicsWorld* CreatePhysicsWorld();
    /// The physics world or null; never creates it.
    tePhysicsWorld* GetPhysicsWorld() const { return m_physicsWorld; }

    // --- Spatial trees ---------------------------------------------------------------------------

    /// Builds the world's octree over the box (replacing an earlier one; maxObjects: the item
    /// count at which a node splits, maxDepth: the depth below which nodes split) and files the
    /// bounds record of every entity the world holds, creating records where missing. From then
    /// on added entities are filed as they come and removed ones leave the tree; ClearAll leaves
    /// an empty tree of the same shape. Returns the root (owned by the world).
    teOctree* BuildOctree(const D3DXVECTOR3& boxMin, const D3DXVECTOR3& boxMax, int maxObjects,
                          uint8_t maxDepth);
    /// The octree's root, or null.
    teOctree* GetOctree() const { return m_octree; }
    /// Takes ownership of the quadtree (deleting an earlier one); null only deletes it.
    void SetQuadTree(teQuadTree* tree);
    teQuadTree* GetQuadTree() const { return m_quadTree; }
    /// While the quad-tree debug flag is on, the leaf boxes of the quadtree and the octree.
    /// RenderScene calls it after the scene.
    void DrawSpatialTrees();

    // --- Debugging and counts -------------------------------------------------------------------

    void SetQuadTreeDebug(bool enabled) { m_quadTreeDebug = enabled; }
    bool GetQuadTreeDebug() const { return m_quadTreeDebug; }
    /// Entities in the container of a category (0 for categories without one).
    size_t GetCategorySize(int category) const;
    /// The entities of a category's list, in filing order (a copy; empty for categories without
    /// a list, such as the cameras').
    std::vector<Entity*> GetCategoryEntities(int category) const;
    /// Removed entities waiting for deletion.
    size_t GetGraveyardSize() const;
    /// Ids queued for removal.
    size_t GetPendingRemovalCount() const;
    /// Entities the world holds in any way (containers, cameras, graveyard).
    size_t GetEntityCount() const;
    bool IsCleared() const { return m_cleared; }

private:
    using EntityList = std::list<Entity*>;
    class PhysicsLink;

    /// One filing of an entity in a list.
    struct ListPlace
    {
        int category;
        EntityList::iterator at;
    };
    /// Where the world holds an entity. Keyed by pointer, so two entities that share an id are
    /// still told apart.
    struct Holding
    {
        std::vector<ListPlace> lists;     ///< removable or not, in filing order
        std::vector<int> otherCategories; ///< vectors and categories with no container
        bool camera = false;              ///< added through AddCamera
        bool buried = false;              ///< in the graveyard
        EntityList::iterator grave;
    };

    static bool IsRemovableCategory(int category);
    /// Picking's choice among the general and forward hits: the largest z, later within 0.01
    /// replacing, locked entities only when nothing else was chosen.
    static int NearestOf(const std::vector<Entity*>& hits);
    /// The id of the first entity of a category's list that the ray hits, or -1.
    int FirstHitOf(int category, const teRay& ray) const;
    EntityList* ListOf(int category);
    const EntityList* ListOf(int category) const;
    Holding& HoldingOf(Entity* entity);
    void FileEntity(Entity* entity, int category, Holding& holding);
    void CarryOutRemoval(int id);
    /// The entity lists' updates and the queued removals (inside "WORLD UPDATE").
    void UpdateEntities(float dt);
    /// RenderScene's passes (inside "WORLD RENDER").
    void RenderSceneLists();
    static void UpdateList(EntityList& list, float dt);
    static void UpdateVector(std::vector<Entity*>& vector, float dt);
    static void RenderList(EntityList& list);
    static void RenderVector(std::vector<Entity*>& vector);
    std::vector<Entity*> TeardownOrder() const;
    /// The spatial trees' side of adding, removing and tearing down (WorldSpatial.cpp).
    void FileInOctree(Entity* entity);
    void LeaveOctreeIfUnfiled(Entity* entity);
    void ResetSpatialTrees();
    void DeleteSpatialTrees();

    mutable std::recursive_mutex m_lock;

    std::vector<Entity*> m_skyboxes;
    Entity* m_defaultSkybox = nullptr;
    bool m_defaultSkyboxOn = true;
    std::vector<Entity*> m_terrains;
    bool m_drawTerrain = true;
    std::vector<Entity*> m_cameras;
    bool m_drawLevel = true;
    std::vector<Entity*> m_skyProps;
    bool m_drawProps = true;
    bool m_drawEnemies = true;
    bool m_drawPlayers = true;
    bool m_drawParticles = true;

    /// The lists, indexed by category (categories with a vector or no container stay empty).
    EntityList m_lists[teCategoryCount];
    EntityList m_graveyard;

    std::vector<int> m_pendingRemovals; ///< in queuing order
    std::unordered_set<int> m_pendingSet;
    std::unordered_map<Entity*, Holding> m_holdings;
    teEntityDirectory m_directory;

    bool m_quadTreeDebug = false;
    bool m_cleared = false;
    bool m_clearing = false;
    tePhysicsWorld* m_physicsWorld = nullptr; ///< owned
    std::unique_ptr<PhysicsLink> m_physicsLink; ///< how the physics world finds our entities

    teOctree* m_octree = nullptr;     ///< owned; null until BuildOctree
    teQuadTree* m_quadTree = nullptr; ///< owned; null unless given
    D3DXVECTOR3 m_octreeMin, m_octreeMax;
    int m_octreeMaxObjects = 0;
    uint8_t m_octreeMaxDepth = 0;
};
