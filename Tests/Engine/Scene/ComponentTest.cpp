/*
 * Checks how components are tagged, read back, attached and owned, using a probe for the base
 * behaviour and then the physics and model components. Probes record renders, updates and
 * deletions in a shared log, which the tests compare with the expected order. The fixture resets
 * the log and counters and makes a fresh world active; once that world is gone it expects no live
 * entity and no registry violation. A component that was added to an entity is deleted with it,
 * while a refused one stays with the test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "Engine/Core/ConsoleLog.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Physics/Shapes.h"
#include "Engine/Scene/ModelComponent.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Engine/Scene/World.h"
#include "Tests/Engine/Scene/SceneProbes.h"

using probes::Log;
using probes::ProbeComponent;
using probes::ProbeEntity;

namespace
{

class ComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The log and the counters are shared by the tests in this process, so entries left by an
        // earlier test would spoil the exact comparisons.
        Log().clear();
        ProbeEntity::Counter() = 0;
        probes::Registry::Violations() = 0;
        teConsoleMirrorToStdout(false);
        teConsoleCapture(true);
        m_world = std::make_unique<teWorld>();
        teWorld::SetActive(m_world.get());
    }
    void TearDown() override
    {
        // The world is destroyed while it is still the active one. The counts are read afterwards,
        // because it deletes the entities it still holds.
        m_world.reset();
        teWorld::SetActive(nullptr);
        EXPECT_EQ(ProbeEntity::Live(), 0);
        EXPECT_EQ(probes::Registry::Violations(), 0);
        teConsoleCapture(false);
        teConsoleMirrorToStdout(true);
    }

    /// A stdio stream holding the text, positioned at its start.
    static FILE* StreamOf(const std::string& text)
    {
        FILE* stream = std::tmpfile();
        std::fputs(text.c_str(), stream);
        std::rewind(stream);
        return stream;
    }
    // Reads back at most 63 bytes, enough for a bare tag; longer output would be cut without
    // notice.
    static std::string Written(Component& component)
    {
        FILE* stream = std::tmpfile();
        component.WriteText(stream);
        std::rewind(stream);
        char buffer[64] = {};
        const size_t read = std::fread(buffer, 1, sizeof buffer - 1, stream);
        std::fclose(stream);
        return std::string(buffer, read);
    }

    std::unique_ptr<teWorld> m_world;
};

/// A mesh-like child that records the parent frame it is drawn in.
class FramedChild : public ProbeEntity, public teModelChild
{
public:
    explicit FramedChild(std::string name) : ProbeEntity(std::move(name)) {}
    // Keeps the pointer and not a copy, so a frame that is not taken back after the draw shows up
    // as a non-null parentWorld.
    void SetParentTransform(const D3DXMATRIX* world, const D3DXMATRIX*) override
    {
        parentWorld = world;
        Log().push_back("framed");
    }
    void UpdateBoundsAt(const D3DXVECTOR3& position, const D3DXVECTOR3&, const D3DXVECTOR3&) override
    {
        boundsAt = position;
    }
    // Logs as well, which lets a test prove that the frame is cleared after the child's own render
    // and not before it.
    void ClearParentTransform() override
    {
        parentWorld = nullptr;
        Log().push_back("unframed");
    }
    void LoadMeshFrom(const char*, const char*) override {}

    const D3DXMATRIX* parentWorld = nullptr;
    D3DXVECTOR3 boundsAt{0.f, 0.f, 0.f};
};

TEST_F(ComponentTest, TextTagAndSummaryCarryTheTypeId)
{
    // Declared before the components, so it outlives both of them.
    ProbeEntity owner;
    ProbeComponent life(&owner, CT_LIFE);
    EXPECT_EQ(Written(life), "<CT6>");
    ProbeComponent untyped(&owner, -1);
    EXPECT_EQ(Written(untyped), "<CT-1>");
    life.WriteText(nullptr); // no stream: nothing, no crash

    std::ostringstream summary;
    // The second number is the type id, the same one the tag carries.
    summary << life;
    EXPECT_EQ(summary.str(), "base[0, 6]");
}

// ReadText takes over the type from the tag even when it then refuses to attach: "<CT5>" turns the
// CT_AI component (4) into type 5 and leaves it without an owner. A tag that cannot be read keeps
// the 4 and refuses too.
TEST_F(ComponentTest, ReadTextAttachesToTheNamedEntityUnlessTheRulesSayNo)
{
    struct Case
    {
        const char* text;
        bool useKnownId;
        bool noAttach;
        bool attaches;
        int typeAfter;
    };
    const Case cases[] = {
        {"<CT6>", true, false, true, 6},
        {"<CT5>", true, false, false, 5},  // model components are made by their owners
        {"<CT3>", true, false, false, 3},  // so are particle-system components
        {"<CT6>", true, true, false, 6},   // no-attach
        {"<CT6>", false, false, false, 6}, // no entity has the id
        {"junk", true, false, false, 4},   // unreadable tag: type unchanged
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        auto* target = new ProbeEntity();
        m_world->AddEntity(target, ET_GENERAL);
        auto* component = new ProbeComponent(nullptr, CT_AI);
        FILE* stream = StreamOf(c.text);
        const int id = c.useKnownId ? static_cast<int>(target->GetId()) : 0x7FFFFFF0;
        const bool attached = component->ReadText(stream, id, c.noAttach);
        std::fclose(stream);

        EXPECT_EQ(attached, c.attaches);
        EXPECT_EQ(component->GetTypeId(), c.typeAfter);
        EXPECT_EQ(target->GetComponentCount(), c.attaches ? 1 : 0);
        // An attached component answers to its new owner; it is deleted with it.
        EXPECT_EQ(component->GetOwner(), c.attaches ? target : nullptr);
        // Nobody else would delete a refused component, while deleting an attached one here would
        // free it twice.
        if (!attached)
            delete component;
        // RemoveEntity only queues the request. Update carries it out and CollectGarbage then
        // deletes the target, so these three calls must stay in this order for the next case to
        // start with an empty world.
        m_world->RemoveEntity(static_cast<int>(target->GetId()));
        m_world->Update(0.f);
        m_world->CollectGarbage();
    }
}

// The entity is placed at the body position plus the shape's centroid, 3 + 0.5 = 3.5 in x, and the
// pivot offset becomes the negated centroid, -0.5, so that the drawn turn is about the centre of
// mass. The pivot's own z, 7, is kept.
TEST_F(ComponentTest, PhysicsComponentShowsTheBodyTurningAboutItsCentreOfMass)
{
    ProbeEntity owner;
    owner.GetPivotOffset()->z = 7.f;
    auto* body = new teRigidBody();
    body->position = D3DXVECTOR3(3.f, 4.f, 1.f);
    body->state[TE_STATE_ANGLE] = 0.25f;
    auto* shape = new teShapeSphere();
    shape->centroid = D3DXVECTOR2(0.5f, 0.f);
    body->SetShape(shape);

    auto* physics = new tePhysicsComponent(&owner);
    EXPECT_EQ(owner.GetRefCount(), 1) << "the component holds its owner";
    // With a null physics world the component leaves the body alone when it is deleted, which is
    // why the test deletes the body itself.
    physics->SetBody(body, nullptr);
    EXPECT_EQ(body->entityId, static_cast<int>(owner.GetId()));
    owner.AddComponent(physics);
    owner.Update(0.1f);

    EXPECT_EQ(*owner.GetPosition(), D3DXVECTOR3(3.5f, 4.f, 1.f));
    EXPECT_EQ(*owner.GetPivotOffset(), D3DXVECTOR3(-0.5f, 0.f, 7.f));
    EXPECT_FLOAT_EQ(owner.GetRotation()->z, 0.25f);
    EXPECT_FLOAT_EQ(body->position.x, 3.f) << "the body is not moved";

    owner.DeleteComponents();
    EXPECT_EQ(owner.GetRefCount(), 0);
    delete body; // it was in no physics world
}

// The component remembers the physics world it was given in SetBody and removes its body from that
// one. If it asked for the active world at destruction, it would turn to the foreign world, which
// holds only the bystander.
TEST_F(ComponentTest, PhysicsComponentDeletesItsBodyFromItsOwnWorldWhicheverIsActive)
{
    tePhysicsWorld* home = m_world->CreatePhysicsWorld();
    teWorld other;
    tePhysicsWorld* foreign = other.CreatePhysicsWorld();
    teRigidBody* bystander = foreign->CreateBody();
    bystander->SetShape(new teShapeSphere());
    foreign->AddBody(bystander);

    auto* owner = new ProbeEntity();
    teRigidBody* body = home->CreateBody();
    body->SetShape(new teShapeSphere());
    home->AddBody(body);
    auto* physics = new tePhysicsComponent(owner);
    physics->SetBody(body); // the active world's physics world
    EXPECT_EQ(physics->GetPhysicsWorld(), home);
    owner->AddComponent(physics);
    ASSERT_EQ(home->GetBodyCount(), 1u);

    // Another world is active when the entity goes.
    teWorld::SetActive(&other);
    delete owner;
    teWorld::SetActive(m_world.get());
    EXPECT_EQ(home->GetBodyCount(), 0u);
    EXPECT_EQ(foreign->GetBodyCount(), 1u);
    // The second world is a local, so the fixture's world must be made active again before this
    // one goes out of scope.
    teWorld::SetActive(&other);
    other.ClearAll();
    teWorld::SetActive(m_world.get());
}

// RemoveChild takes the last entry whose id matches, here index 2, and deletes that child. The
// deleted object and the erased entry have to be the same one: erasing the first match instead
// would keep a dangling pointer in the list and lose a living child.
TEST_F(ComponentTest, ModelComponentOwnsItsChildrenAndRemovesExactlyTheEntryFound)
{
    ProbeEntity owner;
    auto* model = new teModelComponent(&owner);
    owner.AddComponent(model);
    auto* first = new ProbeEntity("first");
    auto* b = new ProbeEntity("b");
    auto* last = new ProbeEntity("last");
    last->ForceId(first->GetId()); // two children share an id, as a corrupt file can make
    model->AddChild(first);
    model->AddChild(b);
    model->AddChild(last);
    // Null leaves the list as it is. So does a child already in it, since a second entry would be
    // deleted twice.
    model->AddChild(nullptr);
    model->AddChild(b); // already held: refused
    EXPECT_EQ(model->GetChildCount(), 3);
    EXPECT_EQ(b->GetRefCount(), 1);
    // One past the last index gives null instead of reading beyond the list.
    EXPECT_EQ(model->GetChild(3), nullptr);

    // The last child with the id is deleted and exactly its entry leaves the list.
    model->RemoveChild(static_cast<int>(first->GetId()));
    EXPECT_EQ(Log(), (std::vector<std::string>{"last.deleted"}));
    ASSERT_EQ(model->GetChildCount(), 2);
    EXPECT_EQ(model->GetChild(0), first);
    EXPECT_EQ(model->GetChild(1), b);
    model->RemoveChild(-5); // no child has it
    EXPECT_EQ(model->GetChildCount(), 2);

    Log().clear();
    owner.DeleteComponents(); // the component deletes the rest, in list order
    EXPECT_EQ(Log(), (std::vector<std::string>{"first.deleted", "b.deleted"}));
}

// Drawing a teModelChild is bracketed: the parent frame is set, the child renders, the frame is
// cleared. The hidden child is skipped without a log entry.
TEST_F(ComponentTest, ModelComponentDrawsShownChildrenInTheShownOwnersFrame)
{
    ProbeEntity owner("owner");
    owner.SetPosition(1.f, 2.f, 3.f);
    owner.UpdateWorldMatrix();
    auto* model = new teModelComponent(&owner);
    owner.AddComponent(model);
    auto* framed = new FramedChild("mesh");
    auto* hidden = new ProbeEntity("hidden");
    hidden->Hide();
    model->AddChild(framed);
    model->AddChild(hidden);

    owner.Render();
    EXPECT_EQ(Log(), (std::vector<std::string>{"owner.render", "framed", "mesh.render", "unframed"}));
    EXPECT_EQ(framed->boundsAt, D3DXVECTOR3(1.f, 2.f, 3.f));
    EXPECT_EQ(framed->parentWorld, nullptr) << "the parent frame is taken back after the draw";

    Log().clear();
    owner.Hide();
    owner.Render();
    EXPECT_EQ(Log(), (std::vector<std::string>{"owner.render"})) << "a hidden owner draws no child";

    Log().clear();
    // The owner is still hidden here, yet the update reaches both children, the hidden one
    // included. Visibility filters drawing and not updating.
    owner.Update(0.5f);
    EXPECT_EQ(Log(), (std::vector<std::string>{"owner.update", "mesh.update", "hidden.update"}));
}

// The first AddModel finds no model component and creates one. The second has to find that one, so
// the count stays at 1 and both children sit in the same list.
TEST_F(ComponentTest, AddModelMakesOneModelComponentOnDemand)
{
    ProbeEntity owner;
    auto* a = new ProbeEntity();
    auto* b = new ProbeEntity();
    owner.AddModel(a);
    owner.AddModel(b);
    ASSERT_EQ(owner.GetComponentCount(), 1);
    auto* model = static_cast<teModelComponent*>(owner.GetComponent(CT_MODEL));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetOwner(), &owner);
    EXPECT_EQ(model->GetChildCount(), 2);
}

} // namespace
