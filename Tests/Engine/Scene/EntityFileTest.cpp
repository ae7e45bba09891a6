/*
 * Checks the two ways entities meet text files. Entity::Save and Entity::Load carry the state of
 * an existing entity through a teFileIO, while teLoadEntityFile makes a new entity from a written
 * description and puts its body into the physics world of the active teWorld. The tests typically
 * write a small file, load it and compare the entity, the number of bodies and the console lines
 * captured meanwhile. The fixture supplies the active world and the capture; taking the captured
 * lines empties them, so a test that loads more than once takes them between loads.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Core/ConsoleLog.h"
#include "Engine/Core/FileIO.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Physics/Shapes.h"
#include "Engine/Scene/EntityFile.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Engine/Scene/World.h"
#include "Platform/Win32/MessageBox.h"
#include "Tests/Engine/Scene/SceneProbes.h"
#include "Tests/Support/CorpusFile.h"

using probes::ProbeComponent;
using probes::ProbeEntity;

namespace
{

// Binary mode keeps each "\n" a single byte, so the file holds exactly the text given. An existing
// file is replaced, which lets loops reuse one name, and the stream closes on return, so the file
// is complete before anything opens it.
void WriteFile(const std::string& name, const std::string& text)
{
    std::ofstream out(name, std::ios::binary);
    out << text;
}

// Binary mode keeps the "\r\n" line ends visible to the comparison. A file that cannot be opened
// reads as an empty string.
std::string ReadFile(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives each test a fresh active world and a silent, captured console. The world starts without a
// physics world; a test that wants bodies has to call Physics() before it loads.
class EntityFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProbeEntity::Counter() = 0;
        teConsoleMirrorToStdout(false);
        teConsoleCapture(true);
        m_world = std::make_unique<teWorld>();
        teWorld::SetActive(m_world.get());
    }
    void TearDown() override
    {
        // The active pointer does not own the world, so it is cleared right after the world is
        // destroyed and no later test can reach a dead one.
        m_world.reset();
        teWorld::SetActive(nullptr);
        // The entities local to a test body are gone by now, so a probe still counted here was
        // leaked.
        EXPECT_EQ(ProbeEntity::Live(), 0);
        teConsoleCapture(false);
        teConsoleMirrorToStdout(true);
    }
    tePhysicsWorld* Physics() { return m_world->CreatePhysicsWorld(); }
    // The exact console line expected for a refused file. The path is widened byte by byte, which
    // is right only for plain ASCII names such as those used here.
    static std::wstring Corrupt(const std::string& path)
    {
        return L"Warning: <" + std::wstring(path.begin(), path.end()) + L"> is corrupted or invalid.";
    }
    // Null means either no physics component or a component without a body. The cast relies on the
    // component found under CT_PHYSICS being a tePhysicsComponent.
    static teRigidBody* BodyOf(Entity* entity)
    {
        auto* physics = static_cast<tePhysicsComponent*>(entity->GetComponent(CT_PHYSICS));
        return physics ? physics->GetBody() : nullptr;
    }

    std::unique_ptr<teWorld> m_world;
};

/// A description file with the Entity group, an optional Mesh group and the physics values
/// given (one "<ID>value</ID>" line each, or none for a missing one).
std::string Description(const std::string& type, const std::vector<std::string>& physics,
                        const std::string& entityGroup = "\t\t<ScaleVec>(2, 3, 4)</ScaleVec>\n"
                                                         "\t\t<RotationVec>(0, 0, 1.5)</RotationVec>\n")
{
    std::string text = "<VivoVuruzoSave>\n\t<Entity>\n";
    // An empty type leaves the whole Type line out instead of writing an empty one.
    if (!type.empty())
        text += "\t\t<Type>" + type + "</Type>\n";
    // The Physics group is written even when no values are given, so a file without that group
    // cannot be made here.
    text += entityGroup + "\t</Entity>\n\t<Physics>\n";
    for (const std::string& line : physics)
        text += "\t\t" + line + "\n";
    return text + "\t</Physics>\n</VivoVuruzoSave>\n";
}

// Each number n sets bit n modulo 32 of the mask: "0 3 5" gives 1 + 8 + 32 = 41.
TEST(CollisionFlagsTest, BitNumbersAreReadOneAfterEachBlank)
{
    struct Case
    {
        const char* text;
        unsigned mask;
    };
    // In "3  5" the second blank starts a number too: reading from the first blank skips ahead to
    // 5, reading from the second finds 5 again, and the same bit is set twice. Clamping to the
    // largest signed value leaves the low five bits set, which is bit 31; the smallest value has
    // them clear, which is bit 0. A tab separates numbers like a space, and characters after the
    // digits, as in "7x", are passed over up to the next blank.
    const Case cases[] = {
        {"0 3 5", 41u},
        {"33", 1u << 1},              // modulo 32
        {"-1", 1u << 31},
        {"3 ", (1u << 3) | 1u},       // a trailing blank starts a number that is none: bit 0
        {"", 0u},
        {"x", 1u},                    // no number: bit 0
        {"3  5", (1u << 3) | (1u << 5)},
        {"+4", 1u << 4},
        {"99999999999999999999", 1u << 31}, // clamped like strtol, no overflow
        {"-99999999999999999999", 1u},
        {"31", 1u << 31},
        {"7x 2", (1u << 7) | (1u << 2)},
        {"0\t6", (1u << 0) | (1u << 6)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(teParseCollisionFlags(c.text), c.mask);
    }
    unsigned mask = 1u << 2; // bits already set stay
    // 4 | 16 = 20. The function returns a mask of its own, so merging it with earlier bits is up
    // to the caller.
    mask |= teParseCollisionFlags("4");
    EXPECT_EQ(mask, 20u);
}

// Compares the whole file byte for byte, so the order of the fields, the tabs and the "\r\n" line
// ends are all part of the format. The fields from RGUID on come after the closing Entity tag but
// keep the deeper indent.
TEST_F(EntityFileTest, SaveWritesTheEntityStateInAndBehindItsGroup)
{
    ProbeEntity entity;
    entity.SetUserType(7);
    entity.Hide();
    entity.SetScale(1.5f, -2.f, 0.f);
    entity.SetRotation(0.f, 0.25f, 3.f);
    entity.SetPosition(10.f, 20.5f, -30.f);
    entity.SetRGUID(99);
    // A million has one digit more than the six significant digits written, so it comes out in
    // exponent form, and with three exponent digits: 1e+006.
    entity.SetDistanceToCamera(1000000.f);
    entity.AddRef();
    entity.AddComponent(new ProbeComponent(&entity, CT_LIFE));
    // The physics component holds a reference to its entity and the probe component does not. With
    // the AddRef above, the saved count is therefore 2.
    entity.AddComponent(new tePhysicsComponent(&entity));

    teFileIO file;
    file.Create("saved_entity.xml");
    entity.Save(file);
    // The write is ended before WriteFailed is asked and the file is read back, so both see the
    // finished file.
    file.EndWrite();
    EXPECT_FALSE(file.WriteFailed());

    const std::string id = std::to_string(entity.GetId());
    const std::string expected = "<VivoVuruzoSave>\r\n"
                                 "\t<Entity>\r\n"
                                 "\t\t<ID>" + id + "</ID>\r\n"
                                 "\t\t<UserType>7</UserType>\r\n"
                                 "\t\t<Shown>0</Shown>\r\n"
                                 "\t\t<Scale>(1.5, -2, 0)</Scale>\r\n"
                                 "\t\t<Rotation>(0, 0.25, 3)</Rotation>\r\n"
                                 "\t\t<Position>(10, 20.5, -30)</Position>\r\n"
                                 "\t\t<ComponentNumber>2</ComponentNumber>\r\n"
                                 "\t\t<Component>base[0, 2]</Component>\r\n"
                                 "\t\t<Component>base[0, 6]</Component>\r\n"
                                 "\t</Entity>\r\n"
                                 "\t\t<RGUID>99</RGUID>\r\n"
                                 "\t\t<TypeID>0</TypeID>\r\n"
                                 "\t\t<Picked>0</Picked>\r\n"
                                 "\t\t<Changed>0</Changed>\r\n"
                                 "\t\t<References>2</References>\r\n"
                                 "\t\t<DistanceToCamera>1e+006</DistanceToCamera>\r\n"
                                 "</VivoVuruzoSave>\r\n";
    EXPECT_EQ(ReadFile("saved_entity.xml"), expected);
    // The components go while their entity is still whole; Release then pairs with the AddRef
    // above.
    entity.DeleteComponents();
    entity.Release();
}

// The saved entity has two references and no components, the loading one has one reference and one
// component. The differing numbers show whose survive the load.
TEST_F(EntityFileTest, LoadRestoresTheSavedStateButKeepsLiveReferencesAndComponents)
{
    ProbeEntity saved(std::string(), ETID_MESH);
    saved.SetUserType(3);
    saved.Hide();
    saved.SetScale(2.f, 2.f, 2.f);
    saved.SetRotation(0.5f, 0.f, -1.f);
    saved.SetPosition(4.f, 5.f, 6.f);
    saved.SetRGUID(12);
    saved.SetPicked(true);
    saved.UpdateWorldMatrix(); // changed
    saved.SetDistanceToCamera(3.25f);
    saved.AddRef();
    saved.AddRef();
    {
        // The writer lives in its own scope, so it is gone before the same file is opened for
        // reading.
        teFileIO file;
        file.Create("round_trip.xml");
        saved.Save(file);
        file.EndWrite();
    }

    ProbeEntity loaded;
    loaded.AddComponent(new ProbeComponent(&loaded, CT_AI));
    loaded.AddRef();
    teFileIO file;
    file.Open("round_trip.xml");
    loaded.Load(file);

    EXPECT_EQ(loaded.GetId(), saved.GetId());
    // The id counter has to move past a loaded id, or an entity created later could receive the
    // same one.
    EXPECT_GT(Entity::GetNextId(), saved.GetId());
    EXPECT_EQ(loaded.GetUserType(), 3u);
    EXPECT_FALSE(loaded.IsShown());
    EXPECT_EQ(*loaded.GetScale(), *saved.GetScale());
    EXPECT_EQ(*loaded.GetRotation(), *saved.GetRotation());
    EXPECT_EQ(*loaded.GetPosition(), *saved.GetPosition());
    EXPECT_EQ(loaded.GetRGUID(), 12u);
    EXPECT_EQ(loaded.GetTypeID(), ETID_MESH);
    EXPECT_TRUE(loaded.IsPicked());
    EXPECT_TRUE(loaded.HasChanged());
    EXPECT_FLOAT_EQ(loaded.GetDistanceToCamera(), 3.25f);
    EXPECT_EQ(loaded.GetRefCount(), 1) << "the live holders count, not the saved ones";
    ASSERT_EQ(loaded.GetComponentCount(), 1);
    EXPECT_TRUE(loaded.GetComponentAt(0)->IsType(CT_AI));
    loaded.Release();
    saved.Release();
    saved.Release();
}

// With the counter at N, the file carries the id N + 1000; after the load the next new entity must
// get N + 1001. An id from the reserved range must change nothing about the entity's own id.
TEST_F(EntityFileTest, LoadedIdsMoveTheCounterAndOutOfRangeIdsAreRefused)
{
    const unsigned far = Entity::GetNextId() + 1000;
    const std::string tail = "\t\t<RGUID>0</RGUID>\n\t\t<TypeID>0</TypeID>\n\t\t<Picked>0</Picked>\n"
                             "\t\t<Changed>0</Changed>\n\t\t<References>77</References>\n"
                             "\t\t<DistanceToCamera>0</DistanceToCamera>\n</VivoVuruzoSave>\n";
    // The file claims 5 components without listing one, and 77 references. The load still succeeds
    // and the reference count stays 0, so neither number is taken over into the live entity.
    auto entityFile = [&](const std::string& id) {
        return "<VivoVuruzoSave>\n\t<Entity>\n\t\t<ID>" + id +
               "</ID>\n\t\t<UserType>0</UserType>\n\t\t<Shown>1</Shown>\n"
               "\t\t<Scale>(1, 1, 1)</Scale>\n\t\t<Rotation>(0, 0, 0)</Rotation>\n"
               "\t\t<Position>(0, 0, 0)</Position>\n\t\t<ComponentNumber>5</ComponentNumber>\n"
               "\t</Entity>\n" + tail;
    };
    WriteFile("far_id.xml", entityFile(std::to_string(far)));
    ProbeEntity loaded;
    {
        teFileIO file;
        file.Open("far_id.xml");
        loaded.Load(file);
    }
    EXPECT_EQ(loaded.GetId(), far);
    EXPECT_EQ(loaded.GetRefCount(), 0);
    ProbeEntity next;
    EXPECT_EQ(next.GetId(), far + 1) << "a later entity never repeats a loaded id";

    // 4294967295 is 0xFFFFFFFF, one of the ids teEntityDirectory reserves and never stores.
    WriteFile("reserved_id.xml", entityFile("4294967295"));
    ProbeEntity refused;
    const unsigned own = refused.GetId();
    // Drops whatever the first load may have printed, so the single line counted below belongs to
    // the reserved id.
    teConsoleTakeCaptured();
    {
        teFileIO file;
        file.Open("reserved_id.xml");
        refused.Load(file);
    }
    EXPECT_EQ(refused.GetId(), own);
    EXPECT_EQ(teConsoleTakeCaptured().size(), 1u);
}

// A saved number past the float range reads as infinite; it once reached the entity's transform.
TEST_F(EntityFileTest, SavedValuesThatAreNotFiniteLeaveTheEntitysOwnWithAWarning)
{
    // A 1 followed by 60 zeros is 1e60, far above the largest float of about 3.4e38, though it is
    // written in plain digits with no "inf" in the text.
    const std::string huge = "1" + std::string(60, '0');
    struct Case
    {
        const char* field;
        std::string value;
    };
    // Only one number of each vector is damaged, yet the whole vector is refused: with x out of
    // range in Scale, the entity keeps (7, 7, 7) and does not mix in the saved y and z.
    const Case cases[] = {
        {"Scale", "(" + huge + ", 1, 1)"},
        {"Rotation", "(0, -" + huge + ", 0)"},
        {"Position", "(0, 0, inf)"},
        {"Position", "(nan, 0, 0)"},
        {"DistanceToCamera", huge},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.field) + " " + c.value);
        ProbeEntity saved;
        saved.SetScale(2.f, 2.f, 2.f);
        saved.SetRotation(0.5f, 0.f, 0.f);
        saved.SetPosition(4.f, 5.f, 6.f);
        saved.SetDistanceToCamera(1.5f);
        {
            teFileIO file;
            file.Create("damaged.xml");
            saved.Save(file);
            file.EndWrite();
        }
        std::string text = ReadFile("damaged.xml");
        // Everything between the opening tag and the next "<" is swapped for the bad value, so
        // "<Scale>(2, 2, 2)</Scale>" keeps its tags and the rest of the file stays as Save wrote
        // it.
        const std::string open = std::string("<") + c.field + ">";
        const size_t start = text.find(open) + open.size();
        text.replace(start, text.find('<', start) - start, c.value);
        WriteFile("damaged.xml", text);

        ProbeEntity loaded;
        // These values differ from the saved ones in each vector, so the checks can tell a field
        // that was kept from one that was read.
        loaded.SetScale(7.f, 7.f, 7.f);
        loaded.SetRotation(0.f, 0.f, 0.25f);
        loaded.SetPosition(-1.f, -2.f, -3.f);
        teConsoleTakeCaptured();
        teFileIO file;
        file.Open("damaged.xml");
        loaded.Load(file);
        const std::vector<std::wstring> printed = teConsoleTakeCaptured();
        // Exactly one line: the damaged field is reported, and the fields after it are still read
        // without complaint.
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_NE(printed[0].find(std::wstring(c.field, c.field + std::strlen(c.field))), std::wstring::npos);
        const std::string field = c.field;
        EXPECT_EQ(*loaded.GetScale(), field == "Scale" ? D3DXVECTOR3(7.f, 7.f, 7.f) : *saved.GetScale());
        EXPECT_EQ(*loaded.GetRotation(), field == "Rotation" ? D3DXVECTOR3(0.f, 0.f, 0.25f) : *saved.GetRotation());
        EXPECT_EQ(*loaded.GetPosition(), field == "Position" ? D3DXVECTOR3(-1.f, -2.f, -3.f) : *saved.GetPosition());
        // The loading entity never had a distance set, so the value it keeps is its initial 0.
        EXPECT_FLOAT_EQ(loaded.GetDistanceToCamera(), field == "DistanceToCamera" ? 0.f : 1.5f);
    }
}

// The file ends its Entity group after the ID. Load reports this by throwing a plain string
// literal pointer, so a caller has to catch const char* and not std::exception.
TEST_F(EntityFileTest, LoadOfAFileMissingAValueThrowsAndWritesNothing)
{
    const std::string text = "<VivoVuruzoSave>\n\t<Entity>\n\t\t<ID>1</ID>\n\t</Entity>\n</VivoVuruzoSave>\n";
    WriteFile("short_entity.xml", text);
    ProbeEntity entity;
    teFileIO file;
    file.Open("short_entity.xml");
    EXPECT_THROW(entity.Load(file), const char*);
    // Closed before the comparison, so anything that closing might write would show up in the
    // text.
    file.Close();
    EXPECT_EQ(ReadFile("short_entity.xml"), text) << "reading never writes the file";
}

// Follows a complete description from the file to the body. RotationVec turns the entity, while
// the Rotation value in the Physics group is the separate angle of the body.
TEST_F(EntityFileTest, PolygonDescriptionBuildsTheBodyInTheActivePhysicsWorld)
{
    tePhysicsWorld* physics = Physics();
    WriteFile("polygon.xml", Description("Entity", {"<Rotation>0.5</Rotation>", "<Density>1</Density>",
                                                    "<Restitution>0.25</Restitution>", "<Friction>0.75</Friction>",
                                                    "<CollisionID>3</CollisionID>",
                                                    "<CollisionFlags>0 3 5</CollisionFlags>",
                                                    "<NeverSleeps>1</NeverSleeps>", "<Shape>Polygon</Shape>",
                                                    "<Radius>2</Radius>", "<Sides>4</Sides>"}));
    // The caller owns the returned entity and destroys it directly; the reference held by its own
    // physics component does not stand in the way.
    std::unique_ptr<Entity> entity(teLoadEntityFile("polygon.xml"));
    ASSERT_NE(entity, nullptr);
    EXPECT_TRUE(teConsoleTakeCaptured().empty());
    EXPECT_EQ(*entity->GetScale(), D3DXVECTOR3(2.f, 3.f, 4.f));
    EXPECT_EQ(*entity->GetRotation(), D3DXVECTOR3(0.f, 0.f, 1.5f));
    EXPECT_TRUE(entity->IsDirty());
    EXPECT_EQ(entity->GetRefCount(), 1) << "held by its physics component only";
    EXPECT_EQ(entity->GetComponent(CT_MODEL), nullptr) << "no Mesh group: no model";

    ASSERT_EQ(entity->GetComponentCount(), 1);
    teRigidBody* body = BodyOf(entity.get());
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(physics->GetBodyCount(), 1u);
    EXPECT_EQ(body->entityId, static_cast<int>(entity->GetId()));
    EXPECT_FLOAT_EQ(body->GetAngle(), 0.5f);
    EXPECT_FLOAT_EQ(body->density, 1.f);
    EXPECT_FLOAT_EQ(body->restitution, 0.25f);
    EXPECT_FLOAT_EQ(body->friction, 0.75f);
    EXPECT_EQ(body->CollisionID, 3);
    EXPECT_EQ(body->CollisionFlags, 41u);
    EXPECT_TRUE(body->NeverSleeps);
    // This has to stop the test on a mismatch, because the cast below is only valid for a polygon.
    ASSERT_EQ(body->shape->type, TE_SHAPE_POLYGON);
    auto* polygon = static_cast<teShapePolygon*>(body->shape);
    ASSERT_EQ(polygon->count, 4);
    // Corner i lies at the angle 2 * pi * i / Sides on a circle of the given Radius, starting on
    // the x axis: with radius 2 and 4 sides the steps are 90 degrees. The body's angle of 0.5 is
    // not worked into the corners.
    const D3DXVECTOR2 corners[] = {{2.f, 0.f}, {0.f, 2.f}, {-2.f, 0.f}, {0.f, -2.f}};
    for (int i = 0; i < 4; ++i)
    {
        // The corners come from rounded trigonometry, where a zero coordinate may end up as a tiny
        // number, so they are compared with a tolerance.
        EXPECT_NEAR(polygon->vertices[i].x, corners[i].x, 1e-5f) << i;
        EXPECT_NEAR(polygon->vertices[i].y, corners[i].y, 1e-5f) << i;
    }

    entity.reset(); // the physics component takes the body out again
    EXPECT_EQ(physics->GetBodyCount(), 0u);
}

// Only Density, Shape and Radius are needed for a circle. Rotation, Restitution, Friction,
// CollisionID and CollisionFlags are left out and must fall back to 0, 0.5, 0.5, -1 and 0 without
// a warning; NeverSleeps is given here, so its default is not what is checked.
TEST_F(EntityFileTest, CircleDescriptionAndTheDefaultsOfMissingOptionalValues)
{
    Physics();
    WriteFile("circle.xml", Description("Entity", {"<Density>2</Density>", "<NeverSleeps>0</NeverSleeps>",
                                                   "<Shape>Circle</Shape>", "<Radius>1.5</Radius>"}));
    std::unique_ptr<Entity> entity(teLoadEntityFile("circle.xml"));
    ASSERT_NE(entity, nullptr);
    teRigidBody* body = BodyOf(entity.get());
    ASSERT_NE(body, nullptr);
    ASSERT_EQ(body->shape->type, TE_SHAPE_CIRCLE);
    // A body of type TE_SHAPE_CIRCLE carries a teShapeSphere, so the type value and the class name
    // do not match word for word.
    auto* circle = static_cast<teShapeSphere*>(body->shape);
    EXPECT_FLOAT_EQ(circle->radius, 1.5f);
    EXPECT_FLOAT_EQ(circle->baseRadius, 1.5f);
    EXPECT_FLOAT_EQ(body->GetAngle(), 0.f);
    EXPECT_FLOAT_EQ(body->restitution, 0.5f);
    EXPECT_FLOAT_EQ(body->friction, 0.5f);
    EXPECT_EQ(body->CollisionID, -1);
    EXPECT_EQ(body->CollisionFlags, 0u);
    EXPECT_FALSE(body->NeverSleeps);
    EXPECT_TRUE(teConsoleTakeCaptured().empty());
}

// The Mesh group stands between Entity and Physics, so a loader that gave up on a bad mesh would
// never reach the body. The three cases are a mesh file named but not made by this test, a group
// without a Filename, and no group.
TEST_F(EntityFileTest, AMeshGroupWhateverItHoldsNeverCostsTheBody)
{
    tePhysicsWorld* physics = Physics();
    const std::string physicsGroup = "\t<Physics>\n\t\t<Density>1</Density>\n\t\t<Shape>Circle</Shape>\n"
                                     "\t\t<Radius>1</Radius>\n\t</Physics>\n</VivoVuruzoSave>\n";
    const std::string head = "<VivoVuruzoSave>\n\t<Entity>\n\t\t<Type>Entity</Type>\n"
                             "\t\t<ScaleVec>(1, 1, 1)</ScaleVec>\n\t\t<RotationVec>(0, 0, 0)</RotationVec>\n"
                             "\t</Entity>\n";
    for (const char* mesh : {"\t<Mesh>\n\t\t<Directory>Resources\\Meshes\\Debug</Directory>\n"
                             "\t\t<Filename>no_mesh.x</Filename>\n\t</Mesh>\n",
                             "\t<Mesh>\n\t\t<Directory>Resources</Directory>\n\t</Mesh>\n", ""})
    {
        SCOPED_TRACE(mesh);
        WriteFile("meshed.xml", head + mesh + physicsGroup);
        std::unique_ptr<Entity> entity(teLoadEntityFile("meshed.xml"));
        ASSERT_NE(entity, nullptr);
        EXPECT_NE(BodyOf(entity.get()), nullptr);
        // The count is 1 in every round because the entity of the round before took its body out
        // when it was destroyed.
        EXPECT_EQ(physics->GetBodyCount(), 1u);
        // The mesh itself may report what it could not load; the file is never called corrupt.
        for (const std::wstring& line : teConsoleTakeCaptured())
            EXPECT_EQ(line.find(L"is corrupted or invalid"), std::wstring::npos) << "a mesh problem is no file problem";
    }
}

// Each case lacks or spoils one thing the body needs. The Entity group is applied before the
// Physics group is read, so the entity comes back with its scale but without a physics component,
// and the console gets just the one warning.
TEST_F(EntityFileTest, PhysicsValuesTheBodyCannotBeBuiltWithoutLeaveTheEntityBodiless)
{
    tePhysicsWorld* physics = Physics();
    struct Case
    {
        const char* name;
        std::vector<std::string> physics;
    };
    const std::string density = "<Density>1</Density>";
    // Shape names are compared exactly, so a different case or a trailing blank makes them
    // unknown. A polygon needs at least 3 sides, and 17 are too many.
    const Case cases[] = {
        {"no density", {"<Shape>Circle</Shape>", "<Radius>1</Radius>"}},
        {"no shape", {density, "<Radius>1</Radius>"}},
        {"circle without radius", {density, "<Shape>Circle</Shape>"}},
        {"polygon without radius", {density, "<Shape>Polygon</Shape>", "<Sides>4</Sides>"}},
        {"polygon without sides", {density, "<Shape>Polygon</Shape>", "<Radius>1</Radius>"}},
        {"shape in lower case", {density, "<Shape>polygon</Shape>", "<Radius>1</Radius>", "<Sides>4</Sides>"}},
        {"shape with a blank", {density, "<Shape>Circle </Shape>", "<Radius>1</Radius>"}},
        {"17 sides", {density, "<Shape>Polygon</Shape>", "<Radius>1</Radius>", "<Sides>17</Sides>"}},
        {"2 sides", {density, "<Shape>Polygon</Shape>", "<Radius>1</Radius>", "<Sides>2</Sides>"}},
        {"0 sides", {density, "<Shape>Polygon</Shape>", "<Radius>1</Radius>", "<Sides>0</Sides>"}},
        {"negative sides", {density, "<Shape>Polygon</Shape>", "<Radius>1</Radius>", "<Sides>-3</Sides>"}},
        {"sides not a number", {density, "<Shape>Polygon</Shape>", "<Radius>1</Radius>", "<Sides>many</Sides>"}},
        {"no physics group", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string text = Description("Entity", c.physics);
        // An empty list stands for a file with no Physics group, which Description cannot produce,
        // so the text is spelled out here.
        if (c.physics.empty())
            text = "<VivoVuruzoSave>\n\t<Entity>\n\t\t<Type>Entity</Type>\n\t\t<ScaleVec>(2, 3, 4)</ScaleVec>\n"
                   "\t\t<RotationVec>(0, 0, 1.5)</RotationVec>\n\t</Entity>\n</VivoVuruzoSave>\n";
        WriteFile("bodiless.xml", text);
        std::unique_ptr<Entity> entity(teLoadEntityFile("bodiless.xml"));
        ASSERT_NE(entity, nullptr) << "the entity made so far comes back";
        EXPECT_EQ(*entity->GetScale(), D3DXVECTOR3(2.f, 3.f, 4.f));
        EXPECT_EQ(entity->GetComponentCount(), 0);
        EXPECT_EQ(physics->GetBodyCount(), 0u);
        EXPECT_EQ(teConsoleTakeCaptured(), std::vector<std::wstring>{Corrupt("bodiless.xml")});
    }
}

// A number that is not finite or beyond any body makes the body's state NaN a few steps later (a
// Density of inf once did after 120): such a description gets no body, with a line naming the
// file and field, as its other refused values do.
TEST_F(EntityFileTest, UnboundedNumbersGiveNoBody)
{
    // Each case puts one bad number into an otherwise complete description, and field names the
    // value the warning has to mention.
    tePhysicsWorld* physics = Physics();
    struct Case
    {
        const char* field;
        std::vector<std::string> physics;
        std::string entityGroup;
    };
    const std::string circle = "<Shape>Circle</Shape>";
    const std::string radius = "<Radius>1</Radius>";
    const std::string density = "<Density>1</Density>";
    const std::string entity = "\t\t<ScaleVec>(1, 1, 1)</ScaleVec>\n\t\t<RotationVec>(0, 0, 0)</RotationVec>\n";
    // Being finite is not enough: 1e30 fits a float and is still refused as a Density, and so is a
    // Radius of 0. The last two cases put the bad number into the entity's own vectors, which must
    // keep the body from being made as well.
    const Case cases[] = {
        {"Density", {"<Density>inf</Density>", circle, radius}, entity},
        {"Density", {"<Density>nan</Density>", circle, radius}, entity},
        {"Density", {"<Density>1e30</Density>", circle, radius}, entity},
        {"Radius", {density, circle, "<Radius>-1e30</Radius>"}, entity},
        {"Radius", {density, circle, "<Radius>0</Radius>"}, entity},
        {"Radius", {density, circle, "<Radius>nan</Radius>"}, entity},
        {"Radius", {density, "<Shape>Polygon</Shape>", "<Radius>inf</Radius>", "<Sides>4</Sides>"}, entity},
        {"Restitution", {density, "<Restitution>nan</Restitution>", circle, radius}, entity},
        {"Friction", {density, "<Friction>-inf</Friction>", circle, radius}, entity},
        {"Rotation", {"<Rotation>nan</Rotation>", density, circle, radius}, entity},
        {"ScaleVec", {density, circle, radius},
         "\t\t<ScaleVec>(inf, 1, 1)</ScaleVec>\n\t\t<RotationVec>(0, 0, 0)</RotationVec>\n"},
        {"RotationVec", {density, circle, radius},
         "\t\t<ScaleVec>(1, 1, 1)</ScaleVec>\n\t\t<RotationVec>(0, nan, 0)</RotationVec>\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.field + std::string(": ") + c.physics[0] + c.entityGroup);
        WriteFile("unbounded.xml", Description("Entity", c.physics, c.entityGroup));
        teConsoleTakeCaptured();
        std::unique_ptr<Entity> entity(teLoadEntityFile("unbounded.xml"));
        EXPECT_EQ(physics->GetBodyCount(), 0u);
        // Whether an entity comes back is left open here; what counts is that it has no body.
        if (entity)
        {
            EXPECT_EQ(BodyOf(entity.get()), nullptr);
        }
        const std::vector<std::wstring> lines = teConsoleTakeCaptured();
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines[0].find(L"unbounded.xml"), std::wstring::npos) << lines[0];
        // The " is " after the name keeps similar fields apart: a line about RotationVec does not
        // contain "Rotation is ".
        EXPECT_NE(lines[0].find(std::wstring(c.field, c.field + std::strlen(c.field)) + L" is "), std::wstring::npos)
            << lines[0];
        // The detailed line comes first and the general warning last; lines in between are not
        // checked.
        EXPECT_EQ(lines.back(), Corrupt("unbounded.xml"));
    }
    // The reproducer: no body, so nothing goes NaN however long the world steps.
    WriteFile("reproducer.xml", teCorpusFile("entity_file", "entity_file-inf-density-nan-position.xml"));
    std::unique_ptr<Entity> reproducer(teLoadEntityFile("reproducer.xml"));
    EXPECT_EQ(physics->GetBodyCount(), 0u);
}

// An entity file is named by levels, maps and scripts: one outside the game folder is not opened.
TEST_F(EntityFileTest, FilesOutsideTheGameFolderAreNotOpened)
{
    // The paths leave the folder in three ways: by a leading "..", by an absolute path, and by
    // climbing out after entering a subfolder, where "a/../../x.xml" amounts to "../x.xml".
    for (const char* path : {"../outside.xml", "/etc/passwd", "a/../../x.xml"})
    {
        teConsoleTakeCaptured();
        EXPECT_EQ(teLoadEntityFile(path), nullptr) << path;
        const std::vector<std::wstring> lines = teConsoleTakeCaptured();
        // A refused path prints only this line, without the corruption warning that a file merely
        // missing gets.
        ASSERT_EQ(lines.size(), 1u) << path;
        EXPECT_NE(lines[0].find(L"Path is outside the game folder"), std::wstring::npos) << path;
    }
}

// A finite negative density is not among the refused values: it brings up a message box, and the
// body is then built with -1 all the same.
TEST_F(EntityFileTest, NegativeDensityIsAssertedAndStoredAllTheSame)
{
    tePhysicsWorld* physics = Physics();
    WriteFile("negative.xml", Description("Entity", {"<Density>-1</Density>", "<Shape>Polygon</Shape>",
                                                     "<Radius>1</Radius>", "<Sides>3</Sides>"}));
    // The box count runs on across tests, so only its growth during this load is compared.
    const int boxes = WinMessageBoxCount();
    std::unique_ptr<Entity> entity(teLoadEntityFile("negative.xml"));
    ASSERT_NE(entity, nullptr);
    EXPECT_GT(WinMessageBoxCount(), boxes);
    EXPECT_NE(WinLastMessageBox().text.find(L"Attempting to set a negative density!"), std::wstring::npos);
    teRigidBody* body = BodyOf(entity.get());
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->density, -1.f);
    EXPECT_EQ(physics->GetBodyCount(), 1u);
}

// Without a known Type there is no entity to hand back, so the result is null. The physics world
// exists here, which rules it out as the cause. Type names must match exactly, as "Player " with
// its blank and "entity" in lower case show.
TEST_F(EntityFileTest, FilesThatNameNoEntityGiveNullAndTheWarning)
{
    Physics();
    WriteFile("unknown_type.xml", Description("Player ", {}));
    WriteFile("lower_type.xml", Description("entity", {}));
    WriteFile("no_type.xml", Description("", {}));
    // The length of 30 takes in the 29 characters written and the terminating zero of the literal,
    // so the file ends in a null byte.
    WriteFile("garbage.xml", std::string("\xEF\xBB\xBF<VivoVuruzoSave>\n\x01\x02<<<>>>\n", 30));
    WriteFile("empty.xml", "");
    // The last two names are not written by this test; files that cannot be opened give the same
    // result and warning as unreadable ones.
    for (const char* path : {"unknown_type.xml", "lower_type.xml", "no_type.xml", "garbage.xml",
                             "empty.xml", "missing_file.xml", "a.x"})
    {
        SCOPED_TRACE(path);
        EXPECT_EQ(teLoadEntityFile(path), nullptr);
        EXPECT_EQ(teConsoleTakeCaptured(), std::vector<std::wstring>{Corrupt(path)});
    }
}

// The Physics group is complete in all three cases, so only the entity's vectors can stop the
// load: no RotationVec, no ScaleVec, and a ScaleVec whose second number is the letter x. The Type
// was already read, which is why the entity still comes back.
TEST_F(EntityFileTest, AMissingEntityValueStopsTheLoadBeforeTheBody)
{
    tePhysicsWorld* physics = Physics();
    for (const char* group : {"\t\t<ScaleVec>(2, 3, 4)</ScaleVec>\n", "\t\t<RotationVec>(0, 0, 1)</RotationVec>\n",
                              "\t\t<ScaleVec>(2, x, 4)</ScaleVec>\n\t\t<RotationVec>(0, 0, 1)</RotationVec>\n"})
    {
        SCOPED_TRACE(group);
        WriteFile("no_vector.xml", Description("Entity", {"<Density>1</Density>", "<Shape>Circle</Shape>",
                                                          "<Radius>1</Radius>"},
                                               group));
        std::unique_ptr<Entity> entity(teLoadEntityFile("no_vector.xml"));
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->GetComponentCount(), 0);
        EXPECT_EQ(physics->GetBodyCount(), 0u);
        EXPECT_EQ(teConsoleTakeCaptured(), std::vector<std::wstring>{Corrupt("no_vector.xml")});
    }
}

// A valid description must still give its entity when there is nowhere to put a body, first with
// an active world that has no physics world, then with no active world at all.
TEST_F(EntityFileTest, WithoutAPhysicsWorldTheEntityComesBackWithoutABody)
{
    WriteFile("no_world.xml", Description("Entity", {"<Density>1</Density>", "<Shape>Circle</Shape>",
                                                     "<Radius>1</Radius>"}));
    std::unique_ptr<Entity> entity(teLoadEntityFile("no_world.xml"));
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->GetComponentCount(), 0);
    EXPECT_EQ(*entity->GetScale(), D3DXVECTOR3(2.f, 3.f, 4.f));
    EXPECT_EQ(m_world->GetPhysicsWorld(), nullptr) << "the loader does not create one";
    const auto lines = teConsoleTakeCaptured();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(L"no_world.xml"), std::wstring::npos);

    teWorld::SetActive(nullptr);
    // The new entity is loaded before reset destroys the old one, so both are alive for a moment
    // and the old one dies with no world active.
    entity.reset(teLoadEntityFile("no_world.xml"));
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->GetComponentCount(), 0);
    // The world is made active again before the entity goes out of scope at the end of the test.
    teWorld::SetActive(m_world.get());
}

} // namespace
