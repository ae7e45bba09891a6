// teEditor: the older level editor. It keeps the records of the objects it placed in its own
// format (teEditorRecord), writes them to the old level save file ("LEDSAVE", the count, one
// "<x,y,z,kind,P1..P7,sub-kind>" line each) and reads such a file back, building each object with
// the old-format factory. The console's SaveEditor and LoadEditor and the tutorial level (its file
// "tutorial") reach it; the controller's minus key forgets its records. Its property panel is
// never shown, so the frame's update and draw of it do nothing. One object for the whole run; it
// tears itself down first at shut-down. Main thread only.
#pragma once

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

    const std::vector<teEditorRecord>& GetPlaced() const { return m_placed; }
    const std::vector<teEditorRecord>& GetHistory() const { return m_history; }
    const std::wstring& GetCurrentPath() const { return m_currentPath; }
    int GetSelectedEmitter() const { return m_selectedEmitter; }

    /// The one object of the class.
    static teEditor& Get();

    /// Nothing unless the property panel is visible. dt in seconds.
    void UpdatePanel(float dt);
    /// Only while the panel is visible.
    void DrawPanel();
    /// Removes the editor's temporary entities and deletes its panel.
    void Shutdown(bool full);

    bool IsPanelVisible() const { return m_panelVisible; }

private:
    bool m_panelVisible = false;
    std::vector<teEditorRecord> m_placed;
    std::vector<teEditorRecord> m_history;
    std::wstring m_currentPath = L"save_test_tutorial.txt";
    int m_selectedEmitter = 0;
};
