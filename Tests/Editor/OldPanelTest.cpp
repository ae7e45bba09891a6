// The older editor's property panel, made visible from the test (the running program never shows
// it): its sliders set up from the selected record's object, their values written back into the
// object and the record (and so into the saved file), its drawing, its shut-down giving the screen
// its camera back and removing what it made, and the hidden panel doing nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Editor/Editor.h"
#include "Editor/Paths.h"
#include "Engine/Gui/GuiLabel.h"
#include "Engine/Gui/GuiSlider.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ScreenViewport.h"
#include "Engine/Render/Water.h"
#include "Engine/Scene/BezierComponent.h"
#include "Tests/Editor/EditorWorld.h"
#include "Vexil/Entities/TriggerKinds.h"

namespace
{
// The tests share the one editor behind teEditor::Get(), so whatever a test places, shows or
// switches has to be undone before the next one runs.
class OldEditorPanel : public EditorWorld
{
protected:
    void TearDown() override
    {
        if (!IsSkipped())
        {
            // The panel goes first and the world last. The records hold the ids of the placed
            // objects, so those objects are removed before the records are cleared.
            old().Shutdown(true);
            old().RemovePlacedEntities();
            old().ClearRecords();
            // Both switches live in the shared editor and would otherwise carry over into later
            // tests.
            old().SetProgressPassive(false);
            old().SetRangesFrozen(false);
        }
        EditorWorld::TearDown();
    }
    teEditor& old() { return teEditor::Get(); }
    teScreenViewport* viewport() { return teGetRenderer()->GetScreenViewport(); }
    // Looks the object up by its id on each call, so a removed object gives null instead of a
    // stale pointer.
    Entity* Object(int index) { return world->FindEntity(old().GetPlaced()[index].entityId); }
    // Usable only while the panel is set up: before that, and after Shutdown(true), the list is
    // empty and an index would be out of range.
    teGuiSlider* Slider(int row) { return old().GetSliders()[row]; }
    std::wstring Label(int row) { return old().GetLabels()[row]->GetText(); }

    /// A point light at (1, 2, 0): intensity 0.5, radius 4, colour (1, 1, 1).
    void PlaceLight() { old().PlaceRecord(1.f, 2.f, 0.f, 11, 0.5f, 0.f, 4.f, 1.f, 1.f, 1.f, 0.f, 0); }
};
} // namespace

TEST_F(OldEditorPanel, TheHiddenPanelDoesNothingAndItsShutdownRemovesNothing)
{
    PlaceLight();
    Settle();
    teBasicCamera* camera = viewport()->GetCamera();
    const size_t entities = world->GetEntityCount();

    // Both are called by hand as well as through Frame. With the panel hidden they may neither
    // make sliders nor write to the light, whose intensity must still be 0.5.
    old().UpdatePanel(0.1f);
    old().DrawPanel();
    Frame();
    EXPECT_FALSE(old().IsPanelVisible());
    EXPECT_TRUE(old().GetSliders().empty());
    auto* light = dynamic_cast<tePointLight*>(Object(0));
    ASSERT_NE(light, nullptr);
    EXPECT_FLOAT_EQ(light->GetIntensity(), 0.5f);

    // The untouched editor's shut-down: the objects stay, the history is as it was.
    old().Shutdown(true);
    Settle();
    EXPECT_EQ(world->GetEntityCount(), entities);
    EXPECT_EQ(old().GetHistory().size(), 1u);
    EXPECT_EQ(viewport()->GetCamera(), camera);
    EXPECT_NE(Object(0), nullptr);
}

TEST_F(OldEditorPanel, TheLightsSlidersAreWrittenIntoTheLightTheRecordAndTheFile)
{
    PlaceLight();
    // A brick wall as the second record. It has no sliders, which is needed further down to see
    // the light's rows disappear and come back.
    old().PlaceRecord(0.f, 0.f, 0.f, 0, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0);
    // Remembered before the panel puts its own camera on the viewport, and compared at the end.
    teBasicCamera* levelCamera = viewport()->GetCamera();
    old().SetUpPanel();
    ASSERT_TRUE(old().IsPanelVisible());
    ASSERT_EQ(old().GetSliders().size(), size_t(teEditor::kSliderRows));
    ASSERT_EQ(old().GetLabels().size(), size_t(teEditor::kSliderRows));
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(old().GetWidget(i), nullptr) << i;
    Entity* panelCamera = world->FindEntity(old().GetPanelCameraId());
    ASSERT_NE(panelCamera, nullptr);
    EXPECT_EQ(viewport()->GetCamera(), panelCamera);
    ASSERT_EQ(old().GetFloatingIds().size(), 2u);

    old().SelectRecord(0);
    // Choosing a record does not fill the sliders by itself; the next UpdatePanel sets their
    // ranges, values and labels.
    old().UpdatePanel(0.016f);
    struct Row
    {
        float min, max, value;
        const wchar_t* label;
    };
    // The rows do not follow the order of the record: colour comes from p4, p5 and p6, then
    // intensity from p1 and radius from p3. So row 3 starts at 0.5 and row 4 at 4.
    const Row rows[5] = {{0.f, 2.f, 1.f, L"Red: 1.00"},
                         {0.f, 2.f, 1.f, L"Green: 1.00"},
                         {0.f, 2.f, 1.f, L"Blue: 1.00"},
                         {0.f, 10.f, 0.5f, L"Intensity: 0.50"},
                         {0.f, 100.f, 4.f, L"Radius: 4.00"}};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_TRUE(Slider(i)->IsVisible()) << i;
        EXPECT_FLOAT_EQ(Slider(i)->GetMin(), rows[i].min) << i;
        EXPECT_FLOAT_EQ(Slider(i)->GetMax(), rows[i].max) << i;
        EXPECT_FLOAT_EQ(Slider(i)->GetCurrent(), rows[i].value) << i;
        EXPECT_EQ(Label(i), rows[i].label) << i;
    }
    EXPECT_FALSE(Slider(5)->IsVisible());

    Slider(0)->SetCurrent(0.25f);
    Slider(3)->SetCurrent(7.f);
    Slider(4)->SetCurrent(50.f);
    // SetCurrent moves only the slider. This call carries the value on to the light, the record
    // and the label.
    old().UpdatePanel(0.016f);
    auto* light = dynamic_cast<tePointLight*>(Object(0));
    ASSERT_NE(light, nullptr);
    EXPECT_FLOAT_EQ(light->GetColor().x, 0.25f);
    // Green was not moved, so writing the rows back must leave it at 1.
    EXPECT_FLOAT_EQ(light->GetColor().y, 1.f);
    EXPECT_FLOAT_EQ(light->GetIntensity(), 7.f);
    EXPECT_FLOAT_EQ(light->GetRadius(), 50.f);
    const teEditorRecord& record = old().GetPlaced()[0];
    EXPECT_FLOAT_EQ(record.p4, 0.25f);
    EXPECT_FLOAT_EQ(record.p1, 7.f);
    EXPECT_FLOAT_EQ(record.p3, 50.f);
    EXPECT_EQ(Label(4), L"Radius: 50.00");

    // The floating entities keep beside the panel's camera.
    for (int i = 0; i < 2; ++i)
    {
        Entity* floating = world->FindEntity(old().GetFloatingIds()[i]);
        ASSERT_NE(floating, nullptr);
        EXPECT_FLOAT_EQ(floating->GetPosition()->x, panelCamera->GetPosition()->x + teEditor::kFloatOffsets[i][0]);
        EXPECT_FLOAT_EQ(floating->GetPosition()->y, panelCamera->GetPosition()->y + teEditor::kFloatOffsets[i][1]);
        EXPECT_FLOAT_EQ(floating->GetPosition()->z, panelCamera->GetPosition()->z + teEditor::kFloatOffsets[i][2]);
    }

    // Drawing draws the shown sliders (a drawn slider is no longer marked changed), and the whole
    // frame with the panel on goes through.
    Slider(1)->SetCurrent(0.5f);
    ASSERT_TRUE(Slider(1)->IsChanged());
    old().DrawPanel();
    EXPECT_FALSE(Slider(1)->IsChanged());
    Frame();

    ASSERT_TRUE(old().SaveLevel(L"panel.txt"));
    // No UpdatePanel is called by hand between moving green to 0.5 and saving, so DrawPanel or the
    // frame has brought it into the record. After the kind, 11, come p1 to p7: 7, 0, 50, 0.25,
    // 0.5, 1, 0, and then the sub-kind.
    EXPECT_NE(dir.Read("panel.txt").find("LEDSAVE\n2\n<1.000000,2.000000,0.000000,11,7.000000,0.000000,50.000000,"
                                         "0.250000,0.500000,1.000000,0.000000,0>\n"),
              std::string::npos);

    // A brick wall has no sliders: choosing it hides the light's.
    old().SelectRecord(1);
    old().UpdatePanel(0.016f);
    EXPECT_FALSE(Slider(0)->IsVisible());
    // The rows of the light are hidden now, and the update for the wall must not write anything
    // into the light.
    EXPECT_FLOAT_EQ(light->GetIntensity(), 7.f);
    // Choosing the light again shows its rows again, at its values.
    old().SelectRecord(0);
    old().UpdatePanel(0.016f);
    EXPECT_TRUE(Slider(0)->IsVisible());
    EXPECT_FLOAT_EQ(Slider(0)->GetCurrent(), 0.25f);
    EXPECT_FLOAT_EQ(Slider(3)->GetCurrent(), 7.f);
    old().Shutdown(true);
    EXPECT_EQ(viewport()->GetCamera(), levelCamera);
}

TEST_F(OldEditorPanel, EveryKindWithSlidersWritesItsValueBack)
{
    // One kind with a single slider: how it is placed, the range and value the slider should start
    // with, the value to set, and how to read that back from the object and the record.
    struct Case
    {
        const char* name;
        int kind, subKind;
        float p1, p4;
        float min, max, shown;
        float set;
        std::function<float(Entity*)> object;
        // May be empty, as it is for the platform; the record is then not compared.
        std::function<float(const teEditorRecord&)> record;
        const wchar_t* label;
    };
    const auto p4 = [](const teEditorRecord& r) { return r.p4; };
    const Case cases[] = {
        {"gravity", 2, 2, 0.f, 20.f, -100.f, 100.f, 20.f, -30.f,
         [](Entity* e) { return dynamic_cast<teGravityTrigger*>(e)->GetStrength(); }, p4, L"Applied force: -30.00"},
        {"slow motion", 2, 3, 0.f, 0.5f, 0.f, 1.f, 0.5f, 0.25f,
         [](Entity* e) { return dynamic_cast<teSlowMoTrigger*>(e)->GetTimeScale(); }, p4,
         L"Applied bullet time: 0.25"},
        {"platform", 3, 0, 0.f, 0.f, 0.f, 20.f, 0.f, 3.f,
         [](Entity* e) { return dynamic_cast<teBezierComponent*>(e->GetComponent(CT_BEZIER))->GetProgress(); },
         nullptr, L"Speed: 3.00"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The previous round is cleared away first, so the new record has index 0 again. In the
        // first round the panel is hidden and there is nothing to remove. The last round is left
        // standing, because the passive check below goes on with its platform.
        old().Shutdown(true);
        old().RemovePlacedEntities();
        old().ClearRecords();
        old().PlaceRecord(0.f, 0.f, 0.f, c.kind, c.p1, 2.f, 2.f, c.p4, 0.f, 0.f, 0.f, c.subKind);
        ASSERT_NE(Object(0), nullptr);
        old().SetUpPanel();
        old().SelectRecord(0);
        old().UpdatePanel(0.016f);
        ASSERT_TRUE(Slider(0)->IsVisible());
        EXPECT_FALSE(Slider(1)->IsVisible());
        EXPECT_FLOAT_EQ(Slider(0)->GetMin(), c.min);
        EXPECT_FLOAT_EQ(Slider(0)->GetMax(), c.max);
        EXPECT_FLOAT_EQ(Slider(0)->GetCurrent(), c.shown);
        Slider(0)->SetCurrent(c.set);
        old().UpdatePanel(0.016f);
        EXPECT_FLOAT_EQ(c.object(Object(0)), c.set);
        if (c.record)
        {
            EXPECT_FLOAT_EQ(c.record(old().GetPlaced()[0]), c.set);
        }
        EXPECT_EQ(Label(0), c.label);
    }

    // A passive platform slider only reads.
    old().SetProgressPassive(true);
    // The slider moves to 9, but the progress stays at the 3 that the platform case has written.
    Slider(0)->SetCurrent(9.f);
    old().UpdatePanel(0.016f);
    EXPECT_FLOAT_EQ(dynamic_cast<teBezierComponent*>(Object(0)->GetComponent(CT_BEZIER))->GetProgress(), 3.f);
    old().SetProgressPassive(false);

    // The waterfall takes the record's refraction of the frame before; the record the slider's.
    old().Shutdown(true);
    old().RemovePlacedEntities();
    old().ClearRecords();
    // Placed with a p1 of 0, which the factory replaces by 1.3; that is where the slider starts.
    old().PlaceRecord(0.f, 0.f, 0.f, 5, 0.f, 1.f, 1.f, 1.f, 0.f, 0.f, 0.f, 0);
    old().SetUpPanel();
    old().SelectRecord(0);
    old().UpdatePanel(0.016f);
    auto* waterfall = dynamic_cast<teWaterfallObject*>(Object(0));
    ASSERT_NE(waterfall, nullptr);
    EXPECT_FLOAT_EQ(Slider(0)->GetCurrent(), 1.3f);
    Slider(0)->SetCurrent(5.f);
    // The object takes p1 before the slider's value is stored there. This update therefore gives
    // the waterfall the old 1.3 and the record 5, and only the following update brings 5 to the
    // waterfall.
    old().UpdatePanel(0.016f);
    EXPECT_FLOAT_EQ(waterfall->GetIndexOfRefraction(), 1.3f);
    EXPECT_FLOAT_EQ(old().GetPlaced()[0].p1, 5.f);
    EXPECT_EQ(Label(0), L"Refraction: 5.00");
    old().UpdatePanel(0.016f);
    EXPECT_FLOAT_EQ(waterfall->GetIndexOfRefraction(), 5.f);

    // Frozen ranges are not refreshed for a newly chosen record.
    old().PlaceRecord(0.f, 0.f, 0.f, 2, 0.f, 2.f, 2.f, 40.f, 0.f, 0.f, 0.f, 2);
    // Frozen before the new record is chosen. The waterfall's row is hidden, and the gravity
    // trigger's row, which would normally replace it, does not appear.
    old().SetRangesFrozen(true);
    old().SelectRecord(1);
    old().UpdatePanel(0.016f);
    EXPECT_FALSE(Slider(0)->IsVisible());
}

TEST_F(OldEditorPanel, ShutdownGivesTheCameraBackAndRemovesWhatThePanelMade)
{
    PlaceLight();
    teBasicCamera* levelCamera = viewport()->GetCamera();
    old().SetUpPanel();
    // The editor takes ownership of the marker and must drop it at shut-down, which the marker
    // count of 0 confirms.
    old().AdoptLineMarker(std::make_unique<teEditorDraw>());
    old().SelectRecord(0);
    old().UpdatePanel(0.016f);
    const int cameraId = old().GetPanelCameraId();
    // A copy, because the shut-down empties the editor's list and the ids are needed afterwards to
    // check that the entities are gone.
    const std::vector<int> floating = old().GetFloatingIds();

    old().Shutdown(true);
    Settle();
    Settle();
    EXPECT_FALSE(old().IsPanelVisible());
    EXPECT_EQ(viewport()->GetCamera(), levelCamera);
    EXPECT_NE(viewport()->GetCamera(), world->FindEntity(cameraId));
    for (int id : floating)
        EXPECT_EQ(world->FindEntity(id), nullptr);
    EXPECT_TRUE(old().GetSliders().empty());
    EXPECT_TRUE(old().GetLabels().empty());
    EXPECT_EQ(old().GetLineMarkerCount(), 0u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(old().GetWidget(i), nullptr);
    ASSERT_EQ(old().GetHistory().size(), 2u);
    // The shut-down adds one entry, with action 4, that names the object of the record selected at
    // that time.
    EXPECT_EQ(old().GetHistory()[1].action, 4);
    EXPECT_EQ(old().GetHistory()[1].entityId, old().GetPlaced()[0].entityId);
    EXPECT_NE(Object(0), nullptr) << "the placed objects stay";
    // A record was selected before the shut-down, yet both calls must do nothing now that the
    // sliders are gone.
    old().UpdatePanel(0.016f);
    old().DrawPanel();

    // Without removing the temporaries the scene is put back: deferred shading from the editor's
    // flag, the placed objects shown, the floating entities kept hidden.
    old().SetUpPanel();
    Object(0)->Hide();
    // The flag and the renderer are given opposite values, so the check shows which one wins:
    // Shutdown(false) copies the editor's flag to the renderer.
    old().SetDeferredShadingFlag(false);
    teGetRenderer()->SetDeferredShading(true);
    old().Shutdown(false);
    EXPECT_FALSE(teGetRenderer()->IsDeferredShading());
    EXPECT_TRUE(Object(0)->IsShown());
    // Unlike Shutdown(true), this form keeps the ids and the entities behind them, and only hides
    // the entities.
    ASSERT_EQ(old().GetFloatingIds().size(), 2u);
    for (int id : old().GetFloatingIds())
    {
        ASSERT_NE(world->FindEntity(id), nullptr);
        EXPECT_FALSE(world->FindEntity(id)->IsShown());
    }
    // Both are put back to true, as the renderer and the editor outlive this step.
    teGetRenderer()->SetDeferredShading(true);
    old().SetDeferredShadingFlag(true);

    // A panel whose world went with a level change shuts down without touching the new world.
    old().Shutdown(true);
    old().SetUpPanel();
    // The panel's camera and floating entities belonged to the old world, so the ids the editor
    // still holds no longer stand for them. Updating and shutting down must both cope with that.
    ReplaceWorld();
    old().UpdatePanel(0.016f);
    old().Shutdown(true);
    EXPECT_FALSE(old().IsPanelVisible());
    viewport()->SetCamera(levelCamera);
}
