// EditorObject<T>: a pickable stand-in for an object that has no mesh of its own while the level
// editor is on - a point light gets a bulb marker that can be seen, picked and dragged, and the
// light follows the marker. The wrapper and the wrapped object both live in the active world;
// the world owns both. When the wrapper leaves the world it asks the world to remove the wrapped
// object too, so deleting the record's entity deletes the light.
#pragma once

#include <string>

#include "Engine/Scene/Entity.h"
#include "Engine/Scene/World.h"
#include "Vexil/Entities/ObjectKit.h"

class teMesh;

template <class T> class EditorObject : public Entity
{
public:
    /// Adds the object to the active world as ET_LIGHT (borrowed from then on: the world owns it).
    explicit EditorObject(T* object) : m_object(object)
    {
        if (teWorld* world = teWorld::GetActive())
            world->AddEntity(object, ET_LIGHT);
    }

    /// World matrix, the object to the wrapper's position, then the entity's update.
    void Update(float dt) override
    {
        UpdateWorldMatrix();
        const D3DXVECTOR3 p = *GetPosition();
        m_object->SetPosition(p.x, p.y, p.z);
        Entity::Update(dt);
    }
    /// Leaving the world: the wrapped object is queued for removal as well.
    void DeleteComponents() override
    {
        if (m_object)
            if (teWorld* world = teWorld::GetActive())
                world->RemoveEntity(static_cast<int>(m_object->GetId()));
        m_object = nullptr;
        Entity::DeleteComponents();
    }

    /// The marker mesh from the description as model child; the wrapper joins the active world
    /// as ET_GENERAL and moves to the object's position.
    virtual void AttachMarker(const std::wstring& meshPath)
    {
        m_marker = vxAddMeshChild(this, meshPath);
        if (teWorld* world = teWorld::GetActive())
            world->AddEntity(this, ET_GENERAL);
        if (m_object)
            SetPosition(*m_object->GetPosition());
    }
    /// Stored only.
    virtual void SetTwoInts(int a, int b)
    {
        m_intA = a;
        m_intB = b;
    }
    virtual void SetColor(float r, float g, float b)
    {
        if (m_object)
            m_object->SetColor(r, g, b);
    }
    virtual void SetIntensity(float intensity)
    {
        if (m_object)
            m_object->SetIntensity(intensity);
    }
    /// The wrapped object (null once the wrapper has left the world).
    virtual T* GetObject() { return m_object; }
    teMesh* GetMarker() const { return m_marker; }

private:
    T* m_object = nullptr;      ///< borrowed: the world owns it
    teMesh* m_marker = nullptr; ///< borrowed: the model child
    int32_t m_intA = 0;
    int32_t m_intB = 0;
};
