// Pick-up items: small floating objects the player collects by touching them.
//
// teItem carries the item record (type, amount, maximum) that the player's inventory stores and
// that an item's save holds (registry name "Item"). The three pick-ups build their body from the
// entity's transform when they get their mesh (SetMesh), so callers place, turn and scale them
// first; each carries four orbiting lights:
//
//   HealthItem   group 29   heals the toucher's life by its heal amount (added or replacing)
//   SlowMoItem   group 29   one second of bullet-time energy for the HUD
//   RingItem     group 27   +2 life; kind 0 (the soul a killed enemy drops) falls under gravity
//
// Only a toucher of group 0 (the player) collects, and each item once: it then removes itself.
// A toucher without a life component leaves a health item or ring in place.
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Scene/Entity.h"

class teMesh;
class tePhysicsComponent;

/// Item types (scripts see them as the table ItemType).
enum teItemType : uint32_t
{
    IT_UNDEFINED = 0xFFFFFFFFu, ///< no type: never stored by an inventory
    IT_RIREVEZ = 0,
};

/// The text of the file a reader has open (empty when it cannot be read). The saved records are
/// read from it directly: the tagged file's group search does not pass the value lines an
/// entity's save leaves at root level, behind which an item's or the player's records stand.
std::string teReadSavedText(const teFileIO& file);

/// The unit of the inventory and of an item's saved state.
struct teItemRecord
{
    uint32_t Type = IT_UNDEFINED;
    uint32_t Amount = 0;
    uint32_t MaxAmount = 0;

    /// The group "InventoryItem" with "Type", "Amount" and "MaxAmount".
    void Save(teFileIO& file) const;
    /// Reads the first "InventoryItem" group at or after position in the text of a saved file
    /// and moves position past it. Returns false (record unchanged) when there is none or its
    /// values are missing or not unsigned numbers.
    bool Parse(const std::string& text, size_t& position);
};

class teItem : public Entity
{
public:
    /// Type -1 (none), amounts 0; transform reset.
    teItem();

    /// UpdateWorldMatrix, then the components.
    void Update(float dt) override;
    /// The entity's save, an empty group "Item", then the record.
    void Save(teFileIO& file) override;
    /// The entity's load, then the record (the first "InventoryItem" group of the file).
    void Load(teFileIO& file) override;

    teItemRecord& GetRecord() { return m_record; }
    const teItemRecord& GetRecord() const { return m_record; }

protected:
    teItemRecord m_record;
};

/// The health and slow-motion pick-ups: a box body of half extents (scale x, 1.2 x scale y) that
/// floats (no gravity); the item spins about y (pi/7 rad/s) and bobs |sin t| above its body.
class tePickupItem : public teItem
{
public:
    /// Once: a "Mesh" entity loaded from the description becomes the model child and the
    /// pick-up is built in the active world's physics world. Later calls do nothing.
    void SetMesh(const std::wstring& meshDescription);
    /// Stored only.
    void SetHome(float x, float y)
    {
        m_homeX = x;
        m_homeY = y;
    }
    /// Spin and bob, then the world matrix and the components.
    void Update(float dt) override;

    teMesh* GetMesh() const { return m_mesh; }
    tePhysicsComponent* GetPhysics() const { return m_physics; }
    bool IsUsed() const { return m_used != 0; }
    float GetSpinClock() const { return m_spinClock; }

protected:
    /// Light colour and intensity of the orbiting lights.
    tePickupItem(const float lightColour[3], float lightIntensity);

    teMesh* m_mesh = nullptr;                ///< owned by the model component
    tePhysicsComponent* m_physics = nullptr; ///< owned by the component list
    float m_homeX = 0.f;
    float m_homeY = 0.f;
    float m_spinClock = 0.f;
    float m_healAmount = 0.f;
    uint8_t m_absolute = 0;
    uint8_t m_used = 0;

private:
    float m_lightColour[3];
    float m_lightIntensity;
};

class HealthItem : public tePickupItem
{
public:
    HealthItem();
    /// The life given on pick-up, and whether it replaces the health (true) or is added.
    void SetHealAmount(float amount, bool absolute)
    {
        m_healAmount = amount;
        m_absolute = absolute ? 1 : 0;
    }
    float GetHealAmount() const { return m_healAmount; }
    /// Group 0 with a life component: heals, then the item is used and removes itself.
    void OnCollision(const teCollisionInfo& info) override;
};

class SlowMoItem : public tePickupItem
{
public:
    SlowMoItem();
    /// Group 0 while the HUD exists: one second of bullet time, then used and removed.
    void OnCollision(const teCollisionInfo& info) override;
};

class RingItem : public teItem
{
public:
    /// kind 0: a soul (falls); any other kind floats.
    explicit RingItem(uint8_t kind = 1);

    /// Once: the mesh child and the body (box of half extents (scale x, 1.2 x scale y), group
    /// 27, meeting the player and level geometry), four orbiting lights and a yellow glow.
    void SetMesh(const std::wstring& meshDescription);
    /// Stores the home and moves the item to (x, y) (z kept).
    void SetHome(float x, float y);
    /// Group 0 with a life component: +2 life, used, removed.
    void OnCollision(const teCollisionInfo& info) override;
    /// Turns about y (pi/2 rad/s), then the world matrix and the components.
    void Update(float dt) override;

    uint8_t GetRingKind() const { return m_ringKind; }
    teMesh* GetMesh() const { return m_mesh; }
    bool IsUsed() const { return m_used != 0; }

private:
    teMesh* m_mesh = nullptr; ///< owned by the model component
    float m_homeX = 0.f;
    float m_homeY = 0.f;
    uint8_t m_ringKind;
    uint8_t m_used = 0;
};
