/*
 * Checks how an entity gets its id, builds its world matrix, runs and deletes its components,
 * answers messages, counts references and uses the object pool. Probe components and probe
 * entities write what happens to them into one shared log, and the tests compare that log with an
 * exact list. Console lines are captured instead of printed, so refusals and messages can be
 * counted and read back. The fixture resets both around each test. Id and pool expectations are
 * relative to values read at the start, because those counters keep running from test to test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <thread>

#include "Engine/Core/ConsoleLog.h"
#include "Engine/Core/DataTable.h"
#include "Engine/Core/ObjectAllocator.h"
#include "Engine/Scene/MessageSystem.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityDirectory.h"
#include "Engine/Scene/MeshObject.h"
#include "Platform/Win32/MessageBox.h"
#include "Tests/Engine/Scene/SceneProbes.h"

using probes::Log;
using probes::ProbeComponent;
using probes::ProbeEntity;

namespace
{

// Keeps the shared probe log and the console switches from carrying over between tests.
class EntityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The log outlives a test, so entries left by an earlier one would break the exact
        // comparisons below.
        Log().clear();
        teConsoleMirrorToStdout(false);
        teConsoleCapture(true);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order, so later tests print to stdout again.
        teConsoleCapture(false);
        teConsoleMirrorToStdout(true);
    }
};

TEST_F(EntityTest, IdsCountUpInCreationOrderAndAreNeverReused)
{
    auto* first = new Entity;
    auto* second = new Entity;
    EXPECT_EQ(second->GetId(), first->GetId() + 1);
    // Read before the deletes, since the entity is gone afterwards. With ids 7 and 8 handed out
    // and both entities deleted, the third must get 9, not a freed 7 or 8.
    const unsigned last = second->GetId();
    delete first;
    delete second;
    auto* third = new Entity;
    EXPECT_EQ(third->GetId(), last + 1);
    delete third;
}

TEST_F(EntityTest, RestoredIdMovesTheCounterPastItAndNeverBack)
{
    std::unique_ptr<Entity> loaded(new Entity);
    // Taken relative to the running counter so the test works whatever ran before it. If the next
    // id is 8, the restored id is 108 and the entity created after it gets 109.
    const unsigned ahead = Entity::GetNextId() + 100;
    ASSERT_TRUE(loaded->RestoreId(ahead));
    EXPECT_EQ(loaded->GetId(), ahead);
    std::unique_ptr<Entity> next(new Entity);
    EXPECT_EQ(next->GetId(), ahead + 1);

    // An old id read back keeps the counter where it is.
    const unsigned counter = Entity::GetNextId();
    // The counter is already past 100 here, so 3 lies behind it. Moving back would hand out ids
    // that were used before.
    ASSERT_TRUE(loaded->RestoreId(3));
    EXPECT_EQ(Entity::GetNextId(), counter);
}

TEST_F(EntityTest, OutOfRangeIdsFromFilesAreRefused)
{
    std::unique_ptr<Entity> entity(new Entity);
    const unsigned own = entity->GetId();
    const unsigned counter = Entity::GetNextId();
    // 0xFFFFFFFF plus one would wrap the counter to 0, and 0x80000000 is the first value that no
    // longer fits a signed 32-bit int, the type to which these tests cast ids for messages.
    for (unsigned bad : {0xFFFFFFFFu, 0xFFFFFFFEu, 0x80000000u})
    {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(entity->RestoreId(bad));
        EXPECT_EQ(entity->GetId(), own);
    }
    EXPECT_EQ(Entity::GetNextId(), counter);
    // One console line for each of the three refusals. The entity's id and the counter stay as
    // they were.
    EXPECT_EQ(teConsoleTakeCaptured().size(), 3u);
}

TEST_F(EntityTest, TwoThreadsCreatingEntitiesNeverShareAnId)
{
    constexpr int perThread = 2000;
    std::vector<unsigned> ids[2];
    // Each entity is deleted at once, so blocks may be reused while ids must not be. Each thread
    // fills its own vector, so the vectors need no lock.
    auto make = [](std::vector<unsigned>& out) {
        for (int i = 0; i < perThread; ++i)
        {
            auto* entity = new Entity;
            out.push_back(entity->GetId());
            delete entity;
        }
    };
    // std::thread copies its arguments, so std::ref is needed to make the thread fill ids[1]
    // itself. The join must come before ids[1] is read.
    std::thread loader(make, std::ref(ids[1]));
    make(ids[0]);
    loader.join();
    std::set<unsigned> all(ids[0].begin(), ids[0].end());
    all.insert(ids[1].begin(), ids[1].end());
    // A set drops duplicates, so its size is 4000 only if no id turned up twice, within a thread
    // or across both.
    EXPECT_EQ(all.size(), 2u * perThread);
}

TEST_F(EntityTest, SettersSetOrAccumulate)
{
    // Pairs a setter with the getter of the same vector through member pointers, so one loop
    // covers position, rotation and scale.
    struct Case
    {
        const char* name;
        void (Entity::*set)(float, bool);
        D3DXVECTOR3* (Entity::*get)();
        float start, value;
        bool absolute;
        float expected;
    };
    // Without the absolute flag, position and rotation add (3 + 2 = 5) while scale multiplies (3 *
    // 2 = 6). With it, the value replaces the old one and gives 2.
    const Case cases[] = {
        {"position add", &Entity::SetPositionX, &Entity::GetPosition, 3, 2, false, 5},
        {"position set", &Entity::SetPositionX, &Entity::GetPosition, 3, 2, true, 2},
        {"rotation add", &Entity::SetRotationX, &Entity::GetRotation, 3, 2, false, 5},
        {"rotation set", &Entity::SetRotationX, &Entity::GetRotation, 3, 2, true, 2},
        {"scale multiplies", &Entity::SetScaleX, &Entity::GetScale, 3, 2, false, 6},
        {"scale set", &Entity::SetScaleX, &Entity::GetScale, 3, 2, true, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Entity> entity(new Entity);
        (entity.get()->*c.get)()->x = c.start;
        // Clears the dirty flag first, so that a dirty entity after the call below can only be the
        // setter's doing.
        entity->UpdateWorldMatrix();
        ASSERT_FALSE(entity->IsDirty());
        (entity.get()->*c.set)(c.value, c.absolute);
        EXPECT_FLOAT_EQ((entity.get()->*c.get)()->x, c.expected);
        EXPECT_TRUE(entity->IsDirty());
    }
}

TEST_F(EntityTest, WorldMatrixScalesMovesByPivotTurnsAndTranslates)
{
    std::unique_ptr<Entity> entity(new Entity);
    entity->SetScale(2, 2, 2);
    entity->SetPivotOffset(D3DXVECTOR3(1, 0, 0));
    entity->SetRotation(0, 0, static_cast<float>(M_PI / 2));
    entity->SetPosition(10, 0, 0);
    // Setters only mark the entity dirty. The changed flag waits until the matrix is really
    // composed.
    EXPECT_FALSE(entity->HasChanged());
    entity->UpdateWorldMatrix();
    EXPECT_TRUE(entity->HasChanged());
    EXPECT_FALSE(entity->IsDirty());

    // Traced by hand: scaling gives (2,0,0), the pivot offset (3,0,0), the quarter turn about z
    // (0,3,0) and the translation (10,3,0). Another order gives another point; adding the pivot
    // before scaling, for example, would give y = 4.
    const D3DXVECTOR3 point(1, 0, 0);
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &point, entity->GetWorldMatrix());
    EXPECT_NEAR(out.x, 10, 1e-5);
    EXPECT_NEAR(out.y, 3, 1e-5);
    EXPECT_NEAR(out.z, 0, 1e-5);
    // D3DX matrices use row vectors, so the translation sits in the fourth row and _41 is x.
    EXPECT_FLOAT_EQ(entity->GetTranslationMatrix()->_41, 10);
}

TEST_F(EntityTest, CleanEntityIsNotRecomposedAndClearRotationDoesNotMarkDirty)
{
    std::unique_ptr<Entity> entity(new Entity);
    entity->SetRotation(0, 0, 1);
    entity->UpdateWorldMatrix();
    // Copied by value, because the getter returns a pointer and the comparison below needs the
    // matrix as it was.
    const D3DXMATRIX composed = *entity->GetWorldMatrix();
    entity->ClearChanged();

    // Resets the rotation without marking the entity dirty, so the next update has nothing to do
    // and the old matrix stays, bit for bit.
    entity->ClearRotation();
    entity->UpdateWorldMatrix();
    EXPECT_FALSE(entity->HasChanged());
    EXPECT_EQ(0, memcmp(&composed, entity->GetWorldMatrix(), sizeof composed));

    // The next real change picks the cleared rotation up.
    entity->SetPositionX(0, false);
    // Adding 0 moves nothing but still marks the entity dirty, which is enough to recompose.
    entity->UpdateWorldMatrix();
    EXPECT_TRUE(entity->HasChanged());
    // _11 is the cosine of the z angle: 1 for the cleared rotation, about 0.54 if the old angle of
    // 1 were still in use.
    EXPECT_FLOAT_EQ(entity->GetRotationMatrix()->_11, 1);
}

TEST_F(EntityTest, PhysicsComponentGoesFirstAndComponentsRunInListOrder)
{
    std::unique_ptr<Entity> entity(new Entity);
    EXPECT_EQ(entity->AddComponent(new ProbeComponent(entity.get(), CT_RENDER, "render")), 0);
    EXPECT_EQ(entity->AddComponent(new ProbeComponent(entity.get(), CT_LIFE, "life")), 0);
    EXPECT_EQ(entity->AddComponent(new ProbeComponent(entity.get(), CT_PHYSICS, "physics")), 0);
    EXPECT_EQ(entity->GetComponentCount(), 3);
    // Added last but placed at index 0, which moves render to 1 and life to 2. The others keep the
    // order in which they were added.
    EXPECT_TRUE(entity->GetComponentAt(0)->IsType(CT_PHYSICS));
    EXPECT_EQ(entity->GetRenderComponent(), entity->GetComponentAt(1));
    EXPECT_EQ(entity->GetComponent(CT_CAMERA), nullptr);

    entity->Update(0.1f);
    entity->Render();
    EXPECT_EQ(Log(), (std::vector<std::string>{"physics.update", "render.update", "life.update",
                                               "physics.render", "render.render", "life.render"}));
}

TEST_F(EntityTest, MeshObjectComposesItsMatrixBeforeItsComponentsRun)
{
    std::unique_ptr<MeshObject> mesh(new MeshObject);
    bool composedFirst = false;
    // Notes, at the moment it is updated, whether its owner's matrix has already been composed.
    struct Check : Component
    {
        Check(Entity* owner, bool* seen) : Component(owner), seen(seen) {}
        void Update(float) override { *seen = !m_owner->IsDirty() && m_owner->HasChanged(); }
        void Render() override {}
        bool* seen;
    };
    mesh->AddComponent(new Check(mesh.get(), &composedFirst));
    mesh->SetPosition(1, 2, 3);
    mesh->Update(0.f);
    EXPECT_TRUE(composedFirst);
    // _42 is the y translation, the 2 from SetPosition.
    EXPECT_FLOAT_EQ(mesh->GetWorldMatrix()->_42, 2);
}

TEST_F(EntityTest, DeleteComponentsOfTypeDeletesEveryMatchAndNothingElse)
{
    std::unique_ptr<Entity> entity(new Entity);
    entity->AddComponent(new ProbeComponent(entity.get(), CT_LIFE, "life1"));
    entity->AddComponent(new ProbeComponent(entity.get(), CT_RENDER, "render"));
    // The matches sit on both sides of the render component, so a loop that skips an element after
    // deleting one would be caught.
    entity->AddComponent(new ProbeComponent(entity.get(), CT_LIFE, "life2"));

    EXPECT_EQ(entity->DeleteComponentsOfType(CT_CAMERA), 0);
    EXPECT_EQ(entity->GetComponentCount(), 3);
    EXPECT_TRUE(Log().empty());

    // Returns 0 both when nothing matched and when two were deleted, so the result is not a count.
    EXPECT_EQ(entity->DeleteComponentsOfType(CT_LIFE), 0);
    EXPECT_EQ(entity->GetComponentCount(), 1);
    EXPECT_TRUE(entity->GetComponentAt(0)->IsType(CT_RENDER));
    EXPECT_EQ(Log(), (std::vector<std::string>{"life1.deleted", "life2.deleted"}));
}

TEST_F(EntityTest, ComponentsPastTheLimitAndNullComponentsAreRefused)
{
    std::unique_ptr<Entity> entity(new Entity);
    EXPECT_EQ(entity->AddComponent(nullptr), -1);
    for (int i = 0; i < teMaxComponents; ++i)
        ASSERT_EQ(entity->AddComponent(new ProbeComponent(entity.get(), CT_LIFE)), 0);
    // A refused component stays with the caller, so this one needs an owner of its own.
    std::unique_ptr<ProbeComponent> extra(new ProbeComponent(entity.get(), CT_LIFE));
    // The box count is a running total, so the test compares the difference.
    const int boxes = WinMessageBoxCount();
    EXPECT_EQ(entity->AddComponent(extra.get()), -1); // stays ours: deleted by the unique_ptr
    EXPECT_EQ(WinMessageBoxCount(), boxes + 1);       // the assertion
    EXPECT_EQ(entity->GetComponentCount(), teMaxComponents);
    entity->DeleteComponents();
    EXPECT_EQ(entity->GetComponentCount(), 0);
}

TEST_F(EntityTest, SleepAndWakeMessagesPrintTheIdAndOtherCodesNothing)
{
    std::unique_ptr<Entity> entity(new Entity);
    // Ids are unsigned, but a message carries its target as an int.
    const int id = static_cast<int>(entity->GetId());
    entity->HandleMessage(teMessage(2, 2, 0, id, 0, teMessageCodeSleep, 0));
    entity->HandleMessage(teMessage(2, 2, 0, id, 0, teMessageCodeWake, 0));
    entity->HandleMessage(teMessage(2, 2, 0, id, 0, 0x12345678, 0));
    const auto lines = teConsoleTakeCaptured();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::to_wstring(id) + L" going to sleep!");
    EXPECT_EQ(lines[1], std::to_wstring(id) + L" waking up!");
}

TEST_F(EntityTest, ReleaseNeverDeletesAndNeverGoesBelowZero)
{
    auto* entity = new ProbeEntity("e");
    entity->AddRef();
    // The count goes from 0 to 1 and back to 0. Reaching zero does not delete the entity, so the
    // test has to do it at the end.
    entity->Release();
    EXPECT_EQ(entity->GetRefCount(), 0);
    EXPECT_TRUE(Log().empty()); // still alive
    const int boxes = WinMessageBoxCount();
    entity->Release(); // unbalanced: asserted (headless) and clamped
    EXPECT_EQ(WinMessageBoxCount(), boxes + 1);
    EXPECT_EQ(entity->GetRefCount(), 0);
    delete entity;
}

} // namespace

TEST_F(EntityTest, EachEntityOwnsADataTableFromThePoolThatGoesWithIt)
{
    teMemoryManager* pool = teGetMemoryManager();
    ASSERT_NE(pool, nullptr);
    // Other objects may already live in the pool, so only the change from this value matters.
    const uint32_t before = pool->GetObjectsInUse();
    auto* entity = new Entity();
    ASSERT_NE(entity->GetDataTable(), nullptr);
    EXPECT_EQ(pool->GetObjectsInUse(), before + 2) << "the entity and its table";
    for (int i = 0; i < teDataTable::kMapCount; ++i)
        EXPECT_TRUE(entity->GetDataTable()->GetMap(i).empty());
    delete entity;
    EXPECT_EQ(pool->GetObjectsInUse(), before) << "both blocks back in the pool";
}
