// The path markers (a segment's placement, the previous point, clearing by id also after the
// markers' world is gone) and the palette props (outline order and scale, a prop without outline,
// a negative density, the shatter pane's pieces, a piece list that claims more than it holds).
#include <gtest/gtest.h>

#include <cmath>

#include "Editor/LevelRecord.h"
#include "Editor/PaletteObjects.h"
#include "Editor/Palettes.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Physics/Shapes.h"
#include "Tests/Editor/EditorWorld.h"
#include "Vexil/Entities/Breakable.h"
#include "Vexil/Entities/ObjectKit.h"

namespace
{
// Checks editor objects by building them in the test world and reading back the entities. The path
// tests compute a segment's placement from its two ends, then follow the markers' ids through
// clearing, a replaced world and a moved record. The prop tests write outline files, add a palette
// entry naming them, and pass a level record to a create function; the returned id leads to the
// entity and its body. That order matters, because the record refers to an entry that must already
// be in the palette.
class PathsTest : public EditorWorld
{
};
// Each test fills the palette it needs and then places a record that points to its first entry.
class PropsTest : public EditorWorld
{
protected:
    // The callers pass 0 as type, the first entry of the palette they filled. The scale and
    // rotation keep the record's defaults unless a test sets them.
    teLevelRecord Record(int kind, int type)
    {
        teLevelRecord r;
        r.TypeToPlace = kind;
        r.Type = type;
        r.Pos = D3DXVECTOR3(4.f, 6.f, 1.f);
        return r;
    }
    // Friction and restitution differ, so a mix-up of the two would show in the friction check.
    // The entry's own scale is left at its default.
    void AddPalette(std::vector<tePaletteEntry>& palette, const std::string& name, float density)
    {
        tePaletteEntry entry;
        entry.Name = name;
        entry.Density = density;
        entry.Friction = 0.25f;
        entry.Restitution = 0.75f;
        palette.push_back(entry);
    }
};
} // namespace

TEST_F(PathsTest, ASegmentRunsFromItsLeftEndTurnedTowardTheOther)
{
    // The right end is given first. The segment still starts at x 0 with length 2 and angle 0,
    // rather than starting at x 2 and being turned by half a circle.
    teLine back(D3DXVECTOR3(2.f, 0.f, 0.f), D3DXVECTOR3(0.f, 0.f, 0.f));
    EXPECT_EQ(back.GetFirst(), D3DXVECTOR3(0.f, 0.f, 0.f));
    EXPECT_EQ(*back.GetPosition(), D3DXVECTOR3(0.f, 0.f, 0.f));
    EXPECT_EQ(*back.GetScale(), D3DXVECTOR3(2.f, 0.3f, 0.3f));
    EXPECT_FLOAT_EQ(back.GetRotation()->z, 0.f);
    // Ends of equal x: the second argument is the first end; the segment still covers both.
    teLine up(D3DXVECTOR3(0.f, 0.f, 0.f), D3DXVECTOR3(0.f, 2.f, 0.f));
    // The start is (0, 2), so a quarter turn clockwise runs the segment down to (0, 0).
    EXPECT_EQ(*up.GetPosition(), D3DXVECTOR3(0.f, 2.f, 0.f));
    EXPECT_FLOAT_EQ(up.GetRotation()->z, -3.14159265f / 2.f);
    teLine rising(D3DXVECTOR3(0.f, 0.f, 0.f), D3DXVECTOR3(1.f, 1.f, 0.f));
    // One across and one up gives a slope of 1, an angle of a quarter of pi.
    EXPECT_FLOAT_EQ(rising.GetRotation()->z, 3.14159265f / 4.f);
    teLine deep(D3DXVECTOR3(0.f, 0.f, 0.f), D3DXVECTOR3(3.f, 0.f, 4.f));
    // The length is taken in three dimensions: the root of 3 * 3 + 4 * 4 is 5.
    EXPECT_FLOAT_EQ(deep.GetScale()->x, 5.f) << "the depth lengthens the segment";
}

TEST_F(PathsTest, PreviousPointAndClearingByIdEvenAfterTheWorldIsGone)
{
    {
        teEditorDraw draw;
        draw.AddPoint(D3DXVECTOR3(1.f, 0.f, 0.f));
        draw.AddPoint(D3DXVECTOR3(2.f, 0.f, 0.f));
        draw.AddPoint(D3DXVECTOR3(3.f, 0.f, 0.f));
        // The previous point is the last but one, not the newest: after x 1, 2 and 3 it is 2.
        EXPECT_EQ(draw.PreviousPoint(), D3DXVECTOR3(2.f, 0.f, 0.f));
        draw.AddLine(draw.PreviousPoint(), D3DXVECTOR3(3.f, 0.f, 0.f));
        ASSERT_EQ(draw.GetPointIds().size(), 3u);
        for (int id : draw.GetPointIds())
        {
            Entity* marker = world->FindEntity(id);
            ASSERT_NE(marker, nullptr);
            EXPECT_TRUE(InCategory(marker, ET_FORDWARDPP));
        }
        // The id is taken before clearing, so the entity can still be looked up afterwards.
        const int lineId = draw.GetLineIds()[0];
        draw.Clear();
        // With no points left the answer is the zero vector, so a caller cannot tell it from a
        // real point at the origin.
        EXPECT_EQ(draw.PreviousPoint(), D3DXVECTOR3(0.f, 0.f, 0.f));
        EXPECT_TRUE(draw.GetPoints().empty());
        Settle();
        Settle();
        EXPECT_EQ(world->FindEntity(lineId), nullptr) << "clearing removes the markers";
    }
    // A record's markers outlive their level: the level's world deletes them, the record later
    // forgets them without touching freed entities.
    teLevelRecord record;
    // The record owns its markers object, while the entities it made belong to the world and are
    // known to it only by id.
    record.Markers.reset(new teEditorDraw);
    record.Markers->AddPoint(D3DXVECTOR3(1.f, 1.f, 0.f));
    record.Markers->AddPoint(D3DXVECTOR3(2.f, 1.f, 0.f));
    record.Markers->AddLine(D3DXVECTOR3(1.f, 1.f, 0.f), D3DXVECTOR3(2.f, 1.f, 0.f));
    // The world must go before the markers are reset. In the other order the ids would still lead
    // to live entities and the case would not be tested.
    ReplaceWorld();
    record.Markers.reset();
    // Moving a record hands its markers on; the moved-from record has none.
    teLevelRecord a;
    a.Markers.reset(new teEditorDraw);
    teLevelRecord b = std::move(a);
    EXPECT_FALSE(a.Markers);
    EXPECT_TRUE(b.Markers);
    EXPECT_FALSE(b.CopyValues().Markers) << "a copy of the values carries no markers";
}

TEST_F(PropsTest, OutlinesAreReadLastLineFirstAndScaledByTheRecord)
{
    // One point per line, with CR LF ends here and plain LF in other tests. The palette name has
    // no extension; the outline is found beside it as .csd.
    dir.Write("props/wedge.csd", "0 0 0\r\n1 0 0\r\n1 1 0\r\n");
    dir.Write("props/wedge.xml", "");
    AddPalette(StaticPalette(), "props/wedge", 0.f);
    teLevelRecord r = Record(TRK_STATIC_OBJECT, 0);
    // Differs from the entry's scale, so the scaled vertices show which of the two was used.
    r.Scale = D3DXVECTOR3(2.f, 2.f, 2.f);
    r.Rot = D3DXVECTOR3(0.f, 0.f, 0.5f);
    const int id = CreateStaticObjectFromRecord(r);
    ASSERT_GE(id, 0);
    teRigidBody* body = vxBodyOf(world->FindEntity(id));
    ASSERT_NE(body, nullptr);
    auto* polygon = dynamic_cast<teShapePolygon*>(body->shape);
    ASSERT_NE(polygon, nullptr);
    ASSERT_EQ(polygon->count, 3);
    // The last line, "1 1 0", becomes vertex 0 and the first line becomes vertex 2; the depth is
    // dropped. Reversing the order also reverses the polygon's winding.
    EXPECT_EQ(polygon->vertices[0], D3DXVECTOR2(1.f, 1.f));
    EXPECT_EQ(polygon->vertices[2], D3DXVECTOR2(0.f, 0.f));
    // The outline is kept unscaled beside the scaled copy: (1, 1) times 2 is (2, 2).
    EXPECT_EQ(polygon->scaledVertices[0], D3DXVECTOR2(2.f, 2.f)) << "the record's scale, not the entry's";
    EXPECT_FLOAT_EQ(body->GetAngle(), 0.5f);
    EXPECT_EQ(body->CollisionID, 31);
    EXPECT_EQ(body->friction, 0.25f);
    // The create function also writes the new id into the record, which ties the record to its
    // entity.
    EXPECT_EQ(r.EntityId, id);
}

TEST_F(PropsTest, WithoutOutlineAStaticPropHasNoBodyAndAPhysicsPropIsNotBuilt)
{
    AddPalette(StaticPalette(), "props/none", 0.f);
    AddPalette(PhysicsPalette(), "props/none", 1.f);
    teLevelRecord s = Record(TRK_STATIC_OBJECT, 0);
    const int id = CreateStaticObjectFromRecord(s);
    ASSERT_GE(id, 0);
    EXPECT_EQ(vxBodyOf(world->FindEntity(id)), nullptr);
    // Taken after the static prop is made, so an equal count later proves that the failed physics
    // prop left no entity behind.
    const size_t before = world->GetEntityCount();
    teLevelRecord p = Record(TRK_PHYSICS_OBJECT, 0);
    EXPECT_EQ(CreatePhysicsObjectFromRecord(p), -1);
    EXPECT_EQ(world->GetEntityCount(), before);
    // A failed build leaves this unset; a successful physics build sets it.
    EXPECT_FALSE(p.rePlace);
}

TEST_F(PropsTest, ANegativeDensityIsReportedAndTheBodyStaysFixed)
{
    dir.Write("props/box.csd", "-1 1 0\n1 1 0\n1 -1 0\n-1 -1 0\n");
    AddPalette(PhysicsPalette(), "props/box", -1.f);
    teLevelRecord r = Record(TRK_PHYSICS_OBJECT, 0);
    const int id = CreatePhysicsObjectFromRecord(r);
    ASSERT_GE(id, 0);
    teRigidBody* body = vxBodyOf(world->FindEntity(id));
    ASSERT_NE(body, nullptr);
    // The -1 is replaced by 0 and the prop is still built, so a caller gets a valid id and not -1.
    EXPECT_EQ(body->density, 0.f) << "never a negative mass";
    EXPECT_EQ(body->CollisionID, 31);
    EXPECT_NE(body->CollisionFlags & vxGroupBit(20), 0u) << "record props meet platforms";
    EXPECT_TRUE(r.rePlace);
    int x = 0;
    float fx = 1.f, fy = 2.f, fz = 0.f;
    const int old = CreatePhysicsObject(&fx, &fy, &fz, &x);
    ASSERT_GE(old, 0);
    // A prop made through CreatePhysicsObject gets another collision id and lacks group bit 20, so
    // the two ways of creating one are not interchangeable.
    EXPECT_EQ(vxBodyOf(world->FindEntity(old))->CollisionID, 24);
    EXPECT_EQ(vxBodyOf(world->FindEntity(old))->CollisionFlags & vxGroupBit(20), 0u);
}

TEST_F(PropsTest, TheShippedPaneShattersIntoItsFourPieces)
{
    // The test writes no palette or piece files of its own here; it depends on the shipped ones,
    // and on exactly one entry being in the palette.
    LoadShatterPalette();
    ASSERT_EQ(ShatterPalette().size(), 1u);
    teLevelRecord r = Record(TRK_SHATTER, 0);
    const int id = CreateShatterObjectFromRecord(r);
    ASSERT_GE(id, 0);
    auto* shatter = dynamic_cast<teShatter*>(world->FindEntity(id));
    ASSERT_NE(shatter, nullptr);
    EXPECT_EQ(shatter->GetPieces().size(), 4u);
}

TEST_F(PropsTest, APieceListIsReadToItsEndAndPiecesWithoutOutlineAreLeftOut)
{
    dir.Write("props/p.csd", "0 0 0\n1 0 0\n0 1 0\n");
    // The count claims 5, but after the blank line, which is skipped, there are two full pairs and
    // a lone props/c.xml. Reading stops at the end of the file and keeps the two pairs.
    dir.Write("props/list.txt", "5\r\n\r\nprops/a.xml\r\nprops/p.csd\r\nprops/b.xml\r\nprops/missing.csd\r\nprops/c.xml\r\n");
    std::vector<std::pair<std::string, std::string>> pieces;
    ASSERT_TRUE(teReadShatterList(L"props/list.txt", pieces));
    ASSERT_EQ(pieces.size(), 2u) << "the third piece has no outline line";
    EXPECT_EQ(pieces[0].first, "props/a.xml");
    // Reading the list does not check that the outline files exist; that shows only when the
    // pieces are built.
    EXPECT_EQ(pieces[1].second, "props/missing.csd");
    AddPalette(ShatterPalette(), "props/list.txt", 2.f);
    teLevelRecord r = Record(TRK_SHATTER, 0);
    auto* shatter = dynamic_cast<teShatter*>(world->FindEntity(CreateShatterObjectFromRecord(r)));
    ASSERT_NE(shatter, nullptr);
    // Of the two listed pieces only the one with props/p.csd has an outline file, so one is built
    // and the other left out.
    EXPECT_EQ(shatter->GetPieces().size(), 1u);
    dir.Write("props/huge.txt", "99999999\na\nb\n");
    EXPECT_TRUE(teReadShatterList(L"props/huge.txt", pieces));
    // The vector still held two pairs before this call, so the list is emptied even when the
    // claimed count yields nothing. The result is true because the file was there; only the
    // missing file below gives false.
    EXPECT_TRUE(pieces.empty());
    EXPECT_FALSE(teReadShatterList(L"props/nowhere.txt", pieces));
}
