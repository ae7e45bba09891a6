// The older level editor, as the frame loop sees it: one object for the whole run whose panel is
// updated and drawn only while visible, and which tears itself down first at shut-down.
#pragma once

#include <string>

#include "Editor/LevelRecords.h"

class teEditor
{
public:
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
};

/// The level editor: refreshes its panel's labels while active; torn down second at shut-down.
class teLevelEditor
{
public:
    static teLevelEditor& Get();
    /// Nothing unless the editor is active.
    void Update(float dt);
    void Shutdown();
    bool IsActive() const { return m_active; }
    /// Switched by entering and leaving editor mode; the object factory adds its markers while set.
    void SetActive(bool active) { m_active = active; }

    /// The placed objects' records, the placement template and the level save file.
    teLevelRecordList& GetRecords() { return m_records; }
    void PlaceTemplate(const D3DXVECTOR3& position) { m_records.PlaceTemplate(position); }
    void ClearAll() { m_records.ClearAll(); }
    void RespawnAll() { m_records.RespawnAll(); }
    bool QuickSave(const std::wstring& path) { return m_records.QuickSave(path); }
    bool QuickLoad(const std::wstring& path, bool rebuild) { return m_records.QuickLoad(path, rebuild); }

private:
    bool m_active = false;
    teLevelRecordList m_records;
};

/// The particle editor's shut-down (its panel and edited emitter).
class teParticleEditor
{
public:
    static teParticleEditor& Get();
    void Shutdown();
};

/// The component editor's shut-down (its panel).
class teComponentEditor
{
public:
    static teComponentEditor& Get();
    void Shutdown();
};
