// The level editor driven through the input seam in a headless level: a playing state whose
// input goes to the gameplay controller, a level camera looking at the ground plane, and the real
// frame shell. "0" switches editor mode; clicks choose a kind on the panel and place it; drags
// move and scale; the variant keys step the kind's variant; Ctrl+S saves and a quick load gives the
// same level back; a level change in editor mode leaves nothing dangling.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "Editor/EditorObject.h"
#include "Editor/EditorPanel.h"
#include "Editor/LevelEditor.h"
#include "Engine/Core/InputCodes.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Frame/GameState.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Gui/GuiButton.h"
#include "Engine/Gui/GuiLabel.h"
#include "Engine/Physics/PhysicsWorld.h"
#include "Editor/SubEditors.h"
#include "Engine/Gui/GuiSlider.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/ParticleEmitter.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ScreenViewport.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Physics/Shapes.h"
#include "Engine/Scene/ModelComponent.h"
#include "Engine/Scene/PhysicsComponent.h"
#include "Engine/Scene/UseLine.h"
#include "Platform/Input/InputTestSeam.h"
#include "Tests/Editor/EditorWorld.h"
#include "Tests/Support/BackBuffer.h"
#include "Vexil/Entities/Breakable.h"
#include "Vexil/Entities/SpawnTrigger.h"
#include "Vexil/GameplayController.h"

namespace
{
class LevelEditorMode : public EditorLevel
{
protected:
    void SetUp() override
    {
        EditorLevel::SetUp();
        if (IsSkipped())
            return;
        Pump();
    }
    /// The level changes: a fresh world, drawn from now on.
    void ChangeLevel()
    {
        ReplaceWorld();
        teGetRenderer()->SetWorld(world);
    }

    teBasicCamera* ViewportCamera() const { return teGetRenderer()->GetScreenViewport()->GetCamera(); }

    /// Editor mode on, and the directive trigger (the trigger button's kind 6) chosen and placed
    /// at the centre of the screen.
    void PlaceDirectiveTrigger()
    {
        Tap(TEK_0);
        ASSERT_TRUE(ClickButton(TRK_TRIGGER));
        for (int i = 0; i < 6; ++i)
            Tap(TEK_PERIOD);
        ASSERT_EQ(records().GetTemplate()->Type, 6);
        Click(640, 360);
        ASSERT_EQ(records().GetRecords().size(), 1u);
    }

    /// Editor mode on, and a record of the kind placed at the ground point under (x, y) (the
    /// screen's centre by default) with the template's values that `setup` sets; no template is
    /// left, so clicks place nothing. The level is drawn once so that the object's meshes stand
    /// where it does. The placed record's object.
    template <class Setup>
    Entity* Place(int kind, int type, Setup setup, int x = 640, int y = 360)
    {
        if (!editor().IsActive())
            Tap(TEK_0);
        teLevelRecord& made = records().MakeTemplate();
        made.TypeToPlace = kind;
        made.Type = type;
        setup(made);
        D3DXVECTOR3 at;
        if (!editor().GroundPoint(x, y, at))
            return nullptr;
        records().PlaceTemplate(at);
        records().DropTemplate();
        Pump();
        return records().GetRecords().empty() ? nullptr : world->FindEntity(records().GetRecords().back().EntityId);
    }
    Entity* Place(int kind, int type) { return Place(kind, type, [](teLevelRecord&) {}); }

    /// A left drag that starts on (x, y) with the keys held from before the press, then one frame
    /// per movement (dx, dy, wheel) with the button held, then the release.
    void Drag(std::initializer_list<int> keys, std::initializer_list<D3DXVECTOR3> moves, int x = 640, int y = 360)
    {
        MoveTo(x, y);
        for (int key : keys)
            InputTestSetKey(key, true);
        InputTestSetMouseButton(0, true);
        Pump();
        for (const D3DXVECTOR3& move : moves)
        {
            InputTestMoveMouse(static_cast<LONG>(move.x), static_cast<LONG>(move.y), static_cast<LONG>(move.z));
            Pump();
        }
        InputTestSetMouseButton(0, false);
        Pump();
        for (int key : keys)
            InputTestSetKey(key, false);
        Pump();
    }
    /// The record of the object.
    teLevelRecord* RecordOf(const Entity* object) { return records().FindByEntity(static_cast<int>(object->GetId())); }
    /// The debug volume bits of every mesh of the object's model.
    static std::vector<unsigned> BoundsOf(Entity* object)
    {
        std::vector<unsigned> bits;
        auto* model = dynamic_cast<teModelComponent*>(object->GetComponent(CT_MODEL));
        for (int i = 0; model && i < model->GetChildCount(); ++i)
            if (auto* mesh = dynamic_cast<teMesh*>(model->GetChild(static_cast<unsigned>(i))))
                bits.push_back(mesh->GetDebugBounds());
        return bits;
    }
};
} // namespace

TEST_F(LevelEditorMode, ZeroEntersWithTheEditorCameraAndLeavingGivesTheLevelBack)
{
    tePhysicsWorld* physics = world->GetPhysicsWorld();
    Tap(TEK_0);
    ASSERT_TRUE(editor().IsActive());
    EXPECT_TRUE(vxGameplayController::GetInstance().IsEditorActive());
    EXPECT_TRUE(physics->paused);
    teBasicCamera* editing = ViewportCamera();
    ASSERT_NE(editing, levelCamera);
    EXPECT_EQ(editing, editor().GetEditorCamera());
    // It starts where the level camera stood.
    EXPECT_FLOAT_EQ(editing->GetPosition()->z, 20.f);
    ASSERT_NE(editor().GetTypeLabel(), nullptr);
    EXPECT_EQ(editor().GetTypeLabel()->GetText(), L"Object Type: 0");
    ASSERT_NE(editor().GetPanel(), nullptr);
    EXPECT_EQ(editor().GetPanel()->GetButtons().size(), 17u);

    Tap(TEK_0);
    EXPECT_FALSE(editor().IsActive());
    EXPECT_FALSE(physics->paused);
    EXPECT_EQ(ViewportCamera(), levelCamera);
    EXPECT_EQ(records().GetTemplate(), nullptr);
    EXPECT_FALSE(editor().GetTypeLabel()->IsVisible());

    // The next entry starts where the level camera is now, not where editing stopped.
    levelCamera->SetPosition(5.f, 1.f, 30.f);
    editing->SetPositionX(40.f, false);
    Tap(TEK_0);
    ASSERT_EQ(ViewportCamera(), editor().GetEditorCamera());
    EXPECT_FLOAT_EQ(ViewportCamera()->GetPosition()->x, 5.f);
    EXPECT_FLOAT_EQ(ViewportCamera()->GetPosition()->z, 30.f);
    Tap(TEK_0);
    EXPECT_EQ(ViewportCamera(), levelCamera);
}

TEST_F(LevelEditorMode, AClickPlacesTheChosenKindAtTheGroundPointAndADragMovesIt)
{
    Tap(TEK_0);
    ASSERT_TRUE(ClickButton(TRK_PICKABLE));
    ASSERT_NE(records().GetTemplate(), nullptr);
    EXPECT_EQ(records().GetTemplate()->TypeToPlace, TRK_PICKABLE);
    EXPECT_TRUE(records().GetRecords().empty()) << "a click on a button places nothing";

    // The variant keys step the kind's variant and the label follows; comma wraps below 0.
    Tap(TEK_PERIOD);
    EXPECT_EQ(records().GetTemplate()->Type, 1);
    EXPECT_EQ(editor().GetTypeLabel()->GetText(), L"Object Type: 1");
    Tap(TEK_COMMA);
    Tap(TEK_COMMA);
    EXPECT_EQ(records().GetTemplate()->Type, 3);
    Tap(TEK_PERIOD);
    EXPECT_EQ(records().GetTemplate()->Type, 0);

    D3DXVECTOR3 centre, ground;
    ASSERT_TRUE(editor().GroundPoint(640, 360, centre));
    EXPECT_NEAR(centre.x, 0.f, 0.05f);
    EXPECT_NEAR(centre.y, 0.f, 0.05f);
    ASSERT_TRUE(editor().GroundPoint(800, 500, ground));
    EXPECT_GT(std::fabs(ground.x), 1.f);
    EXPECT_GT(std::fabs(ground.y), 1.f);
    Click(800, 500);
    ASSERT_EQ(records().GetRecords().size(), 1u);
    const teLevelRecord& placed = records().GetRecords()[0];
    EXPECT_NEAR(placed.Pos.x, ground.x, 1e-4f);
    EXPECT_NEAR(placed.Pos.y, ground.y, 1e-4f);
    EXPECT_EQ(placed.Pos.z, 0.f);
    Entity* object = world->FindEntity(placed.EntityId);
    ASSERT_NE(object, nullptr);

    // A press on the object picks it (and places nothing); dragging carries it along.
    MoveTo(800, 500);
    InputTestSetMouseButton(0, true);
    Pump();
    EXPECT_EQ(records().GetSelection(), placed.EntityId);
    MoveTo(600, 300);
    MoveTo(500, 200);
    InputTestSetMouseButton(0, false);
    Pump();
    EXPECT_EQ(records().GetRecords().size(), 1u);
    D3DXVECTOR3 target;
    ASSERT_TRUE(editor().GroundPoint(500, 200, target));
    EXPECT_NEAR(records().GetRecords()[0].Pos.x, target.x, 1e-3f);
    EXPECT_NEAR(records().GetRecords()[0].Pos.y, target.y, 1e-3f);
    EXPECT_NEAR(object->GetPosition()->x, target.x, 1e-3f);

    // With left Shift held the drag scales it, and the record keeps the scale.
    const float before = object->GetScale()->x;
    MoveTo(500, 200);
    InputTestSetKey(TEK_LSHIFT, true);
    InputTestSetMouseButton(0, true);
    Pump();
    InputTestMoveMouse(50, 0, 0);
    Pump();
    InputTestSetMouseButton(0, false);
    InputTestSetKey(TEK_LSHIFT, false);
    Pump();
    EXPECT_GT(object->GetScale()->x, before);
    EXPECT_FLOAT_EQ(records().GetRecords()[0].Scale.x, object->GetScale()->x);

    // A right click deletes it.
    Click(500, 200, 1);
    EXPECT_TRUE(records().GetRecords().empty());
}

TEST_F(LevelEditorMode, OverALevelsGroundAClickInTheOpenPlacesAndAClickOnTheGroundMovesNothing)
{
    // A ground slab as the first level lays them: a wide static block standing in the play plane
    // and reaching far behind it, its top 4 below the camera's eye.
    Tap(TEK_0);
    teLevelRecord& slab = records().MakeTemplate();
    slab.TypeToPlace = TRK_STATIC_OBJECT;
    slab.Type = 1;
    slab.Scale = D3DXVECTOR3(250.f, 2.f, 35.f);
    records().PlaceTemplate(D3DXVECTOR3(0.f, -6.f, -25.f));
    records().MakeTemplate();
    Pump();
    ASSERT_EQ(records().GetRecords().size(), 1u);
    const int ground = records().GetRecords()[0].EntityId;
    Entity* slabObject = world->FindEntity(ground);
    ASSERT_NE(slabObject, nullptr);

    // Rows of the screen's middle column: one whose ground point is in the open over the slab
    // (its ray meets the slab's top further back), one whose ground point is inside the slab.
    int openRow = -1, groundRow = -1;
    D3DXVECTOR3 open, inside;
    for (int y = 361; y < 720; ++y)
    {
        D3DXVECTOR3 point;
        ASSERT_TRUE(editor().GroundPoint(640, y, point));
        if (openRow < 0 && point.y < -2.5f)
            openRow = y, open = point;
        if (groundRow < 0 && point.y < -5.f)
            groundRow = y, inside = point;
    }
    ASSERT_GT(openRow, 0);
    ASSERT_GT(groundRow, 0);
    ASSERT_EQ(teWorld::GetActive()->PickEntity(640, openRow), ground) << "the ray meets the slab's box";

    ASSERT_TRUE(ClickButton(TRK_PLATFORM));
    ASSERT_EQ(records().GetTemplate()->TypeToPlace, TRK_PLATFORM);

    // The click in the open places the platform at its ground point and leaves the ground alone.
    Click(640, openRow);
    ASSERT_EQ(records().GetRecords().size(), 2u);
    const teLevelRecord& platform = records().GetRecords()[1];
    EXPECT_EQ(platform.TypeToPlace, TRK_PLATFORM);
    EXPECT_NEAR(platform.Pos.x, open.x, 1e-3f);
    EXPECT_NEAR(platform.Pos.y, open.y, 1e-3f);
    EXPECT_FLOAT_EQ(records().GetRecords()[0].Pos.y, -6.f);
    EXPECT_FLOAT_EQ(slabObject->GetPosition()->y, -6.f);

    // A click on the ground itself selects it and, without a move, leaves it where it is.
    Click(640, groundRow);
    EXPECT_EQ(records().GetSelection(), ground);
    EXPECT_EQ(records().GetRecords().size(), 2u) << "a click on an object places nothing";
    EXPECT_FLOAT_EQ(records().GetRecords()[0].Pos.x, 0.f);
    EXPECT_FLOAT_EQ(records().GetRecords()[0].Pos.y, -6.f);
    EXPECT_FLOAT_EQ(slabObject->GetPosition()->y, -6.f);

    // A drag from the ground carries it by the cursor's move, keeping where it was grabbed.
    MoveTo(640, groundRow);
    InputTestSetMouseButton(0, true);
    Pump();
    MoveTo(740, groundRow);
    InputTestSetMouseButton(0, false);
    Pump();
    D3DXVECTOR3 moved;
    ASSERT_TRUE(editor().GroundPoint(740, groundRow, moved));
    EXPECT_NEAR(records().GetRecords()[0].Pos.x, moved.x - inside.x, 1e-3f);
    EXPECT_NEAR(records().GetRecords()[0].Pos.y, -6.f, 1e-3f);
    EXPECT_NEAR(slabObject->GetPosition()->x, moved.x - inside.x, 1e-3f);

    // A right click in the open over the ground, beside the platform, deletes nothing.
    ASSERT_EQ(teWorld::GetActive()->PickEntity(900, openRow), ground);
    Click(900, openRow, 1);
    EXPECT_EQ(records().GetRecords().size(), 2u);
    EXPECT_NE(world->FindEntity(ground), nullptr);
}

TEST_F(LevelEditorMode, CtrlSSavesAndAQuickLoadGivesTheSameLevel)
{
    Tap(TEK_0);
    // Without a path yet, Ctrl+S says it cannot save.
    InputTestSetKey(TEK_LCONTROL, true);
    const auto refused = Console([&] { Tap(TEK_S); });
    InputTestSetKey(TEK_LCONTROL, false);
    Pump();
    bool said = false;
    for (const std::wstring& line : refused)
        said = said || line.find(L"Can't quick save now!!!") != std::wstring::npos;
    EXPECT_TRUE(said);
    // The console came up with the message; the next click only puts it away.
    Click(640, 360);
    EXPECT_TRUE(records().GetRecords().empty());

    ASSERT_TRUE(editor().QuickSave(L"mine.txt")); // the current path
    ASSERT_TRUE(ClickButton(TRK_MARBLE));
    Tap(TEK_PERIOD);
    Click(700, 300);
    Click(400, 500);
    ASSERT_EQ(records().GetRecords().size(), 2u);
    std::vector<D3DXVECTOR3> where;
    for (const teLevelRecord& record : records().GetRecords())
        where.push_back(record.Pos);

    InputTestSetKey(TEK_LCONTROL, true);
    Tap(TEK_S);
    InputTestSetKey(TEK_LCONTROL, false);
    Pump();

    records().ClearAll();
    Settle();
    ASSERT_TRUE(editor().QuickLoad(L"mine.txt", false));
    ASSERT_EQ(records().GetRecords().size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        const teLevelRecord& record = records().GetRecords()[i];
        EXPECT_EQ(record.TypeToPlace, TRK_MARBLE);
        EXPECT_EQ(record.Type, 1);
        EXPECT_NEAR(record.Pos.x, where[i].x, 1e-5f);
        EXPECT_NEAR(record.Pos.y, where[i].y, 1e-5f);
        EXPECT_NE(world->FindEntity(record.EntityId), nullptr);
    }
}

// The level's world (and with it the editor camera and the level camera) goes while editor mode is
// on; the panel lives in the editor's own container, so nothing dangles (AddressSanitizer).
// A shatterable prop is its pieces: moving it carries every piece's body along, and scaling it
// scales every piece and its outline (the record keeps the pieces' scale).
TEST_F(LevelEditorMode, MovingAndScalingAShatterablePropTakesItsPiecesAlong)
{
    Tap(TEK_0);
    ASSERT_TRUE(editor().IsActive());
    teLevelRecord& made = records().MakeTemplate();
    made.TypeToPlace = TRK_SHATTER;
    made.Type = 0;
    records().PlaceTemplate(D3DXVECTOR3(0.f, 0.f, 0.f));
    ASSERT_EQ(records().GetRecords().size(), 1u);
    auto* shatter = dynamic_cast<teShatter*>(world->FindEntity(records().GetRecords()[0].EntityId));
    ASSERT_NE(shatter, nullptr);
    ASSERT_FALSE(shatter->GetPieces().empty());
    auto body = [&](int id) -> teRigidBody* {
        Entity* piece = world->FindEntity(id);
        auto* physics = piece ? dynamic_cast<tePhysicsComponent*>(piece->GetComponent(2)) : nullptr;
        return physics ? physics->GetBody() : nullptr;
    };
    for (int id : shatter->GetPieces())
        ASSERT_NE(body(id), nullptr);
    ASSERT_TRUE(editor().SelectByEntity(static_cast<int>(shatter->GetId())));

    D3DXVECTOR3 target;
    ASSERT_TRUE(editor().GroundPoint(900, 200, target));
    editor().MoveSelected(900, 200);
    EXPECT_NEAR(shatter->GetPosition()->x, target.x, 1e-4f);
    for (int id : shatter->GetPieces())
    {
        teRigidBody* piece = body(id);
        EXPECT_NEAR(piece->GetPosition().x, target.x, 1e-4f);
        EXPECT_NEAR(piece->GetPosition().y, target.y, 1e-4f);
        EXPECT_NEAR(piece->position.x, target.x, 1e-4f);
        EXPECT_NEAR(world->FindEntity(id)->GetPosition()->y, target.y, 1e-4f);
    }

    const D3DXVECTOR3 before = *world->FindEntity(shatter->GetPieces()[0])->GetScale();
    const auto* outline = dynamic_cast<teShapePolygon*>(body(shatter->GetPieces()[0])->shape);
    ASSERT_NE(outline, nullptr);
    const float widthBefore = std::fabs(outline->scaledVertices[0].x);
    editor().ScaleSelected(250.f, 0.f, 0.f);
    for (int id : shatter->GetPieces())
    {
        EXPECT_NEAR(world->FindEntity(id)->GetScale()->x, before.x + 0.5f, 1e-4f);
        EXPECT_NEAR(world->FindEntity(id)->GetScale()->y, before.y, 1e-4f);
    }
    EXPECT_NEAR(records().GetRecords()[0].Scale.x, before.x + 0.5f, 1e-4f);
    if (outline->vertices[0].x != 0.f)
    {
        EXPECT_NEAR(std::fabs(outline->scaledVertices[0].x), widthBefore * (before.x + 0.5f) / before.x, 1e-3f);
    }
}

// A click selects what the world's picking hits: any point of the object's mesh box, however
// far from its origin, and nothing beside it. The selected object's meshes show their box and
// sphere until the selection moves on or editor mode ends.
TEST_F(LevelEditorMode, AClickSelectsByTheMeshBoxAndTheSelectionShowsItsVolumes)
{
    Entity* first = Place(TRK_PHYSICS_OBJECT, 0);
    ASSERT_NE(first, nullptr);
    auto* model = dynamic_cast<teModelComponent*>(first->GetComponent(CT_MODEL));
    ASSERT_NE(model, nullptr);
    auto* mesh = dynamic_cast<teMesh*>(model->GetChild(0));
    ASSERT_NE(mesh, nullptr);
    D3DXVECTOR3 boxMin, boxMax;
    ASSERT_TRUE(mesh->GetWorldBox(&boxMin, &boxMax));
    // Ground units per pixel, to aim at a ground point.
    D3DXVECTOR3 origin, right, down;
    ASSERT_TRUE(editor().GroundPoint(640, 360, origin));
    ASSERT_TRUE(editor().GroundPoint(740, 360, right));
    ASSERT_TRUE(editor().GroundPoint(640, 460, down));
    const float perPixelX = (right.x - origin.x) / 100.f;
    const float perPixelY = (down.y - origin.y) / 100.f;
    const auto pixelOf = [&](float gx, float gy) {
        return std::make_pair(640 + static_cast<int>(std::lround((gx - origin.x) / perPixelX)),
                              360 + static_cast<int>(std::lround((gy - origin.y) / perPixelY)));
    };
    const D3DXVECTOR3 at = *first->GetPosition();
    const D3DXVECTOR3 corner(at.x + 0.9f * (boxMax.x - at.x), at.y + 0.9f * (boxMax.y - at.y), 0.f);
    const D3DXVECTOR3 scale = *first->GetScale();
    ASSERT_GT(std::hypot(corner.x - at.x, corner.y - at.y), std::fmax(1.f, std::fmax(std::fabs(scale.x), std::fabs(scale.y))))
        << "the corner lies beyond the object's scale from its origin";

    const auto clickGround = [&](float gx, float gy) {
        const auto pixel = pixelOf(gx, gy);
        Click(pixel.first, pixel.second);
    };
    clickGround(corner.x, corner.y);
    EXPECT_EQ(records().GetSelection(), static_cast<int>(first->GetId()));
    EXPECT_EQ(BoundsOf(first), std::vector<unsigned>(BoundsOf(first).size(), 3u));
    EXPECT_EQ(mesh->GetDebugBounds(), 3u) << "box and sphere";

    // Beside the box: nothing is picked, and the volumes go with the selection.
    clickGround(boxMax.x + 2.f, at.y);
    EXPECT_EQ(records().GetSelection(), -1);
    EXPECT_EQ(mesh->GetDebugBounds(), 0u);

    // Selecting another object moves the volumes to it; leaving editor mode clears them.
    Entity* second = Place(TRK_PHYSICS_OBJECT, 0, [](teLevelRecord&) {}, 1000, 360);
    ASSERT_NE(second, nullptr);
    clickGround(corner.x, corner.y);
    ASSERT_EQ(records().GetSelection(), static_cast<int>(first->GetId()));
    Click(1000, 360);
    EXPECT_EQ(records().GetSelection(), static_cast<int>(second->GetId()));
    EXPECT_EQ(mesh->GetDebugBounds(), 0u);
    EXPECT_EQ(BoundsOf(second).front(), 3u);
    Tap(TEK_0);
    EXPECT_EQ(records().GetSelection(), -1);
    EXPECT_EQ(BoundsOf(second).front(), 0u);
}

// With Space held a drag turns the object: one without a body about x and y with the mouse and
// about z with the wheel; one with a body only about z, by the wheel, its body's angle along.
TEST_F(LevelEditorMode, SpaceDragsRotateByKindOfObject)
{
    Entity* proxy = Place(TRK_LIGHT, 0, [](teLevelRecord& r) {
        r.ExtraOne.x = 10.f;
        r.Val = 1.f;
    });
    ASSERT_NE(proxy, nullptr);
    ASSERT_EQ(proxy->GetComponent(2), nullptr) << "a light has no body";
    Drag({TEK_SPACE}, {D3DXVECTOR3(100.f, 50.f, 120.f)});
    EXPECT_NEAR(proxy->GetRotation()->x, 0.002f * 50.f, 1e-5f);
    EXPECT_NEAR(proxy->GetRotation()->y, 0.002f * 100.f, 1e-5f);
    EXPECT_NEAR(proxy->GetRotation()->z, 0.001f * 120.f, 1e-5f);
    EXPECT_EQ(RecordOf(proxy)->Rot, *proxy->GetRotation());
    EXPECT_NEAR(proxy->GetPosition()->x, 0.f, 0.05f) << "turned, not moved";
    Tap(TEK_0);

    Entity* box = Place(TRK_PHYSICS_OBJECT, 0);
    ASSERT_NE(box, nullptr);
    auto* physics = dynamic_cast<tePhysicsComponent*>(box->GetComponent(2));
    ASSERT_NE(physics, nullptr);
    ASSERT_NE(physics->GetBody(), nullptr);
    Drag({TEK_SPACE}, {D3DXVECTOR3(100.f, 50.f, 0.f), D3DXVECTOR3(0.f, 0.f, 240.f)});
    EXPECT_EQ(box->GetRotation()->x, 0.f);
    EXPECT_EQ(box->GetRotation()->y, 0.f);
    EXPECT_NEAR(box->GetRotation()->z, 0.001f * 240.f, 1e-5f);
    EXPECT_FLOAT_EQ(physics->GetBody()->state[TE_STATE_ANGLE], box->GetRotation()->z);
    EXPECT_EQ(RecordOf(box)->Rot, *box->GetRotation());
}

// A plain drag with the wheel turned raises the object by the frame time times the wheel; R puts
// it back on the ground; the record follows.
TEST_F(LevelEditorMode, TheWheelRaisesADraggedObjectAndRPutsItDown)
{
    Entity* box = Place(TRK_PHYSICS_OBJECT, 0);
    ASSERT_NE(box, nullptr);
    MoveTo(640, 360);
    InputTestSetMouseButton(0, true);
    Pump();
    InputTestMoveMouse(0, 0, 120);
    Pump();
    const float t = core.GetFrameTime();
    ASSERT_GT(t, 0.f);
    EXPECT_NEAR(RecordOf(box)->Pos.z, t * 120.f, 1e-4f);
    EXPECT_NEAR(box->GetPosition()->z, t * 120.f, 1e-4f);
    InputTestMoveMouse(0, 0, 120);
    Pump();
    EXPECT_NEAR(RecordOf(box)->Pos.z, 2.f * t * 120.f, 1e-3f);
    InputTestSetKey(TEK_R, true);
    Pump();
    InputTestSetKey(TEK_R, false);
    EXPECT_EQ(RecordOf(box)->Pos.z, 0.f);
    EXPECT_EQ(box->GetPosition()->z, 0.f);
    InputTestSetMouseButton(0, false);
    Pump();
}

// L during a drag locks the object and ends the drag; a locked object is then neither dragged
// nor deleted; holding L from before the press unlocks it and the drag goes on.
TEST_F(LevelEditorMode, LockingKeepsAnObjectFromDragsAndDeletion)
{
    Entity* box = Place(TRK_PHYSICS_OBJECT, 0);
    ASSERT_NE(box, nullptr);
    const int id = static_cast<int>(box->GetId());
    MoveTo(640, 360);
    InputTestSetMouseButton(0, true);
    Pump();
    ASSERT_EQ(records().GetSelection(), id);
    InputTestSetKey(TEK_L, true);
    Pump();
    InputTestSetKey(TEK_L, false);
    EXPECT_TRUE(box->IsLocked());
    EXPECT_EQ(records().GetSelection(), -1) << "the drag ends";
    MoveTo(900, 200);
    InputTestSetMouseButton(0, false);
    Pump();
    EXPECT_NEAR(box->GetPosition()->x, 0.f, 0.05f);

    // Locked: a press finds it but lets it go at once; the drag leaves it in place.
    Drag({}, {D3DXVECTOR3(80.f, 0.f, 0.f)});
    MoveTo(900, 200);
    Pump();
    EXPECT_EQ(records().GetSelection(), -1);
    EXPECT_NEAR(box->GetPosition()->x, 0.f, 0.05f);
    EXPECT_NEAR(RecordOf(box)->Pos.x, 0.f, 0.05f);
    // A right click does not delete it.
    Click(640, 360, 1);
    Settle();
    EXPECT_EQ(records().GetRecords().size(), 1u);
    EXPECT_EQ(world->FindEntity(id), box);

    // L held from before the press unlocks it, and the drag carries it along.
    MoveTo(640, 360);
    InputTestSetKey(TEK_L, true);
    Pump();
    InputTestSetMouseButton(0, true);
    Pump();
    EXPECT_FALSE(box->IsLocked());
    MoveTo(900, 200);
    InputTestSetMouseButton(0, false);
    InputTestSetKey(TEK_L, false);
    Pump();
    D3DXVECTOR3 target;
    ASSERT_TRUE(editor().GroundPoint(900, 200, target));
    EXPECT_NEAR(box->GetPosition()->x, target.x, 1e-3f);

    // Two objects under the cursor: a click passes over the locked one, whichever it is.
    Entity* other = Place(TRK_PHYSICS_OBJECT, 0, [](teLevelRecord&) {}, 900, 200);
    ASSERT_NE(other, nullptr);
    for (Entity* locked : {other, box})
    {
        Entity* free = locked == box ? other : box;
        locked->SetLocked(true);
        free->SetLocked(false);
        MoveTo(900, 200);
        InputTestSetMouseButton(0, true);
        Pump();
        EXPECT_EQ(records().GetSelection(), static_cast<int>(free->GetId()));
        InputTestSetMouseButton(0, false);
        Pump();
    }
}

// Left Alt drags edit the kind's values: the seven value labels appear on the first Alt drag and
// go when the button is released; a light's negative colour channel becomes 0 instead of following
// the mouse, and then follows it; a spawn trigger's spawn mode stays within 0 to 3.
TEST_F(LevelEditorMode, AltDragsEditValuesWithinTheirLimits)
{
    Entity* proxy = Place(TRK_LIGHT, 0, [](teLevelRecord& r) {
        r.ExtraOne.x = 10.f;
        r.Val = 1.f;
        r.ExtraTwo = D3DXVECTOR3(-0.5f, 0.2f, 0.3f);
    });
    ASSERT_NE(proxy, nullptr);
    auto* wrapper = dynamic_cast<EditorObject<tePointLight>*>(proxy);
    ASSERT_NE(wrapper, nullptr);
    tePointLight* light = wrapper->GetObject();
    ASSERT_NE(light, nullptr);
    const size_t labels = editor().GetPanel()->GetValueLabelCount();

    // The mouse already moves in the frame of the press.
    MoveTo(640, 360);
    InputTestSetKey(TEK_LALT, true);
    InputTestSetMouseButton(0, true);
    InputTestMoveMouse(50, 100, 0);
    Pump();
    EXPECT_EQ(editor().GetPanel()->GetValueLabelCount(), labels + 7);
    teLevelRecord* record = RecordOf(proxy);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->ExtraTwo.x, 0.f) << "negative: set to 0, not -0.5 + 0.2";
    EXPECT_NEAR(record->ExtraTwo.y, 0.2f + 0.002f * 50.f, 1e-5f);
    EXPECT_NEAR(record->ExtraTwo.z, 0.3f, 1e-5f);
    EXPECT_EQ(light->GetColor(), record->ExtraTwo);
    InputTestMoveMouse(0, 100, 0);
    Pump();
    EXPECT_NEAR(record->ExtraTwo.x, 0.2f, 1e-5f) << "from 0 it follows the mouse";
    EXPECT_EQ(editor().GetPanel()->GetValueLabelCount(), labels + 7) << "shown once per drag";
    InputTestSetMouseButton(0, false);
    Pump();
    InputTestSetKey(TEK_LALT, false);
    EXPECT_EQ(editor().GetPanel()->GetValueLabelCount(), labels);
    Tap(TEK_0);

    Entity* object = Place(TRK_ENEMY, 1, [](teLevelRecord& r) {
        r.ExtraOne = D3DXVECTOR3(60.f, 0.f, 1.f); // the spawner off to the side
        r.Val = 3.f;
        r.Scale = D3DXVECTOR3(4.f, 4.f, 4.f);
    });
    auto* trigger = dynamic_cast<teTrigger*>(object);
    ASSERT_NE(trigger, nullptr);
    ASSERT_EQ(trigger->GetSpawnMode(), 1);
    struct Step
    {
        float wheel;
        int mode;
    };
    for (const Step& step : {Step{120.f, 2}, Step{1000.f, 3}, Step{1000.f, 3}, Step{-1000.f, 0}, Step{-120.f, 0}})
    {
        SCOPED_TRACE(step.wheel);
        Drag({TEK_LALT, TEK_SPACE}, {D3DXVECTOR3(0.f, 0.f, step.wheel)});
        EXPECT_EQ(trigger->GetSpawnMode(), step.mode);
        EXPECT_EQ(RecordOf(trigger)->ExtraOne.z, static_cast<float>(step.mode));
    }
}

TEST_F(LevelEditorMode, ChangingLevelInEditorModeLeavesNothingDangling)
{
    Tap(TEK_0);
    ASSERT_TRUE(editor().IsActive());
    ChangeLevel();
    core.PopGuiContainer();
    core.PushGuiContainer();
    MakeLevelCamera();
    Pump();
    EXPECT_EQ(editor().GetEditorCamera(), nullptr);
    // The editor still works on the new level: camera keys, clicks on the panel, placement.
    InputTestMoveMouse(0, 0, 120);
    Pump();
    ASSERT_TRUE(ClickButton(TRK_PICKABLE));
    Click(640, 360);
    EXPECT_EQ(records().GetRecords().size(), 1u);
    Tap(TEK_0);
    EXPECT_FALSE(editor().IsActive());
    EXPECT_EQ(ViewportCamera(), levelCamera) << "the new level's camera is left alone";
    // And entering again makes a fresh editor camera in the new world.
    Tap(TEK_0);
    EXPECT_NE(editor().GetEditorCamera(), nullptr);
    EXPECT_EQ(ViewportCamera(), editor().GetEditorCamera());
}

// ---- Button files --------------------------------------------------------------------------------

namespace
{
std::map<std::string, int> Kinds()
{
    teLevelEditor::Get().FillDictionaries();
    return teLevelEditor::Get().GetKinds();
}

std::string Button(const char* stem, const char* type, const char* group, bool down = true)
{
    std::string text = std::string("Up     = {Resources\\Gui\\editor\\") + stem + "_up.png}\n";
    if (down)
        text += std::string("Down   = {Resources\\Gui\\editor\\") + stem + "_down.png}\n";
    text += std::string("Over   = {Resources\\Gui\\editor\\") + stem + "_over.png}\n";
    text += std::string("Type   = {") + type + "}\nBUTTON = {" + group + "}\n";
    return text;
}
} // namespace

TEST_F(LevelEditorMode, ButtonFilesPlaceTheirButtonsAndSkipWhatTheyDoNotKnow)
{
    struct Case
    {
        const char* name;
        std::string text;
        size_t buttons;
        teButtonFileResult result;
        bool warns;
    };
    const std::string six = Button("a", "PICKABLE", "OBJECT") + Button("b", "LIGHT", "OBJECT") +
                            Button("c", "MARBLE", "OBJECT") + Button("d", "TRIGGER", "OBJECT") +
                            Button("e", "EFFECT", "OBJECT") + Button("f", "ENEMY", "OBJECT");
    const Case cases[] = {
        {"two buttons", "*EDBUTTONS*\n" + Button("a", "LIGHT", "OBJECT") + Button("b", "ADD_OBJECT", "ADD_OBJECT"), 2,
         teButtonFileResult::Read, false},
        {"two lines over", "*EDBUTTONS*\n" + Button("a", "LIGHT", "OBJECT") + Button("b", "MARBLE", "OBJECT") +
                               "Up     = {x.png}\nType   = {LIGHT}\n",
         2, teButtonFileResult::Read, false},
        {"six in the grid", "*EDBUTTONS*\n" + six, 6, teButtonFileResult::Read, false},
        {"unknown name", "*EDBUTTONS*\n" + Button("a", "LIGHT", "OBJECT") + Button("b", "DRAGON", "OBJECT"), 2,
         teButtonFileResult::Read, true},
        {"unknown key", "*EDBUTTONS*\nColour = {red}\n" + Button("a", "LIGHT", "OBJECT", false), 1,
         teButtonFileResult::Read, true},
        {"wrong header", "*EDOBJECTS*\n" + Button("a", "LIGHT", "OBJECT"), 0, teButtonFileResult::WrongHeader, true},
    };
    const std::map<std::string, int> kinds = Kinds();
    for (const Case& c : cases)
    {
        dir.Write("buttons.tup", c.text);
        teEditorPanel panel;
        teButtonFileResult result{};
        const auto printed = Console([&] {
            result = teReadButtonFile(L"buttons.tup", panel, teButtonKeys(), kinds, teButtonPlacement::ByGroup, 1280);
        });
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(panel.GetButtons().size(), c.buttons) << c.name;
        EXPECT_EQ(!printed.empty(), c.warns) << c.name;
    }

    // The unknown name's button keeps the previous role; the grid holds five a row at 1280.
    {
        dir.Write("buttons.tup", "*EDBUTTONS*\n" + Button("a", "LIGHT", "OBJECT") + Button("b", "DRAGON", "OBJECT"));
        teEditorPanel panel;
        Console([&] { teReadButtonFile(L"buttons.tup", panel, teButtonKeys(), kinds, teButtonPlacement::ByGroup, 1280); });
        ASSERT_EQ(panel.GetButtons().size(), 2u);
        EXPECT_EQ(panel.GetButtons()[1].role, TRK_LIGHT);
    }
    dir.Write("buttons.tup", "*EDBUTTONS*\n" + six + Button("g", "ED_SAVE_BUTTON", "ED_SAVE_BUTTON"));
    teEditorPanel panel;
    ASSERT_EQ(teReadButtonFile(L"buttons.tup", panel, teButtonKeys(), kinds, teButtonPlacement::ByGroup, 1280),
              teButtonFileResult::Read);
    ASSERT_EQ(panel.GetButtons().size(), 7u);
    const float xs[] = {20, 220, 420, 620, 820, 20};
    for (int i = 0; i < 6; ++i)
    {
        const D3DXVECTOR2* bounds = panel.GetButtons()[i].button->GetBounds();
        EXPECT_NEAR(std::fmin(bounds[0].x, bounds[3].x), xs[i], 0.5f) << i;
        EXPECT_NEAR(std::fmin(bounds[0].y, bounds[3].y), i < 5 ? 20.f : 80.f, 0.5f) << i;
    }
    const D3DXVECTOR2* save = panel.GetButtons()[6].button->GetBounds();
    EXPECT_NEAR(std::fmin(save[0].x, save[3].x), 1280 - 140, 0.5f);
    EXPECT_NEAR(std::fmin(save[0].y, save[3].y), 250, 0.5f);
    EXPECT_EQ(panel.GetButtons()[6].role, 18);
    EXPECT_EQ(panel.GetButtons()[6].group, 18);
}

TEST_F(LevelEditorMode, AMissingButtonFileLeavesAnEmptyPanelThatStillWorks)
{
    std::filesystem::remove(std::filesystem::path(dir.Path()) / "EditorFiles" / "Buttons.tup");
    Console([&] { Tap(TEK_0); });
    ASSERT_TRUE(editor().IsActive());
    ASSERT_NE(editor().GetPanel(), nullptr);
    EXPECT_TRUE(editor().GetPanel()->GetButtons().empty());
    Click(640, 360); // nothing chosen: nothing placed, nothing broken
    EXPECT_TRUE(records().GetRecords().empty());
}

// With left Ctrl held, left clicks add points to the selected directive trigger's path (its own
// line and the markers); a right click on a point removes the whole path.
TEST_F(LevelEditorMode, CtrlClicksAddPathPointsAndARightClickRemovesThePath)
{
    ASSERT_NO_FATAL_FAILURE(PlaceDirectiveTrigger());
    const int trigger = records().GetRecords()[0].EntityId;
    auto* line = dynamic_cast<teUseLine*>(world->FindEntity(trigger));
    ASSERT_NE(line, nullptr);
    Click(640, 360); // picks it
    EXPECT_EQ(records().GetSelection(), trigger);

    InputTestSetKey(TEK_LCONTROL, true);
    Click(800, 360);
    Click(800, 200);
    InputTestSetKey(TEK_LCONTROL, false);
    Pump();
    ASSERT_EQ(line->GetPoints().size(), 2u);
    ASSERT_NE(records().GetRecords()[0].Markers, nullptr);
    EXPECT_EQ(records().GetRecords()[0].Markers->GetPoints().size(), 2u);
    EXPECT_EQ(records().GetRecords()[0].Markers->GetLineIds().size(), 1u);

    // The path is saved with the record and comes back with it.
    ASSERT_TRUE(editor().QuickSave(L"path.txt"));
    EXPECT_NE(dir.Read("path.txt").find("<Size2,"), std::string::npos);

    InputTestSetKey(TEK_LCONTROL, true);
    MoveTo(800, 360);
    InputTestSetMouseButton(1, true);
    Pump();
    InputTestSetMouseButton(1, false);
    InputTestSetKey(TEK_LCONTROL, false);
    Pump();
    EXPECT_EQ(records().GetRecords()[0].Markers, nullptr);
    EXPECT_TRUE(line->GetPoints().empty());
    EXPECT_EQ(records().GetRecords().size(), 1u) << "the trigger itself stays";
}

// The particle editor's panel: 34 sliders and the check box in two columns, starting at the
// emitter's values and writing moved sliders back (the counts as whole numbers); without an
// emitter it closes at once.
TEST_F(LevelEditorMode, TheParticleEditorShowsAndWritesBackItsEmitter)
{
    teParticleEditor& particles = teParticleEditor::Get();
    particles.SetEmitter(nullptr);
    particles.Open();
    EXPECT_FALSE(particles.IsActive());
    EXPECT_EQ(particles.GetPanel(), nullptr);

    ParticleEmitter emitter;
    emitter.SetDirection(0.f, 1.f, 0.f);
    emitter.Rate = 120.f;
    emitter.MaxNumber = 300;
    particles.SetEmitter(&emitter);
    particles.Open();
    ASSERT_TRUE(particles.IsActive());
    teEditorPanel* panel = particles.GetPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->GetSliderCount(), 34u);
    ASSERT_EQ(panel->GetCheckBoxCount(), 1u);
    EXPECT_FLOAT_EQ(panel->GetSlider(1)->GetCurrent(), 1.f);
    EXPECT_FLOAT_EQ(panel->GetSlider(15)->GetCurrent(), 120.f);
    // Rows 1 to 20 in the first column, the rest 250 pixels further left.
    const tePanelRect first = teEditorPanel::ColumnRow(0);
    const tePanelRect twentyFirst = teEditorPanel::ColumnRow(20);
    EXPECT_EQ(first.x, 1280 - 250);
    EXPECT_EQ(twentyFirst.x, 1280 - 500);
    EXPECT_EQ(twentyFirst.y, 20);
    EXPECT_EQ(teEditorPanel::ColumnRow(34).y, 20 + 35 * 14);

    panel->GetSlider(15)->SetCurrent(250.f);
    panel->GetSlider(17)->SetCurrent(412.7f);
    particles.Update(0.f);
    EXPECT_FLOAT_EQ(emitter.Rate, 250.f);
    EXPECT_EQ(emitter.MaxNumber, 412);
    particles.Close();
    EXPECT_EQ(particles.GetPanel(), nullptr);
    EXPECT_EQ(particles.GetEmitter(), nullptr);
}

// W opens the component editor (its file read once), a click on one of its buttons reports the
// component type and places nothing; Q switches object-editor mode on, in which clicks on empty
// ground neither place nor delete; Escape closes both.
TEST_F(LevelEditorMode, SubEditorKeysOpenTheComponentEditorAndObjectEditorMode)
{
    Tap(TEK_0);
    ASSERT_TRUE(ClickButton(TRK_MARBLE));
    Tap(TEK_W);
    teComponentEditor& components = teComponentEditor::Get();
    ASSERT_TRUE(components.IsOpen());
    ASSERT_NE(components.GetPanel(), nullptr);
    ASSERT_EQ(components.GetPanel()->GetButtons().size(), 18u);
    teEditorPanel* first = components.GetPanel();
    const D3DXVECTOR2* bounds = first->GetButtons()[2].button->GetBounds(); // CT_PHYSICS
    EXPECT_EQ(first->GetButtons()[2].role, 2);
    MoveTo(static_cast<int>((bounds[0].x + bounds[3].x) / 2.f), static_cast<int>((bounds[0].y + bounds[3].y) / 2.f));
    InputTestSetMouseButton(0, true);
    Pump();
    EXPECT_EQ(components.HandleInput(), 2) << "the clicked component type";
    InputTestSetMouseButton(0, false);
    Pump();
    Click(640, 600);
    EXPECT_TRUE(records().GetRecords().empty()) << "the component editor takes the clicks";

    Tap(TEK_ESCAPE);
    EXPECT_FALSE(components.IsOpen());
    Tap(TEK_W);
    EXPECT_EQ(components.GetPanel(), first) << "the button file is read once";
    Tap(TEK_Q);
    EXPECT_FALSE(components.IsOpen());
    EXPECT_TRUE(teObjectEditor::Get().IsEnabled());
    Click(640, 600);
    EXPECT_TRUE(records().GetRecords().empty()) << "object-editor mode places nothing";
    Tap(TEK_ESCAPE);
    EXPECT_FALSE(teObjectEditor::Get().IsEnabled());
    Click(640, 600);
    EXPECT_EQ(records().GetRecords().size(), 1u);
}

// What the editor shows in a level's deferred frame: a placed trigger carries its kind's marker
// and its path its point and line markers, all in the forward list, drawn over the lit scene and
// read back from the presented frame.
TEST_F(LevelEditorMode, TriggerAndPathMarkersShowInTheDeferredFrame)
{
    // As a level's Resume hands its world to the renderer and switches deferred shading on.
    teGetRenderer()->SetWorld(world);
    teGetRenderer()->EnableDeferredShading();
    ASSERT_NO_FATAL_FAILURE(PlaceDirectiveTrigger()); // marked with the magenta magnet marker
    Click(640, 360); // picks it
    InputTestSetKey(TEK_LCONTROL, true);
    Click(900, 420);
    Click(900, 200);
    InputTestSetKey(TEK_LCONTROL, false);
    Pump();
    ASSERT_NE(records().GetRecords()[0].Markers, nullptr);
    ASSERT_EQ(records().GetRecords()[0].Markers->GetPoints().size(), 2u);
    Pump();
    ASSERT_TRUE(teGetRenderer()->IsDeferredShading());

    unsigned width = 0, height = 0;
    const std::vector<uint32_t> frame = teReadBackBuffer(&width, &height);
    ASSERT_EQ(width, 1280u);
    ASSERT_EQ(height, 720u);
    /// Pixels of the colour within `reach` of the point.
    const auto count = [&](int x, int y, int reach, bool (*colour)(int r, int g, int b)) {
        int found = 0;
        for (int row = y - reach; row <= y + reach; ++row)
            for (int column = x - reach; column <= x + reach; ++column)
            {
                const uint32_t c = frame[static_cast<size_t>(row) * width + static_cast<size_t>(column)];
                found += colour(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)) ? 1 : 0;
            }
        return found;
    };
    const auto magenta = [](int r, int g, int b) { return r > 120 && b > 120 && g < r - 80; };
    const auto red = [](int r, int g, int b) { return r > 120 && g < r - 80 && b < r - 80; };
    const auto green = [](int r, int g, int b) { return g > 120 && r < g - 80 && b < g - 60; };
    struct Case
    {
        const char* marker;
        int x, y;
        bool (*colour)(int, int, int);
    };
    for (const Case& c : {Case{"trigger", 640, 360, magenta}, Case{"first path point", 900, 420, red},
                          Case{"second path point", 900, 200, red}, Case{"path line", 900, 310, green}})
    {
        SCOPED_TRACE(c.marker);
        EXPECT_GT(count(c.x, c.y, 6, c.colour), 20);
    }
    EXPECT_EQ(count(300, 600, 6, magenta) + count(300, 600, 6, red), 0) << "empty ground shows no marker";
}
