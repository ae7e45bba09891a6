/*
 * Keeps the list of objects placed in a level, lets a panel of sliders change the selected one,
 * and reads and writes the list as a text file. A record holds an object's numbers and the id of
 * its entity; PlaceRecord makes the entity and files the record in both the placed list and the
 * history. Each frame UpdatePanel first sets the sliders from a newly selected record, then copies
 * them back to the object and, for most kinds, its record. Entities are kept by id and looked up
 * in the active world, so one that has gone is found as null. SetUpPanel and Shutdown bracket the
 * panel's life.
 */
#include "Editor/Editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "Editor/EditorObject.h"
#include "Editor/OldFactory.h"
#include "Editor/Palettes.h"
#include "Editor/Paths.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Gui/GuiLabel.h"
#include "Engine/Gui/GuiSlider.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Lights.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ScreenViewport.h"
#include "Engine/Render/Water.h"
#include "Engine/Scene/BezierComponent.h"
#include "Engine/Scene/World.h"
#include "Platform/Win32/Path.h"
#include "Vexil/Entities/TriggerKinds.h"

namespace
{
/// More records than this in one file is taken for a damaged count.
constexpr int kMostRecords = 100000;
/// Largest older-editor file: kMostRecords records of at most 512 characters each.
constexpr uint64_t kMostEditorFileBytes = static_cast<uint64_t>(kMostRecords) * 512;
/// The names of a record's numbers, in the order the file holds them.
const wchar_t* const kRecordFields[10] = {L"X", L"Y", L"Z", L"P1", L"P2", L"P3", L"P4", L"P5", L"P6", L"P7"};
/// World categories of the panel's camera and of its floating entities.
constexpr int kCameraCategory = 11;
constexpr int kFloatingCategory = ET_GENERAL;

teScreenViewport* Viewport()
{
    teRenderer* renderer = teGetRenderer();
    return renderer ? renderer->GetScreenViewport() : nullptr;
}

// The caller owns the label and must delete it; in this code Shutdown does.
teGuiLabel* MakeLabel(int x, int y, unsigned size)
{
    auto* label = new teGuiLabel;
    label->SetColor(255, 255, 255, 255);
    label->SetFontSize(size);
    label->ResetFont();
    label->SetRect(x, y, 400, static_cast<int>(size));
    return label;
}

/// The light a point-light record names: the editor's wrapper around it, or the light itself.
tePointLight* LightOf(Entity* object)
{
    if (auto* wrapper = dynamic_cast<EditorObject<tePointLight>*>(object))
        return wrapper->GetObject();
    return dynamic_cast<tePointLight*>(object);
}

teBezierComponent* PathOf(Entity* object)
{
    return object ? dynamic_cast<teBezierComponent*>(object->GetComponent(CT_BEZIER)) : nullptr;
}

/// Label formats of the property rows, by kind.
const wchar_t* const kLightFormats[5] = {L"Red: %.2f", L"Green: %.2f", L"Blue: %.2f", L"Intensity: %.2f",
                                         L"Radius: %.2f"};
} // namespace

// Offsets of the two floating entities from the panel camera. With the camera at (0, 5, 20) they
// stand at (12, 12, -1) and (12, 10, -1).
const float teEditor::kFloatOffsets[2][3] = {{12.f, 7.f, -21.f}, {12.f, 5.f, -21.f}};
// Id of the entity whose rows were last set up. Setting it to -1 makes the next refresh run again,
// even for the same record.
int teEditor::s_lastRefreshedId = -1;

teEditor::teEditor() = default;

teEditor::~teEditor() = default;

teEditor& teEditor::Get()
{
    static teEditor editor;
    return editor;
}

// Does nothing while the panel is already up or when no world is active. Sliders and floating
// entities are topped up from what already exists, so those kept by an earlier Shutdown are used
// again.
void teEditor::SetUpPanel()
{
    teWorld* world = teWorld::GetActive();
    if (m_panelVisible || !world)
        return;
    const int rowHeight = 24;
    const wchar_t* const titles[5] = {L"Properties", L"Kind", L"Entity", L"Position", L"Values"};
    for (int i = 0; i < 5; ++i)
    {
        if (!m_widgets[i])
            m_widgets[i] = MakeLabel(20, 20 + i * rowHeight, 20);
        static_cast<teGuiLabel*>(m_widgets[i])->SetText(L"%s", titles[i]);
    }
    for (int row = static_cast<int>(m_sliders.size()); row < kSliderRows; ++row)
    {
        // Two columns of sliders down the left of the screen, each with its label beside it.
        const int x = 20 + (row / 21) * 420;
        const int y = 150 + (row % 21) * rowHeight;
        auto* slider = new teGuiSlider;
        slider->Create(x, y, 200, 16, 16, 16, 0.f, 1.f, 0.f, 0.f);
        slider->SetBackTexture(L"Resources\\Gui\\editor\\slider_back.png", 0);
        slider->SetFillTexture(L"Resources\\Gui\\editor\\slider_fill.png", 0);
        slider->SetKnobTexture(L"Resources\\Gui\\editor\\slider_bar.png", 0);
        slider->Hide();
        teGuiLabel* label = MakeLabel(x + 210, y, 16);
        label->Hide();
        // Slider and label are pushed together, so index i names the same row in both lists. Other
        // methods check only one of the sizes and rely on this.
        m_sliders.push_back(slider);
        m_labels.push_back(label);
    }

    // Floating entities kept hidden in another level went with it.
    if (m_panelWorld != world)
        m_floatingIds.clear();
    m_panelWorld = world;
    if (teScreenViewport* viewport = Viewport())
    {
        auto* camera = new teBasicCamera(CT_BASIC);
        camera->SetAspectRatio(CAR_16_TO_9, 0.f);
        camera->SetFarPlane(800.f);
        camera->SetNearPlane(0.1f);
        // Starting from the current camera's position keeps the view in place when the panel
        // opens.
        if (teBasicCamera* current = viewport->GetCamera())
            camera->SetPosition(*current->GetPosition());
        camera->Update(0.f);
        world->AddEntity(camera, kCameraCategory);
        m_panelCameraId = static_cast<int>(camera->GetId());
        // Has to be read before the next line replaces it; Shutdown gives this camera back to the
        // viewport.
        m_savedCamera = viewport->GetCamera();
        viewport->SetCamera(camera);
    }
    for (int i = static_cast<int>(m_floatingIds.size()); i < 2; ++i)
    {
        auto* floating = new Entity;
        world->AddEntity(floating, kFloatingCategory);
        m_floatingIds.push_back(static_cast<int>(floating->GetId()));
    }
    s_lastRefreshedId = -1;
    m_panelVisible = true;
}

void teEditor::SelectRecord(int index)
{
    // An index outside the list clears the selection: with three records 0 to 2 select, while 3 or
    // -1 give -1.
    m_selected = index >= 0 && index < static_cast<int>(m_placed.size()) ? index : -1;
    // The rows are hidden here, so the next update sets them up again even for the same record.
    s_lastRefreshedId = -1;
    for (teGuiSlider* slider : m_sliders)
        slider->Hide();
    for (teGuiLabel* label : m_labels)
        label->Hide();
    // The particle page, if it edits an emitter, shows its rows again at the next update.
    m_particlePageShown = false;
    const teEditorRecord* record = GetSelectedRecord();
    // The widgets are made together by SetUpPanel, so testing one of them is enough for the three
    // used here.
    if (record && m_widgets[1])
    {
        static_cast<teGuiLabel*>(m_widgets[1])->SetText(L"Kind %d, sub-kind %d", record->kind, record->subKind);
        static_cast<teGuiLabel*>(m_widgets[2])->SetText(L"Entity %d", record->entityId);
        static_cast<teGuiLabel*>(m_widgets[3])->SetText(L"Position %.2f %.2f %.2f", static_cast<double>(record->x),
                                                        static_cast<double>(record->y),
                                                        static_cast<double>(record->z));
    }
}

const teEditorRecord* teEditor::GetSelectedRecord() const
{
    return m_selected >= 0 && m_selected < static_cast<int>(m_placed.size()) ? &m_placed[m_selected] : nullptr;
}

// Null when nothing is selected, when the record has no entity (a negative id), or when the world
// no longer holds it. Callers must test the result each time.
Entity* teEditor::SelectedObject() const
{
    const teEditorRecord* record = GetSelectedRecord();
    teWorld* world = teWorld::GetActive();
    return record && world && record->entityId >= 0 ? world->FindEntity(record->entityId) : nullptr;
}

// The panel's ids were given out by m_panelWorld, so they are looked up only while that world is
// the active one. In another level the same number could name a different entity.
Entity* teEditor::PanelEntity(int id) const
{
    teWorld* world = teWorld::GetActive();
    return world && world == m_panelWorld && id >= 0 ? world->FindEntity(id) : nullptr;
}

// Rows that do not exist are ignored. The range goes in before the value, so the value is never
// set against the limits of the record shown before.
void teEditor::SetUpRow(int row, float min, float max, float value)
{
    if (row >= static_cast<int>(m_sliders.size()))
        return;
    teGuiSlider* slider = m_sliders[row];
    slider->SetMin(min);
    slider->SetMax(max);
    slider->SetCurrent(value);
    slider->Show();
    m_labels[row]->Show();
}

// Runs its body once for each new selection. The record's value is written to the object where the
// kind stores one, and the slider is then set from what the object reports. Skipping this would
// let ApplyPanelValues write the previous record's slider values into the new one.
void teEditor::RefreshPanelRanges()
{
    const teEditorRecord* record = GetSelectedRecord();
    if (!record || m_rangesFrozen || record->entityId == s_lastRefreshedId || m_sliders.size() < 5)
        return;
    Entity* object = SelectedObject();
    if (!object)
        return;
    // Marked only once the object has been found, so a record whose entity is missing is tried
    // again on the next update.
    s_lastRefreshedId = record->entityId;
    if (record->kind == 2 && record->subKind == 2)
    {
        if (auto* gravity = dynamic_cast<teGravityTrigger*>(object))
        {
            gravity->SetStrength(record->p4);
            SetUpRow(0, -100.f, 100.f, gravity->GetStrength());
        }
    }
    else if (record->kind == 2 && record->subKind == 3)
    {
        if (auto* slowMo = dynamic_cast<teSlowMoTrigger*>(object))
        {
            slowMo->SetTimeScale(record->p4);
            SetUpRow(0, 0.f, 1.f, slowMo->GetTimeScale());
        }
    }
    else if (record->kind == 3 && record->subKind == 0)
    {
        if (teBezierComponent* path = PathOf(object))
            SetUpRow(0, 0.f, 20.f, path->GetProgress());
    }
    else if (record->kind == 5)
    {
        if (auto* waterfall = dynamic_cast<teWaterfallObject*>(object))
        {
            waterfall->SetIndexOfRefraction(record->p1);
            SetUpRow(0, 0.f, 20.f, waterfall->GetIndexOfRefraction());
        }
    }
    else if (record->kind == 11)
    {
        if (tePointLight* light = LightOf(object))
        {
            const D3DXVECTOR3& color = light->GetColor();
            SetUpRow(0, 0.f, 2.f, color.x);
            SetUpRow(1, 0.f, 2.f, color.y);
            SetUpRow(2, 0.f, 2.f, color.z);
            SetUpRow(3, 0.f, 10.f, light->GetIntensity());
            SetUpRow(4, 0.f, 100.f, light->GetRadius());
        }
    }
    // Five is the largest number of rows a kind uses, and the size test at the top makes these
    // indexes valid.
    for (int row = 0; row < 5; ++row)
        PrintRow(row);
}

// Picks the text by the record's kind and prints the slider's current value, not the object's. A
// kind without a format leaves its label as it was.
void teEditor::PrintRow(int row)
{
    const teEditorRecord* record = GetSelectedRecord();
    if (!record || row >= static_cast<int>(m_labels.size()))
        return;
    const wchar_t* format = nullptr;
    if (record->kind == 2 && record->subKind == 2)
        format = L"Applied force: %.2f";
    else if (record->kind == 2 && record->subKind == 3)
        format = L"Applied bullet time: %.2f";
    else if (record->kind == 3 && record->subKind == 0)
        format = L"Speed: %.2f";
    else if (record->kind == 5)
        format = L"Refraction: %.2f";
    else if (record->kind == 11 && row < 5)
        format = kLightFormats[row];
    if (format)
        m_labels[row]->SetText(format, static_cast<double>(m_sliders[row]->GetCurrent()));
}

// Runs every frame, so the sliders rule: a value set on the object elsewhere is overwritten at the
// next update. A kind without sliders, or an object that is not of the type its record names,
// returns before anything is changed or printed.
void teEditor::ApplyPanelValues()
{
    if (m_selected < 0 || m_selected >= static_cast<int>(m_placed.size()) || m_sliders.size() < 5)
        return;
    teEditorRecord& record = m_placed[m_selected];
    Entity* object = SelectedObject();
    if (!object)
        return;
    auto value = [&](int row) { return m_sliders[row]->GetCurrent(); };
    // One row unless the kind says otherwise; only the light branch raises it.
    int rows = 1;
    if (record.kind == 2 && record.subKind == 2)
    {
        auto* gravity = dynamic_cast<teGravityTrigger*>(object);
        if (!gravity)
            return;
        gravity->SetStrength(value(0));
        record.p4 = value(0);
    }
    else if (record.kind == 2 && record.subKind == 3)
    {
        auto* slowMo = dynamic_cast<teSlowMoTrigger*>(object);
        if (!slowMo)
            return;
        slowMo->SetTimeScale(value(0));
        record.p4 = value(0);
    }
    else if (record.kind == 3 && record.subKind == 0)
    {
        teBezierComponent* path = PathOf(object);
        if (!path)
            return;
        // When the progress is passive the path is left to itself and the slider is only printed.
        // The value is not copied to the record in either case.
        if (!m_progressPassive)
            path->SetProgress(value(0));
    }
    else if (record.kind == 5)
    {
        auto* waterfall = dynamic_cast<teWaterfallObject*>(object);
        if (!waterfall)
            return;
        // The object takes the record's value of the frame before; the record then the slider's.
        waterfall->SetIndexOfRefraction(record.p1);
        record.p1 = value(0);
    }
    else if (record.kind == 11)
    {
        tePointLight* light = LightOf(object);
        if (!light)
            return;
        // A light spreads over the record out of order: colour in p4 to p6, intensity in p1,
        // radius in p3. SaveLevel writes these fields, so the order here must match what the
        // factory reads from them.
        light->SetColor(value(0), value(1), value(2));
        light->SetIntensity(value(3));
        light->SetRadius(value(4));
        record.p4 = value(0);
        record.p5 = value(1);
        record.p6 = value(2);
        record.p1 = value(3);
        record.p3 = value(4);
        rows = 5;
    }
    else
        return;
    for (int row = 0; row < rows; ++row)
        PrintRow(row);
}

// The refresh must come before the apply, because the apply trusts whatever the sliders hold. The
// widgets are updated last and so take in this frame's texts.
void teEditor::UpdatePanel(float dt)
{
    if (!m_panelVisible)
        return;
    RefreshPanelRanges();
    ApplyPanelValues();
    if (m_particlePageOn)
        UpdateParticlePanel();
    for (teGuiElement* widget : m_widgets)
        if (widget)
            widget->Update(dt);
    for (teGuiSlider* slider : m_sliders)
        slider->Update(dt);
    for (teGuiLabel* label : m_labels)
        label->Update(dt);
    // The floating entities follow the panel's own camera, not whichever one the viewport shows.
    // If that camera has gone with its world they stay where they are.
    Entity* camera = PanelEntity(m_panelCameraId);
    if (!camera)
        return;
    const D3DXVECTOR3 at = *camera->GetPosition();
    for (size_t i = 0; i < m_floatingIds.size() && i < 2; ++i)
        if (Entity* floating = PanelEntity(m_floatingIds[i]))
            floating->SetPosition(at.x + kFloatOffsets[i][0], at.y + kFloatOffsets[i][1], at.z + kFloatOffsets[i][2]);
}

void teEditor::DrawPanel()
{
    if (!m_panelVisible)
        return;
    for (teGuiElement* widget : m_widgets)
        if (widget)
            widget->Render();
    for (teGuiSlider* slider : m_sliders)
        slider->Render();
    for (teGuiLabel* label : m_labels)
        label->Render();
}

// Takes ownership; the marker lives until Shutdown clears the list. A null marker is dropped, so
// the list holds none.
void teEditor::AdoptLineMarker(std::unique_ptr<teEditorDraw> marker)
{
    if (marker)
        m_lineMarkers.push_back(std::move(marker));
}

// Takes the panel down in one of two ways. With removeTemporaries the floating entities are
// removed and forgotten; without it they are hidden for the next SetUpPanel, the placed objects
// are shown again and the deferred-shading setting is put back. Widgets, sliders, labels and
// markers go in both cases.
void teEditor::Shutdown(bool removeTemporaries)
{
    teWorld* world = teWorld::GetActive();
    const bool sameWorld = world && world == m_panelWorld;
    if (removeTemporaries && sameWorld)
        for (int id : m_floatingIds)
            world->RemoveEntity(id);
    if (m_panelVisible)
    {
        // The camera went with its world when the level changed; the viewport's camera then is
        // the new level's own and stays.
        teScreenViewport* viewport = Viewport();
        Entity* camera = PanelEntity(m_panelCameraId);
        // The viewport gets its old camera back before the panel's camera is removed, so it is not
        // left pointing at a removed entity. If something else has changed the viewport's camera
        // meanwhile, that choice stands.
        if (viewport && camera && viewport->GetCamera() == camera)
            viewport->SetCamera(m_savedCamera);
        if (camera)
            world->RemoveEntity(m_panelCameraId);
        m_panelCameraId = -1;
        m_savedCamera = nullptr;
    }
    // The history gets a copy of the record with action 4, where placing uses 0; the placed record
    // itself keeps its action. This has to happen before m_selected is reset at the end.
    if (const teEditorRecord* record = GetSelectedRecord())
    {
        teEditorRecord stored = *record;
        stored.action = 4;
        m_history.push_back(stored);
    }
    for (teGuiElement*& widget : m_widgets)
    {
        delete widget;
        widget = nullptr;
    }
    m_panelVisible = false;
    if (!removeTemporaries)
    {
        if (teRenderer* renderer = teGetRenderer())
            renderer->SetDeferredShading(m_deferredShading);
        if (world)
            for (const teEditorRecord& record : m_placed)
                if (Entity* object = record.entityId >= 0 ? world->FindEntity(record.entityId) : nullptr)
                    object->Show();
        for (int id : m_floatingIds)
            if (Entity* floating = PanelEntity(id))
                floating->Hide();
    }
    else
    {
        m_floatingIds.clear();
        m_panelWorld = nullptr;
        SetParticleSystem(nullptr);
    }
    m_particlePageShown = false;
    for (teGuiSlider* slider : m_sliders)
        delete slider;
    for (teGuiLabel* label : m_labels)
        delete label;
    // The lists must be emptied as well as freed: SetUpPanel builds rows from the current size
    // onwards and would otherwise keep the deleted pointers.
    m_sliders.clear();
    m_labels.clear();
    m_lineMarkers.clear();
    m_selected = -1;
}

// Returns the records that could be read, possibly none, and leaves the file open for the caller
// to close. Entity ids are not in the file; they are given out when the records are placed.
std::vector<teEditorRecord> teReadEditorRecords(FILE* file, const std::wstring& path)
{
    std::vector<teEditorRecord> records;
    int count = 0;
    // The blanks in the format match any white space, including the line breaks that SaveLevel
    // writes around the count.
    if (!file || std::fscanf(file, "LEDSAVE %d ", &count) != 1)
        return records;
    // A count of 250000 is read as 100000. A negative count needs no test, since the loop then
    // does not run.
    if (count > kMostRecords)
        count = kMostRecords;
    for (int i = 0; i < count; ++i)
    {
        float v[10] = {};
        int kind = 0;
        int subKind = 0;
        // The kind stands fourth in the line but has its own variable, so v[3] is already P1. The
        // line <1,2,0,11,3.5,0,50,0.2,0.5,1,0,0> gives position (1, 2, 0), kind 11, p1 3.5, p3 50,
        // p4 to p6 0.2, 0.5, 1 and sub-kind 0.
        if (std::fscanf(file, " <%f,%f,%f,%d,%f,%f,%f,%f,%f,%f,%f,%d>", &v[0], &v[1], &v[2], &kind, &v[3], &v[4],
                        &v[5], &v[6], &v[7], &v[8], &v[9], &subKind) != 12)
        {
            // A short file or a damaged line ends the reading; nothing is placed twice.
            WindowManager::ConsolePrint(L"{f=14;}Warning:{end} editor file <{f=10;}%s{end}>: record %d of %d "
                                        L"cannot be read; the rest is left out",
                                        path.c_str(), i + 1, count);
            break;
        }
        // The finite test is needed beside the limit because a NaN compares false with everything
        // and would pass the second half alone. The offset of the first bad number also picks its
        // name: v[4] is reported as P2.
        const float* bad = std::find_if(v, v + 10, [](float n) {
            return !std::isfinite(n) || std::fabs(n) > teMostEditorMagnitude;
        });
        if (bad != v + 10)
        {
            WindowManager::ConsolePrint(L"{f=14;}Warning:{end} editor file <{f=10;}%s{end}>: record %d: %s is not "
                                        L"finite or beyond %g; the record is skipped",
                                        path.c_str(), i + 1, kRecordFields[bad - v],
                                        static_cast<double>(teMostEditorMagnitude));
            // All twelve fields were consumed, so the reader stands at the next record and can go
            // on, unlike after the failed read above.
            continue;
        }
        teEditorRecord record;
        record.x = v[0];
        record.y = v[1];
        record.z = v[2];
        record.kind = kind;
        record.p1 = v[3];
        record.p2 = v[4];
        record.p3 = v[5];
        record.p4 = v[6];
        record.p5 = v[7];
        record.p6 = v[8];
        record.p7 = v[9];
        record.subKind = subKind;
        records.push_back(record);
    }
    return records;
}

// Writes the placed records, not the history, and reports success only when the new file has taken
// the old one's place. Numbers are written with six decimals, so finer differences are lost on the
// next load.
bool teEditor::SaveLevel(const std::wstring& path)
{
    m_currentPath = path;
    const std::string resolved = WinResolveConfinedPath(path);
    if (resolved.empty())
    {
        WindowManager::ConsolePrint(L"{f=12;}Error:{end} editor file <{f=10;}%s{end}> is outside the game folder",
                                    path.c_str());
        return false;
    }
    // Written beside the file first, so a failed save leaves the old file whole.
    const std::string temporary = resolved + ".saving";
    FILE* file = std::fopen(temporary.c_str(), "w");
    if (!file)
    {
        WindowManager::ConsolePrint(L"{f=12;}Error:{end} editor file <{f=10;}%s{end}> cannot be written",
                                    path.c_str());
        return false;
    }
    bool written = std::fprintf(file, "LEDSAVE\n%d\n", static_cast<int>(m_placed.size())) > 0;
    for (const teEditorRecord& r : m_placed)
        written = written && std::fprintf(file, "<%f,%f,%f,%d,%f,%f,%f,%f,%f,%f,%f,%d>\n", r.x, r.y, r.z, r.kind,
                                          r.p1, r.p2, r.p3, r.p4, r.p5, r.p6, r.p7, r.subKind) > 0;
    // The close comes first in the expression so that it runs even after a failed write. Its
    // result counts because buffered text may reach the disk only now.
    written = (std::fclose(file) == 0) && written;
    std::error_code error;
    if (written)
        std::filesystem::rename(temporary, resolved, error);
    // Covers both a failed write and a failed rename; either way the half-made file is removed and
    // the old one remains.
    if (!written || error)
    {
        std::filesystem::remove(temporary, error);
        WindowManager::ConsolePrint(L"{f=12;}Error:{end} editor file <{f=10;}%s{end}> could not be written whole",
                                    path.c_str());
        return false;
    }
    return true;
}

bool teEditor::LoadLevel(const std::wstring& path)
{
    if (!ArePalettesLoaded())
    {
        LoadStaticPalette();
        LoadPhysicsPalette();
        LoadShatterPalette();
    }
    m_currentPath = path;
    // The file is read before anything is removed: a file that cannot be read changes nothing.
    const std::string resolved = WinResolveConfinedPath(path);
    FILE* file = nullptr;
    // A path that does not resolve is refused without opening anything. The size limit is 100000
    // times 512, or 51,200,000 bytes.
    const WinFileRefusal refusal = resolved.empty() ? WinFileRefusal::Missing
                                                    : WinOpenRegularFile(resolved, kMostEditorFileBytes, &file, nullptr);
    if (!file)
    {
        WindowManager::ConsolePrint(L"{f=14;}Warning:{end} editor file <{f=10;}%s{end}> cannot be read: %S",
                                    path.c_str(), WinFileRefusalText(refusal));
        return false;
    }
    const std::vector<teEditorRecord> records = teReadEditorRecords(file, path);
    std::fclose(file);
    // The entities must go first, because their ids are found only in the records that the next
    // line clears.
    RemovePlacedEntities();
    ClearRecords();
    SetLoadingFlag();
    for (const teEditorRecord& r : records)
    {
        // Set before each placement, so that code run by it sees this record's number. The
        // fraction is cut towards zero: 3.9 gives 3 and -1.5 gives -1.
        m_selectedEmitter = static_cast<int>(std::trunc(r.p4));
        PlaceRecord(r);
    }
    ClearLoadingFlag();
    return true;
}

// Forgets the records but leaves their entities in the world; the selection is an index into the
// list and cannot outlive it.
void teEditor::ClearRecords()
{
    m_history.clear();
    m_placed.clear();
    m_selected = -1;
}

// The reverse half: entities go, while the records stay with ids that no longer name anything.
// LoadLevel therefore clears the records straight afterwards.
void teEditor::RemovePlacedEntities()
{
    teWorld* world = teWorld::GetActive();
    if (!world)
        return;
    for (const teEditorRecord& record : m_placed)
        if (record.entityId >= 0)
            world->RemoveEntity(record.entityId);
}

void teEditor::PlaceRecord(float x, float y, float z, int kind, float p1, float p2, float p3, float p4, float p5,
                           float p6, float p7, int subKind)
{
    teEditorRecord values;
    values.x = x;
    values.y = y;
    values.z = z;
    values.kind = kind;
    values.p1 = p1;
    values.p2 = p2;
    values.p3 = p3;
    values.p4 = p4;
    values.p5 = p5;
    values.p6 = p6;
    values.p7 = p7;
    values.subKind = subKind;
    PlaceRecord(values);
}

// Works on a copy, so the caller's values are untouched by the factory. The history and the placed
// list each get their own copy with the new entity's id, and later slider changes reach only the
// placed one.
void teEditor::PlaceRecord(const teEditorRecord& values)
{
    // The factory may adjust the values; the record keeps them as it left them.
    teEditorRecord record = values;
    record.action = 0;
    record.entityId = CreateObjectOfKind(record.kind, &record.x, &record.y, &record.z, &record.p1, &record.p2,
                                         &record.p3, &record.p4, &record.p5, &record.p6, &record.p7, &record.subKind);
    m_history.push_back(record);
    m_placed.push_back(record);
}
