// teLevelEditor: the in-game level editor. A playing level switches it on and off with the
// gameplay controller's "0" key: while on, the level's physics is paused (by the controller), the
// editor's free camera replaces the level camera, its panel of buttons chooses what a click places
// or opens a sub-editor, and the frame's input goes to the editor's input chain (HandleInput)
// instead of the player: files (Ctrl+S / Ctrl+L, Return respawns), paths (left Ctrl + clicks),
// sub-editors (Q, W, Escape), panel buttons, variant keys (period / comma), mouse editing of the
// object the world's picking finds under the cursor (an object standing in the play plane only
// where the cursor's ground point lies on it; a drag moves it, keeping where it was grabbed;
// with left Shift scales, Space rotates, left Alt edits its values; the wheel raises it, L locks
// it; its meshes show their box and sphere while it is selected), the editor camera (left Alt +
// middle / right drag, the wheel), and placement (left click places the chosen kind at the ground point, right click
// deletes).
//
// One static object. It keeps the live list of placed objects (teLevelRecordList), which lives
// on while editor mode is off. Its panel and type label live in the panel's own GUI container, so
// a level change in editor mode leaves no widget behind; the editor camera is an entity of the
// world that was active at Enter and is used only while that world is (checked by id). The
// selection is the object's id, never a reference into the list. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "Editor/EditorPanel.h"
#include "Editor/LevelRecords.h"

class Entity;
class teBasicCamera;
class teGuiLabel;
class teUseLine;
class teWorld;

class teLevelEditor
{
public:
    static teLevelEditor& Get();

    /// Switches editor mode on (see the banner); the first entry of the process reads the
    /// dictionaries, the button file and the palettes.
    void Enter();
    /// Switches editor mode off: the level camera back, the template dropped, the panel hidden.
    void Leave();
    /// While on: the panel's widgets and bound labels. dt in seconds.
    void Update(float dt);
    /// While on: the panel and the type label, over the frame.
    void DrawPanel();
    /// At the end of the process, on or off.
    void Shutdown();
    bool IsActive() const { return m_active; }
    /// The active flag alone (tests and benchmarks that build levels with the markers on).
    void SetActive(bool active) { m_active = active; }

    void FillDictionaries();
    /// The template placed where the cursor pixel meets the ground plane; false (nothing placed)
    /// when the ray does not meet it.
    bool PlaceAtMouse(int x, int y);
    /// The point where the cursor's ray meets z = 0; false when it is parallel to the plane or
    /// meets it behind the camera.
    bool GroundPoint(int x, int y, D3DXVECTOR3& point) const;

    /// The input chain, once a frame while on.
    void HandleInput();
    bool HandleFileKeys();
    bool HandlePathKeys();
    bool HandleSubEditorKeys();
    bool HandleButtons();
    bool HandleTypeKeys();
    bool HandleMouseEdit();
    bool HandleCameraInput();
    bool HandlePlacementClick();

    /// Mouse editing of the selected record and its object.
    bool SelectByEntity(int id);
    /// Selects the placed object under the pixel (PickAt) and grabs it there.
    bool SelectAt(int x, int y);
    /// The entity of the active world under the pixel (teWorld::PickEntity), or -1. An object
    /// that stands in the play plane (its box spans z = 0) is under the pixel only where the
    /// cursor's ground point lies on it: a ray that passes over the ground and meets its box
    /// further back is a click in the open.
    int PickAt(int x, int y) const;
    /// The selected object follows the cursor's ground point, keeping the offset it had from it
    /// when it was grabbed (a click without a move leaves it where it is).
    void MoveSelected(int x, int y);
    void ScaleSelected(float a, float b, float c);
    void RotateSelected(float a, float b, float c);
    void EditValues(float a, float b, float c, bool second);
    void ShowValueLabels();
    void DeleteAt(int x, int y);
    void RemovePathAt(int x, int y);
    void AddPathPointAt(int x, int y);

    /// The placed objects' records, the placement template and the level save file.
    teLevelRecordList& GetRecords() { return m_records; }
    void PlaceTemplate(const D3DXVECTOR3& position) { m_records.PlaceTemplate(position); }
    void ClearAll()
    {
        m_records.ClearAll();
        ShowSelectionBounds();
    }
    void RespawnAll()
    {
        m_records.RespawnAll();
        ShowSelectionBounds();
    }
    bool QuickSave(const std::wstring& path) { return m_records.QuickSave(path); }
    bool QuickLoad(const std::wstring& path, bool rebuild) { return m_records.QuickLoad(path, rebuild); }

    teEditorPanel* GetPanel() const { return m_panel.get(); }
    teGuiLabel* GetTypeLabel() const { return m_typeLabel; }
    /// The editor camera while its world is the active one, else null.
    teBasicCamera* GetEditorCamera() const;
    const std::map<std::string, int>& GetKinds() const { return m_kinds; }
    /// The selected record, or null.
    teLevelRecord* Selected() { return m_records.FindByEntity(m_records.GetSelection()); }

private:
    teLevelEditor() = default;
    void LoadButtonFile();
    /// The handlers of HandleInput, in order, until one ends the chain.
    void RunInputChain();
    /// The selection := the entity id (-1 for none), its meshes' debug volumes shown.
    void Select(int id);
    /// The grab offset: the selected record's position less the cursor's ground point.
    void GrabSelected(int x, int y);
    /// The selected object's meshes show their debug volumes, the previous selection's no longer.
    void ShowSelectionBounds();
    void RefreshTypeLabel();
    /// The selected record's object in the active world, or null.
    Entity* SelectedObject() const;
    void DropEditorCamera(bool restore);
    void EditTriggerValues(teLevelRecord& record, Entity* object, float dx, float dy, float dz, bool second);
    /// The line a path point extends: a moving platform's curve, a directive trigger's own line.
    static teUseLine* PathOf(const teLevelRecord& record, Entity* object);

    bool m_active = false;
    teLevelRecordList m_records;
    std::unique_ptr<teEditorPanel> m_panel;
    std::map<std::string, int> m_kinds;
    std::map<std::string, int> m_buttonKeys;
    teGuiLabel* m_typeLabel = nullptr; ///< owned by the panel's container
    teBasicCamera* m_savedCamera = nullptr;
    teBasicCamera* m_editorCamera = nullptr; ///< an entity of m_cameraWorld
    int m_editorCameraId = -1;
    teWorld* m_cameraWorld = nullptr;
    bool m_dragIdle = true;
    D3DXVECTOR2 m_grabOffset{0.f, 0.f}; ///< the selected object's position less the grab point
    bool m_spaceHeld = false;
    int m_valueLabelsRecord = -1;
    int m_boundsShown = -1; ///< the entity whose meshes show their debug volumes
    bool m_firstEntry = true;
};

/// The gameplay controller's "0" key, its input hand-over and its minus key reach the editors
/// from now on (App hands it over; tests that run the game call it too).
void teConnectLevelEditor();
