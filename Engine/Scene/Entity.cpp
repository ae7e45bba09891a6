/*
 * Keeps an entity's transform, component list, id and reference count. The transform setters write
 * their vector and mark the entity dirty; UpdateWorldMatrix later turns position, rotation, scale
 * and pivot into the matrices and passes the new position on to the bounds record. Update and
 * Render walk the component list without composing the matrix, so a caller refreshes the transform
 * before reading it. The id counter and the reference count are atomic, while the transform and
 * the list have no lock.
 */
#include "Engine/Scene/Entity.h"

#include <algorithm>
#include <new>

#include "Engine/Core/AssertDialog.h"
#include "Engine/Core/DataTable.h"
#include "Engine/Scene/MessageSystem.h"
#include "Engine/Core/ObjectAllocator.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Scene/Component.h"
#include "Engine/Scene/ModelComponent.h"
#include "Engine/Physics/GeometryTests.h"

std::atomic<uint32_t> Entity::NextId{0};

Entity::Entity() : m_id(NextId.fetch_add(1))
{
    m_dataTable = new (std::nothrow) teDataTable;
    D3DXMatrixIdentity(&m_world);
    D3DXMatrixIdentity(&m_translationMatrix);
    D3DXMatrixIdentity(&m_rotationMatrix);
    // The position, scale, rotation and pivot vectors have no initialisers, so this call gives
    // them their first values. The virtual setters it uses run as Entity's own versions during
    // construction.
    ResetTransform();
}

Entity::~Entity()
{
    // No override can run here, since the subclass part is already destroyed. Components go first,
    // while the bounds record and data table still exist for their destructors.
    Entity::DeleteComponents();
    DeleteBounds();
    delete m_dataTable;
    m_dataTable = nullptr;
}

void* Entity::operator new(std::size_t size)
{
    void* memory = tePoolNew(static_cast<unsigned>(size));
    if (!memory)
        throw std::bad_alloc();
    return memory;
}

void Entity::operator delete(void* memory, std::size_t size)
{
    // The virtual destructor makes a delete through an Entity pointer pass the size of the real
    // class, which matches the size that operator new asked the pool for.
    tePoolDelete(memory, static_cast<unsigned>(size));
}

// --- Transform ----------------------------------------------------------------------------------

void Entity::UpdateWorldMatrix()
{
    if (!m_dirty)
        return;

    // World = S * T(pivot) * Rx * Ry * Rz * T(position) with row vectors: a point is scaled,
    // moved by the pivot offset, turned about x, y and z, and finally moved to the position.
    D3DXMatrixTranslation(&m_translationMatrix, m_position.x, m_position.y, m_position.z);

    D3DXMATRIX rx, ry, rz, rxy;
    D3DXMatrixRotationX(&rx, m_rotation.x);
    D3DXMatrixRotationY(&ry, m_rotation.y);
    D3DXMatrixRotationZ(&rz, m_rotation.z);
    D3DXMatrixMultiply(&rxy, &rx, &ry);
    D3DXMatrixMultiply(&m_rotationMatrix, &rxy, &rz);

    // Traced for the point (1, 0, 0) with scale 2, pivot (-1, 0, 0), a quarter turn about z and
    // position (5, 0, 0): scaling gives (2, 0, 0), the pivot (1, 0, 0), the turn (0, 1, 0) and the
    // move (5, 1, 0). The pivot is added after scaling, so it is not scaled itself.
    D3DXMATRIX scale, pivot, scaled, turned;
    D3DXMatrixScaling(&scale, m_scale.x, m_scale.y, m_scale.z);
    D3DXMatrixTranslation(&pivot, m_pivot.x, m_pivot.y, m_pivot.z);
    D3DXMatrixMultiply(&scaled, &scale, &pivot);
    D3DXMatrixMultiply(&turned, &scaled, &m_rotationMatrix);
    D3DXMatrixMultiply(&m_world, &turned, &m_translationMatrix);

    m_dirty = false;
    m_changed = true;
    SyncBounds();
}

void Entity::ClearRotation()
{
    m_rotation = D3DXVECTOR3(0.f, 0.f, 0.f);
}

void Entity::SetPositionX(float value, bool absolute)
{
    m_position.x = absolute ? value : m_position.x + value;
    MarkDirty();
}

void Entity::SetPositionY(float value, bool absolute)
{
    m_position.y = absolute ? value : m_position.y + value;
    MarkDirty();
}

void Entity::SetPositionZ(float value, bool absolute)
{
    m_position.z = absolute ? value : m_position.z + value;
    MarkDirty();
}

void Entity::Translate(const D3DXVECTOR3& v)
{
    m_position += v;
    MarkDirty();
}

void Entity::SetRotationX(float radians, bool absolute)
{
    m_rotation.x = absolute ? radians : m_rotation.x + radians;
    MarkDirty();
}

void Entity::SetRotationY(float radians, bool absolute)
{
    m_rotation.y = absolute ? radians : m_rotation.y + radians;
    MarkDirty();
}

void Entity::SetRotationZ(float radians, bool absolute)
{
    m_rotation.z = absolute ? radians : m_rotation.z + radians;
    MarkDirty();
}

void Entity::Rotate(const D3DXVECTOR3& v)
{
    m_rotation += v;
    MarkDirty();
}

void Entity::SetScaleX(float value, bool absolute)
{
    m_scale.x = absolute ? value : m_scale.x * value;
    MarkDirty();
}

void Entity::SetScaleY(float value, bool absolute)
{
    m_scale.y = absolute ? value : m_scale.y * value;
    MarkDirty();
}

void Entity::SetScaleZ(float value, bool absolute)
{
    m_scale.z = absolute ? value : m_scale.z * value;
    MarkDirty();
}

void Entity::Scale(const D3DXVECTOR3& v)
{
    m_scale.x *= v.x;
    m_scale.y *= v.y;
    m_scale.z *= v.z;
    MarkDirty();
}

void Entity::SetPosition(const D3DXVECTOR3& v)
{
    m_position = v;
    MarkDirty();
}

void Entity::SetPosition(float x, float y, float z)
{
    m_position = D3DXVECTOR3(x, y, z);
    MarkDirty();
}

void Entity::SetRotation(const D3DXVECTOR3& v)
{
    m_rotation = v;
    MarkDirty();
}

void Entity::SetRotation(float x, float y, float z)
{
    m_rotation = D3DXVECTOR3(x, y, z);
    MarkDirty();
}

void Entity::SetScale(const D3DXVECTOR3& v)
{
    m_scale = v;
    MarkDirty();
}

void Entity::SetScale(float x, float y, float z)
{
    m_scale = D3DXVECTOR3(x, y, z);
    MarkDirty();
}

void Entity::SetPivotOffset(const D3DXVECTOR3& pivot)
{
    m_pivot = pivot;
    MarkDirty();
}

void Entity::ResetTransform()
{
    SetPosition(0.f, 0.f, 0.f);
    SetRotation(0.f, 0.f, 0.f);
    SetScale(1.f, 1.f, 1.f);
    m_pivot = D3DXVECTOR3(0.f, 0.f, 0.f);
    m_distanceToCamera = 0.f;
    m_dirty = true;
}

void Entity::RefreshTransform()
{
    UpdateWorldMatrix();
}

// --- Hooks --------------------------------------------------------------------------------------

float Entity::UserHookA(int32_t)
{
    return 0.f;
}

void Entity::UserHookB() {}

void Entity::UserHookC() {}

void Entity::SetPicked(bool picked)
{
    m_picked = picked;
}

bool Entity::GetPickBox(D3DXVECTOR3* boxMin, D3DXVECTOR3* boxMax) const
{
    // The first shown child of the model component decides alone.
    auto* model = dynamic_cast<teModelComponent*>(GetComponent(CT_MODEL));
    if (!model)
        return false;
    const int count = model->GetChildCount();
    for (int i = 0; i < count; ++i)
    {
        Entity* child = model->GetChild(static_cast<unsigned>(i));
        // Empty slots and hidden children are passed over. With a hidden first child, a shown
        // second one without a box and a shown third one with a box, the result is false, because
        // the loop returns at the second.
        if (!child || !child->IsShown())
            continue;
        auto* shaped = dynamic_cast<teModelChild*>(child);
        return shaped && shaped->GetWorldBox(boxMin, boxMax);
    }
    return false;
}

bool Entity::HitTest(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction)
{
    // An entity without a pick box is never hit.
    D3DXVECTOR3 boxMin, boxMax;
    // The box corners hold no values until GetPickBox succeeds, so the ray test must stay on the
    // right of the &&.
    return GetPickBox(&boxMin, &boxMax) && teRayHitsBox(origin, direction, boxMin, boxMax);
}

void Entity::Damage(int32_t, Entity*, float) {}

void Entity::OnCollision(const teCollisionInfo&) {}

void Entity::OnSleep()
{
    WindowManager::ConsolePrint(L"%i going to sleep!", static_cast<int>(m_id));
}

void Entity::OnWake()
{
    WindowManager::ConsolePrint(L"%i waking up!", static_cast<int>(m_id));
}

void Entity::HandleMessage(const teMessage& message)
{
    if (message.GetCode() == teMessageCodeSleep)
        OnSleep();
    else if (message.GetCode() == teMessageCodeWake)
        OnWake();
}

// --- Per frame ----------------------------------------------------------------------------------

void Entity::Update(float dt)
{
    // A component's Update must not add or delete components of this entity: changing the vector
    // would invalidate the iterators of this loop. The same holds for Render.
    for (Component* component : m_components)
        component->Update(dt);
}

void Entity::Render()
{
    for (Component* component : m_components)
        component->Render();
}

// --- References and identity --------------------------------------------------------------------

void Entity::Release()
{
    int32_t count = m_references.load();
    // A plain decrement could push the count below 0. A failed exchange reloads count, so if two
    // threads release the last reference, one goes from 1 to 0 and the other sees 0, stops and
    // reaches the assert with count 0.
    while (count > 0 && !m_references.compare_exchange_weak(count, count - 1))
    {
    }
    teAssert(count > 0, "Entity released more often than it was referenced");
}

bool Entity::RestoreId(unsigned id)
{
    // Ids travel as signed numbers (-1 means "none" to the callers, -1 and -2 are the
    // directory's reserved keys): a larger one in a file is corrupt.
    if (id > teMaxEntityId)
    {
        WindowManager::ConsolePrint(L"{f=12;}Error:{end} entity id %u is out of range; entity %u "
                                    L"keeps its id",
                                    id, m_id);
        return false;
    }
    // A directory entry is keyed by the id at insertion and is not moved here, so restore the id
    // before the entity is inserted.
    m_id = id;
    // Move the counter past the restored id (never back), so later ids stay unique.
    uint32_t next = NextId.load();
    // The range check above keeps id + 1 from wrapping. With the counter at 5, restoring 9 raises
    // it to 10, while restoring 3 wants 4 and leaves it at 5.
    const uint32_t wanted = id + 1;
    while (next < wanted && !NextId.compare_exchange_weak(next, wanted))
    {
    }
    return true;
}

// --- Components ---------------------------------------------------------------------------------

Component* Entity::GetComponent(int type) const
{
    for (Component* component : m_components)
        if (component->IsType(type))
            return component;
    return nullptr;
}

Component* Entity::GetRenderComponent() const
{
    return GetComponent(CT_RENDER);
}

Component* Entity::GetComponentAt(unsigned index) const
{
    return index < m_components.size() ? m_components[index] : nullptr;
}

int Entity::AddComponent(Component* component)
{
    if (!component)
        return -1;
    // GetComponentCount narrows the size to 8 bits, so a 256th component would make it report 0.
    const bool full = m_components.size() >= static_cast<size_t>(teMaxComponents);
    teAssert(!full, "An entity holds at most 255 components");
    if (full)
        return -1;
    // Physics goes in front so that its Update runs before those of the other kinds: [model,
    // render] becomes [physics, model, render].
    if (component->IsType(CT_PHYSICS))
        m_components.insert(m_components.begin(), component);
    else
        m_components.push_back(component);
    return 0;
}

int Entity::DeleteComponentsOfType(int type)
{
    for (size_t i = 0; i < m_components.size();)
    {
        if (!m_components[i]->IsType(type))
        {
            ++i;
            continue;
        }
        // Take it out of the list first: its destructor may look at this entity's components.
        Component* doomed = m_components[i];
        m_components.erase(m_components.begin() + static_cast<std::ptrdiff_t>(i));
        delete doomed;
        // The destructor may have changed the list, so the old index no longer holds and the scan
        // starts over. In [A, P, B, P] the first P goes, then the scan of [A, B, P] finds the
        // other.
        i = 0;
    }
    return 0;
}

void Entity::DeleteComponents()
{
    // Front to back; each component leaves the list before its destructor runs.
    while (!m_components.empty())
    {
        Component* doomed = m_components.front();
        m_components.erase(m_components.begin());
        delete doomed;
    }
}
