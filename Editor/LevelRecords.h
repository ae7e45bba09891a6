// The level editor's records of the objects it has placed (the live list), the placement template
// that holds the values of the next object to place, and the level save file they are written to
// and read from (QuickSave, QuickLoad). The playing levels build their objects by loading their
// save file with the rebuild flag; the console's SaveLevel and LoadLevel and the editor's keys
// save and load without it.
//
// The objects belong to the active world; a record keeps the object's id only. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Editor/LevelRecord.h"

class Entity;

class teLevelRecordList
{
public:
    teLevelRecordList();
    ~teLevelRecordList();

    /// Template Pos := position, EntityId := -1; the object factory builds it; when an object
    /// was made, ID + 1 and the template (with its markers) is appended to the live list. Then
    /// the template's rotation, scale and extra vectors go back to their defaults (kind, Type,
    /// Val, RECT, ID stay). A fresh template is made when there is none. rePlace is the
    /// factory's: it is cleared before the factory runs, which sets it for the kinds whose
    /// objects play uses up.
    void PlaceTemplate(const D3DXVECTOR3& position);
    /// Queues every placed object for removal, deletes every record's markers, empties the live
    /// list and the selection. The template and the current path stay.
    void ClearAll();
    /// Puts every placed object back as recorded: rePlace records are built anew (ID + 1, their
    /// markers kept) and the template is left without a kind; the others are stopped, rewound and
    /// moved back to Pos and Rot. The list keeps its order; records whose object could not be
    /// built again are dropped; records whose object is gone and that are not rebuilt stay.
    void RespawnAll();
    /// Writes the live list to the level save file at path (inside the game folder): first to
    /// path + ".saving", then renamed over path, so a failed save leaves the old file whole and
    /// says so on the console. Records whose object is gone are left out (with a warning). An
    /// empty path shows the console with "Can't quick save now!!!". True when the file was written.
    bool QuickSave(const std::wstring& path);
    /// Replaces the live list by the file's records. rebuild: a fresh template and the three
    /// palettes loaded again first; the path markers are made only without it. A file that cannot
    /// be opened changes nothing else (console warning). An empty path shows the console with
    /// "Can't quick load now!!!". True when the file was read.
    bool QuickLoad(const std::wstring& path, bool rebuild);

    const std::vector<teLevelRecord>& GetRecords() const { return m_records; }
    std::vector<teLevelRecord>& GetRecords() { return m_records; }
    /// The placement template, or null.
    teLevelRecord* GetTemplate() const { return m_template.get(); }
    /// A new template with the defaults (the old one goes).
    teLevelRecord& MakeTemplate();
    /// No template (editor mode off).
    void DropTemplate() { m_template.reset(); }
    /// The path of the last save or load.
    const std::wstring& GetCurrentPath() const { return m_currentPath; }
    /// The selected record's object id, or -1.
    int GetSelection() const { return m_selection; }
    void Select(int entityId) { m_selection = entityId; }
    /// The live record whose object has the id, or null.
    teLevelRecord* FindByEntity(int entityId);

private:
    class LoadSink;

    /// Writes the live list's lines to an open stream; counts the records left out.
    bool WriteRecords(FILE* file, int& skipped);
    void PutBack(teLevelRecord& record, Entity* entity);

    std::vector<teLevelRecord> m_records;    ///< the live list, in placement order
    std::unique_ptr<teLevelRecord> m_template; ///< owned, or null
    std::wstring m_currentPath;
    int m_selection = -1;
};

/// The levels' quick load and boundary walls (vxRoadLinks) and the console's SaveLevel and
/// LoadLevel reach the level editor's records from now on. Called once the game is registered
/// (App hands it over; tests that run the game call it too).
void teConnectLevelSaveFiles();
