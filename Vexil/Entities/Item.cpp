/*
 * Implements the item record's text form and the pick-ups that a touch of the player uses up. A
 * record is saved as tagged values and parsed back from the raw text of the file, for single items
 * and inventories alike. A pick-up takes its transform first, then SetMesh builds body, model
 * child and lights from it; Update animates it each frame. OnCollision applies the effect, sets
 * the used flag and asks the active world to remove the entity.
 */
#include "Vexil/Entities/Item.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "Engine/Core/FileIO.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Scene/LifeComponent.h"
#include "Engine/Scene/World.h"
#include "Vexil/Entities/ObjectKit.h"
#include "Vexil/Entities/ObjectLinks.h"
#include "Platform/Win32/Path.h"

namespace
{

// The group and value names carry no blank: the tagged file's reader finds tags by
// blank-separated tokens, and its writer refuses what it could not read back.
const char* const RecordGroup = "InventoryItem";

constexpr float PickupDensity = 0.1f;
constexpr float PickupFriction = 0.65f;
// Stretches only the height of the box: an item of scale (1, 2) gets half extents 1 and 2.4.
constexpr float PickupHeightFactor = 1.2f;
constexpr float PickupSpinSpeed = 0.448798954f; ///< pi / 7 rad/s
constexpr float RingSpinSpeed = 1.5707964f;     ///< pi / 2 rad/s
constexpr float RingLife = 2.f;
constexpr float BulletTimeSeconds = 1.f;

// The four orbiting lights of every pick-up.
constexpr int OrbitLights = 4;
constexpr float OrbitRadius = 1.7f;
const D3DXVECTOR3 OrbitOffset(0.f, 1.3f, 0.f);
constexpr float OrbitLightRadius = 3.f;
constexpr float OrbitSpeed = 2.5f;

const float HealthColour[3] = {0.f, 0.7f, 0.4f};
const float SlowMoColour[3] = {0.5f, 0.1f, 0.8f};
const float RingColour[3] = {0.7f, 0.7f, 0.1f};
const float RingGlowColour[3] = {1.f, 1.f, 0.f};

/// The pick-up's box body at the item's place and turn.
teRigidBody* BuildPickupBody(Entity* item, int group, unsigned mask, bool noGravity, tePhysicsComponent** physics)
{
    // Place, angle and scale are read once, here, so the box keeps the size the item had at this
    // call.
    vxBodySpec spec;
    spec.density = PickupDensity;
    spec.restitution = 0.f;
    spec.friction = PickupFriction;
    spec.group = group;
    spec.mask = mask;
    spec.noGravity = noGravity;
    spec.position = *item->GetPosition();
    spec.angle = item->GetRotation()->z;
    const D3DXVECTOR3& scale = *item->GetScale();
    return vxAddBody(item, vxBoxShape(scale.x, PickupHeightFactor * scale.y), spec, physics);
}

/// Queues the entity's removal from the active world.
void RemoveFromWorld(Entity* entity)
{
    // Without an active world nothing is removed; the caller's used flag then still keeps the item
    // from being collected again.
    if (teWorld* world = teWorld::GetActive())
        world->RemoveEntity(static_cast<int>(entity->GetId()));
}

} // namespace

// --- Item record --------------------------------------------------------------------------------

void teItemRecord::Save(teFileIO& file) const
{
    file.BeginGroup(RecordGroup);
    file.AddData("Type", static_cast<unsigned>(Type));
    file.AddData("Amount", static_cast<unsigned>(Amount));
    file.AddData("MaxAmount", static_cast<unsigned>(MaxAmount));
}

namespace
{

/// The unsigned value of "<id>value</id>" between from and to.
bool ReadUnsigned(const std::string& text, size_t from, size_t to, const std::string& id, uint32_t& value)
{
    // Accepts plain digits only: a sign, a blank, an empty value or a closing tag beyond the given
    // end fails, and value is then left untouched.
    const std::string open = "<" + id + ">";
    const size_t at = text.find(open, from);
    if (at == std::string::npos || at >= to)
        return false;
    const size_t begin = at + open.size();
    // Ten digits are enough for 4294967295, the largest 32-bit value, and even 9999999999 fits the
    // 64-bit sum. The loop therefore cannot overflow, and the range check after it refuses what is
    // too large for 32 bits.
    const size_t close = text.find("</" + id + ">", begin);
    if (close == std::string::npos || close > to || close == begin || close - begin > 10)
        return false;
    uint64_t number = 0;
    for (size_t i = begin; i < close; ++i)
    {
        if (text[i] < '0' || text[i] > '9')
            return false;
        number = number * 10 + static_cast<uint64_t>(text[i] - '0');
    }
    if (number > 0xFFFFFFFFull)
        return false;
    value = static_cast<uint32_t>(number);
    return true;
}

} // namespace

std::string teReadSavedText(const teFileIO& file)
{
    // A second stream opened by name leaves the reader's own position alone. Binary mode keeps the
    // bytes as they stand in the file.
    std::ifstream in(WinResolvePath(file.GetFileName()), std::ios::in | std::ios::binary);
    if (!in)
        return std::string();
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool teItemRecord::Parse(const std::string& text, size_t& position)
{
    const std::string open = std::string("<") + RecordGroup + ">";
    const std::string close = std::string("</") + RecordGroup + ">";
    const size_t begin = text.find(open, position);
    if (begin == std::string::npos)
        return false;
    const size_t end = text.find(close, begin);
    if (end == std::string::npos)
        return false;
    // Moved before the values are checked, so a record with bad values is passed over and a
    // further call would start behind it. When no complete group is found, position stays where it
    // was.
    position = end + close.size();
    // Read into a temporary first, so that a failure at the second or third value cannot leave
    // this record half overwritten.
    teItemRecord read;
    if (!ReadUnsigned(text, begin, end, "Type", read.Type) || !ReadUnsigned(text, begin, end, "Amount", read.Amount) ||
        !ReadUnsigned(text, begin, end, "MaxAmount", read.MaxAmount))
        return false;
    *this = read;
    return true;
}

// --- teItem -------------------------------------------------------------------------------------

teItem::teItem()
{
    ResetTransform();
}

void teItem::Update(float dt)
{
    // The matrix comes first so that the components updated next work with this frame's transform.
    UpdateWorldMatrix();
    Entity::Update(dt);
}

void teItem::Save(teFileIO& file)
{
    Entity::Save(file);
    // Load looks for this tag and takes the first record behind it, so the record has to follow
    // the group directly.
    file.BeginGroup("Item");
    m_record.Save(file);
}

void teItem::Load(teFileIO& file)
{
    Entity::Load(file);
    const std::string text = teReadSavedText(file);
    const size_t item = text.find("<Item>");
    // Without an "Item" group the search starts at the end of the text, so Parse finds nothing,
    // the record keeps its values and the warning is printed.
    size_t position = item == std::string::npos ? text.size() : item;
    if (!m_record.Parse(text, position))
        WindowManager::ConsolePrint(L"{f=14;}Warning:{end} <{f=10;}%S{end}> holds no item record.\n",
                                    file.GetFileName().c_str());
}

// --- Health and slow-motion items ---------------------------------------------------------------

tePickupItem::tePickupItem(const float lightColour[3], float lightIntensity)
    : m_lightColour{lightColour[0], lightColour[1], lightColour[2]}, m_lightIntensity(lightIntensity)
{
}

void tePickupItem::SetMesh(const std::wstring& meshDescription)
{
    // The mesh pointer is the guard against a second body and second set of lights. It stays null
    // after a failed load, so a later call may try again.
    if (m_mesh)
        return;
    m_mesh = vxLoadMesh(meshDescription);
    if (!m_mesh)
        return;
    // Group 29 meets only group 0 and floats. The call also fills m_physics, without which Update
    // does not bob the item.
    BuildPickupBody(this, 29, vxGroupBit(0), true, &m_physics);
    AddModel(m_mesh);
    vxAddOrbitLights(this, OrbitLights, OrbitRadius, OrbitOffset, OrbitLightRadius, OrbitSpeed, m_lightColour,
                     m_lightIntensity);
}

void tePickupItem::Update(float dt)
{
    // The clock drives only the bob: |sin t| rises from 0 to 1 and back in pi seconds, about 3.14
    // s. The turn is a step added each frame, a full one taking 14 s.
    m_spinClock += dt;
    SetRotationY(dt * PickupSpinSpeed, false);
    // The height is set from the body's each frame, not added to the item's last one, so the bob
    // cannot drift.
    if (teRigidBody* body = m_physics ? vxBodyOf(this) : nullptr)
        SetPositionY(body->position.y + std::fabs(std::sin(m_spinClock)), true);
    UpdateWorldMatrix();
    Entity::Update(dt);
}

HealthItem::HealthItem() : tePickupItem(HealthColour, 3.f) {}

void HealthItem::OnCollision(const teCollisionInfo& info)
{
    // Removal is only queued, so further contacts may still arrive; m_used keeps them from healing
    // twice.
    if (info.otherCollisionID != 0 || m_used || !info.other)
        return;
    auto* life = static_cast<teLifeComponent*>(info.other->GetComponent(CT_LIFE));
    if (!life)
        return;
    life->ChangeHealth(m_healAmount, m_absolute != 0);
    m_used = 1;
    RemoveFromWorld(this);
}

SlowMoItem::SlowMoItem() : tePickupItem(SlowMoColour, 5.f) {}

void SlowMoItem::OnCollision(const teCollisionInfo& info)
{
    if (info.otherCollisionID != 0 || m_used)
        return;
    // A refusal leaves the item unused and in place, to be collected by a later touch. That is why
    // m_used is set only after this call.
    if (!vxGetObjectLinks().addBulletTime(BulletTimeSeconds))
        return;
    m_used = 1;
    RemoveFromWorld(this);
}

// --- RingItem -----------------------------------------------------------------------------------

RingItem::RingItem(uint8_t kind) : m_ringKind(kind) {}

void RingItem::SetMesh(const std::wstring& meshDescription)
{
    if (m_mesh)
        return;
    // As with the other pick-ups, a failed load leaves no body and no lights, and SetMesh may be
    // called again.
    m_mesh = vxLoadMesh(meshDescription);
    if (!m_mesh)
        return;
    // Souls (kind 0) fall; placed rings float.
    BuildPickupBody(this, 27, vxGroupBit(0) | vxGroupBit(31), m_ringKind != 0, nullptr);
    AddModel(m_mesh);
    vxAddOrbitLights(this, OrbitLights, OrbitRadius, OrbitOffset, OrbitLightRadius, OrbitSpeed, RingColour, 3.f);
    vxAddLight(this, D3DXVECTOR3(0.f, -1.f, 0.f), 3.f, RingGlowColour, 0.8f);
}

void RingItem::SetHome(float x, float y)
{
    m_homeX = x;
    m_homeY = y;
    SetPositionX(x, true);
    SetPositionY(y, true);
}

void RingItem::OnCollision(const teCollisionInfo& info)
{
    if (info.otherCollisionID != 0 || m_used || !info.other)
        return;
    // Checked before the ring is marked used, so a toucher without life does not use it up.
    auto* life = static_cast<teLifeComponent*>(info.other->GetComponent(CT_LIFE));
    if (!life)
        return;
    // The false adds the 2 to the health instead of replacing it.
    life->ChangeHealth(RingLife, false);
    m_used = 1;
    RemoveFromWorld(this);
}

void RingItem::Update(float dt)
{
    // A quarter turn per second, so a full turn takes 4 s. Unlike the other pick-ups, a ring gets
    // no bob: its height is not written here.
    SetRotationY(dt * RingSpinSpeed, false);
    UpdateWorldMatrix();
    Entity::Update(dt);
}
