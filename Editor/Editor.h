// teEditor: the older level editor. It keeps the records of the objects it placed in its own
// format (teEditorRecord), writes them to the old level save file ("LEDSAVE", the count, one
// "<x,y,z,kind,P1..P7,sub-kind>" line each) and reads such a file back, building each object with
// the old-format factory. The console's SaveEditor and LoadEditor and the tutorial level (its file
// "tutorial") reach it; the controller's minus key forgets its records. Its property panel
// (sliders and labels for the selected record, written back into the record and its object every
// frame, its own camera and two entities floating beside it) is built by SetUpPanel, which the
// running program never calls: there the panel stays hidden and the frame's update and draw of it
// do nothing. The panel's widgets are owned here; its camera and floating entities belong to the
// world and are named by id. One object for the whole run; it tears itself down first at
// shut-down. Main thread only.
//
// The panel's particle page (EditorParticlePage.cpp) edits one emitter of a particle system of
// the active world with all 41 slider rows: direction, spread, acceleration, sizes, lifetimes,
// speeds, the emission time, the rate, the colour mask, the count, the two flags, the capacity
// and the four colour ranges, written into the emitter every frame while the panel and the page
// are on. The system is named by id and looked up in its world each frame, and the edited emitter
// by its index in the system, so a system that leaves the world drops the page before anything
// of it is touched.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Editor/LevelEditor.h"
#include "Editor/LevelRecords.h"
#include "Editor/SubEditors.h"

/// One placed object of the older editor. The parameters are kept as P1, P3, P2, P4..P7.
struct teEditorRecord
{
    int action = 0; ///< 0 placed
    float x = 0.f;
    float y = 0.f;
    float z = 0.f;
    int kind = 0;
    int entityId = -1;
    float p1 = 0.f;
    float p3 = 0.f;
    float p2 = 0.f;
    float p4 = 0.f;
    float p5 = 0.f;
    float p6 = 0.f;
    float p7 = 0.f;
    int subKind = 0;
};

/// Reads the records of an older-editor file ("LEDSAVE", a count, then one
/// "<x,y,z,kind,p1,...,p7,subKind>" a record) from an open stream. A record with a number that is
/// not finite or beyond teMostEditorMagnitude is skipped with a console line naming the file and
/// field; a record that does not parse ends the reading with a line. Not retained: file.
std::vector<teEditorRecord> teReadEditorRecords(FILE* file, const std::wstring& path);

/// Largest magnitude of a coordinate or parameter in an older-editor record: far beyond any level,
/// and small enough that every parameter converts to an int.
constexpr float teMostEditorMagnitude = 1.0e6f;

class Entity;
class ParticleEmitter;
class ParticleSystem;
class teBasicCamera;
class teEditorDraw;
class teGuiElement;
class teGuiLabel;
class teGuiSlider;
class teWorld;

class teEditor
{
public:
    /// Writes the placed records (the current path becomes path); false when the file could not
    /// be written whole (the old file is then left as it was).
    bool SaveLevel(const std::wstring& path);
    /// Replaces the placed objects by the file's. A file that cannot be read changes nothing;
    /// reading stops at the first line that is not a record (console warning). False when the
    /// file could not be read.
    bool LoadLevel(const std::wstring& path);
    /// Forgets the records; the objects stay in the world.
    void ClearRecords();
    /// Asks the active world to remove every placed record's object.
    void RemovePlacedEntities();
    /// Builds the object with the old-format factory and keeps its record.
    void PlaceRecord(float x, float y, float z, int kind, float p1, float p2, float p3, float p4, float p5,
                     float p6, float p7, int subKind);
    /// As above with the position, kind, parameters and sub-kind of the record; its action and
    /// entity id are not read.
    void PlaceRecord(const teEditorRecord& values);

    const std::vector<teEditorRecord>& GetPlaced() const { return m_placed; }
    const std::vector<teEditorRecord>& GetHistory() const { return m_history; }
    const std::wstring& GetCurrentPath() const { return m_currentPath; }
    int GetSelectedEmitter() const { return m_selectedEmitter; }

    teEditor();
    /// Releases the lists and the path markers it still holds; the world is not touched.
    ~teEditor();

    /// The one object of the class.
    static teEditor& Get();

    /// Rows of the slider and label lists: the most the panel shows at once (its particle rows).
    static constexpr int kSliderRows = 41;
    /// Offsets of the two floating entities from the panel camera.
    static const float kFloatOffsets[2][3];

    /// Makes the panel and shows it: the five widgets, the slider and label rows (hidden), a
    /// camera of the active world put on the screen viewport (the viewport's camera is kept) and
    /// the two floating entities. Nothing when it is already shown or without an active world.
    void SetUpPanel();
    /// The record of the placed list with that index becomes the selected one (-1: none).
    void SelectRecord(int index);
    /// Nothing unless the property panel is visible: the sliders of the selected record's kind
    /// refreshed when the record changed, their values written into its object and the record,
    /// the widgets, and the floating entities moved beside the camera.
    void UpdatePanel(float dt);
    /// Only while the panel is visible: the five widgets, the sliders, the labels.
    void DrawPanel();
    /// Removes the floating entities (removeTemporaries), gives the viewport its camera back,
    /// stores the selected record in the history with action 4 and deletes every widget.
    /// Without removeTemporaries the scene is restored instead (deferred shading, the placed
    /// objects shown, the floating entities hidden).
    void Shutdown(bool removeTemporaries);

    /// Ranges and values of the selected record's sliders, once per record (unless frozen).
    void RefreshPanelRanges();
    /// The sliders' values into the selected record's object and into the record.
    void ApplyPanelValues();

    bool IsPanelVisible() const { return m_panelVisible; }
    const teEditorRecord* GetSelectedRecord() const;
    const std::vector<teGuiSlider*>& GetSliders() const { return m_sliders; }
    const std::vector<teGuiLabel*>& GetLabels() const { return m_labels; }
    teGuiElement* GetWidget(int index) const { return index >= 0 && index < 5 ? m_widgets[index] : nullptr; }
    const std::vector<int>& GetFloatingIds() const { return m_floatingIds; }
    int GetPanelCameraId() const { return m_panelCameraId; }
    /// A path marker holder the panel owns until shut-down.
    void AdoptLineMarker(std::unique_ptr<teEditorDraw> marker);
    size_t GetLineMarkerCount() const { return m_lineMarkers.size(); }
    void SetProgressPassive(bool passive) { m_progressPassive = passive; }
    void SetRangesFrozen(bool frozen) { m_rangesFrozen = frozen; }
    /// What the scene's deferred shading is set back to when shut down without removing.
    void SetDeferredShadingFlag(bool on) { m_deferredShading = on; }

    // --- The particle page ----------------------------------------------------------------------

    /// The page is updated with the panel. Switching it off hides its rows.
    void SetParticlePageOn(bool on);
    bool IsParticlePageOn() const { return m_particlePageOn; }
    /// The system the page edits, a system of the active world (null: none). Not retained: the
    /// page finds it by id in that world every frame. The next update applies the selected
    /// emitter number to it.
    void SetParticleSystem(ParticleSystem* system);
    /// The page's system while it is still in the world it was given in, or null.
    ParticleSystem* GetParticleSystem() const;
    /// 0 the whole system, n its emitter n - 1 (read when the page is next updated).
    void SelectEmitter(int number) { m_selectedEmitter = number; }
    /// The emitter the page edits, or null.
    ParticleEmitter* GetEditedEmitter() const;
    bool IsParticlePageShown() const { return m_particlePageShown; }
    /// Only with an edited emitter: every row shown with its range and the emitter's value.
    void SetUpParticlePanel();
    /// A newly selected emitter number applied to the system (emitter n alone emits, or 0: all
    /// restart); then the edited emitter takes every row's value and the labels are printed.
    /// Nothing is touched without a system or an edited emitter.
    void UpdateParticlePanel();

private:
    /// The selected record's object in the active world, or null.
    Entity* SelectedObject() const;
    /// The panel's entity with that id while it is in the world the panel was made in.
    Entity* PanelEntity(int id) const;
    /// Slider row: range, value, shown, label printed.
    void SetUpRow(int row, float min, float max, float value);
    /// Label row printed with its slider's value.
    void PrintRow(int row);
    /// The page's rows hidden and the page marked not shown.
    void HideParticlePage();
    /// The edited emitter takes the rows' values; the labels are printed.
    void ApplyParticleRows(ParticleEmitter& emitter);

    bool m_panelVisible = false;
    teBasicCamera* m_savedCamera = nullptr;
    int m_panelCameraId = -1;
    teWorld* m_panelWorld = nullptr; ///< the world of the camera and the floating entities
    teGuiElement* m_widgets[5] = {};
    std::vector<teGuiSlider*> m_sliders;
    std::vector<teGuiLabel*> m_labels;
    /// Index into the placed records (a pointer would not survive the list growing).
    int m_selected = -1;
    std::vector<int> m_floatingIds;
    std::vector<std::unique_ptr<teEditorDraw>> m_lineMarkers;
    bool m_progressPassive = false;
    bool m_rangesFrozen = false;
    bool m_deferredShading = true;
    static int s_lastRefreshedId;
    std::vector<teEditorRecord> m_placed;
    std::vector<teEditorRecord> m_history;
    std::wstring m_currentPath = L"save_test_tutorial.txt";
    int m_selectedEmitter = 0;

    bool m_particlePageOn = false;
    bool m_particlePageShown = false;
    int m_particleSystemId = -1;
    teWorld* m_particleWorld = nullptr; ///< compared only: the world the system was given in
    int m_emitterSeen = 0;              ///< the selected emitter number applied last
    int m_editedEmitter = -1;           ///< index in the system, -1 none
    float m_particlesLeftShown = 0.f;   ///< "Particles to emit" as the page was set up
};
