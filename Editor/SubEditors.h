// The level editor's sub-editors: the component editor (a panel of component-type buttons read
// from "EditorFiles\ComponentButtons.tup" on its first opening), the particle editor (opened on
// the selected object's first emitter) and object-editor mode (a flag: while on, clicks on empty
// ground neither place nor delete). The level editor's input chain opens and closes them; each is
// one static object, torn down by the frame shell's shut-down. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "Editor/EditorPanel.h"

class Entity;
class ParticleEmitter;
class teWorld;

class teComponentEditor
{
public:
    static teComponentEditor& Get();
    /// open := true; the first opening reads the button file; the panel shows its buttons.
    void Open();
    /// open := false; the panel hides its buttons.
    void Close();
    bool IsOpen() const { return m_open; }
    /// The clicked button's component type when the left button goes down over one; otherwise
    /// whether the middle button is held (1 or 0).
    int HandleInput();
    /// While open: the panel's widgets.
    void Update(float dt);
    void DrawPanel();
    /// The panel is destroyed.
    void Shutdown();
    teEditorPanel* GetPanel() const { return m_panel.get(); }
    const std::map<std::string, int>& GetComponentTypes() const { return m_types; }
    void FillDictionaries();

private:
    bool m_open = false;
    bool m_loaded = false;
    std::map<std::string, int> m_types;
    std::unique_ptr<teEditorPanel> m_panel;
};

/// The particle editor: 34 sliders and a "Use world transform " check box bound to one emitter.
/// The values the sliders show are written back into the emitter every frame while it is open
/// (the particle counts as whole numbers). When the object that holds the emitter leaves the
/// world (or the level changes) the editor closes before it touches the emitter again.
class teParticleEditor
{
public:
    static constexpr int kSliderCount = 34;

    static teParticleEditor& Get();
    /// The editor takes the first emitter of the object's particle system component; false when
    /// it has none.
    bool TakeEmitterOf(Entity* object);
    /// An emitter of no object (tests); it must outlive the editor's use of it.
    void SetEmitter(ParticleEmitter* emitter)
    {
        m_emitter = emitter;
        m_objectId = -1;
        m_world = nullptr;
    }
    /// active := true and a panel for the emitter; without an emitter it closes at once.
    void Open();
    void BuildPanel();
    /// active := false, no emitter, the panel destroyed.
    void Close();
    bool IsActive() const { return m_active; }
    ParticleEmitter* GetEmitter() const { return m_emitter; }
    teEditorPanel* GetPanel() const { return m_panel.get(); }
    /// While open: the widgets, then their values into the emitter.
    void Update(float dt);
    void DrawPanel();
    void Shutdown();

private:
    void ReadEmitter();
    void WriteEmitter();

    bool m_active = false;
    ParticleEmitter* m_emitter = nullptr; ///< borrowed from the edited object
    int m_objectId = -1;                  ///< the object that holds the emitter, -1 none
    Entity* m_object = nullptr;
    teWorld* m_world = nullptr;           ///< the object's world
    std::unique_ptr<teEditorPanel> m_panel;
    float m_values[kSliderCount] = {};
    bool m_worldTransform = false;
};

class teObjectEditor
{
public:
    static teObjectEditor& Get();
    void Enable() { m_enabled = true; }
    void Disable() { m_enabled = false; }
    bool IsEnabled() const { return m_enabled; }

private:
    bool m_enabled = false;
};
