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

class teParticleEditor
{
public:
    static teParticleEditor& Get();
    /// The editor takes the first emitter of the object's particle system component; false when
    /// it has none.
    bool TakeEmitterOf(Entity* object);
    void Open();
    void Close();
    bool IsActive() const { return m_active; }
    ParticleEmitter* GetEmitter() const { return m_emitter; }
    void Shutdown();

private:
    bool m_active = false;
    ParticleEmitter* m_emitter = nullptr; ///< borrowed from the edited object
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
