// The older level editor, as the frame loop sees it: one object for the whole run whose panel is
// updated and drawn only while visible, and which tears itself down first at shut-down.
#pragma once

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

private:
    bool m_active = false;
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
