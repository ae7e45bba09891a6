// tePhysicsDebugPicture: draws a physics world's debug store the way the level editor shows it:
// every contact point as a small red billboard ("Resources\Textures\red.png", 0.2 x 0.2) and
// every outline edge as the unit arrow mesh ("Resources\Meshes\Debug\vector_ux.x") stretched
// from the edge's first point to its second. One billboard and one arrow serve every primitive;
// they are moved between draws and belong to no world. Owned by the renderer; main thread.
#pragma once

#include <memory>

class Entity;
class teBillboard;
class teMesh;
class tePhysicsDebugDraw;

class tePhysicsDebugPicture
{
public:
    /// The billboard and the arrow mesh (a "Mesh" entity of the registry, or a teMesh).
    tePhysicsDebugPicture();
    ~tePhysicsDebugPicture();
    tePhysicsDebugPicture(const tePhysicsDebugPicture&) = delete;
    tePhysicsDebugPicture& operator=(const tePhysicsDebugPicture&) = delete;

    /// Both stand-ins were made (the arrow's mesh loaded).
    bool IsReady() const;
    /// Every point and line of the store, in the store's order.
    void Draw(const tePhysicsDebugDraw& store);

    teBillboard* GetBillboard() const { return m_billboard.get(); }
    teMesh* GetArrow() const { return m_arrow.get(); }

private:
    std::unique_ptr<teBillboard> m_billboard;
    std::unique_ptr<teMesh> m_arrow;
};
