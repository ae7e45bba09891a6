// teGameStateGuiEditor: a game state for laying out push buttons by hand. It makes buttons in its
// own GUI container, gives each a tweak bar ("Button <id>") in which its textures, sounds,
// shaders, position, rotation, scale, size and tab stop are edited live, and saves the buttons
// to, or loads them from, a GUI layout file (a tagged file: one "gui_element" group per button,
// name + ".xml"). The main bar "GUI Elements" holds the element count, the file names and the
// create / save / load buttons. Escape pops the state.
//
// The state starts the tweak-bar layer when nothing else has, and draws the bars in its Draw.
// Save and load errors are printed on the console; a typed file name must stay inside the game
// folder; a load replaces the buttons shown (a file loaded twice does not double them).
// Main thread only.
#pragma once

#include <list>
#include <map>
#include <string>

#include "Engine/Frame/GameState.h"

class teBasicCamera;
class teGuiButton;
class teGuiContainer;
typedef struct CTwBar TwBar;

class teGameStateGuiEditor : public GameState
{
public:
    static teGameStateGuiEditor& Get();

    void Load() override;
    void Init() override {}
    void Resume() override;
    void HandleInput() override;
    void Update(float dt) override;
    void Draw() override;
    void Pause() override {}
    void Free() override {}
    void Unload() override;

    /// A default button (198 x 60 at the corner, the accept textures) with its bar.
    void CreateButton();
    /// Every button into save name + ".xml"; false (console error) when it could not be written.
    bool SaveLayout();
    /// The buttons of load name + ".xml" replace those shown; false (console error) when the file
    /// could not be read (the buttons shown then stay).
    bool LoadLayout();
    void AddButtonBar(teGuiButton* button);

    std::string& SaveName() { return m_saveName; }
    std::string& LoadName() { return m_loadName; }
    const std::list<teGuiButton*>& GetButtons() const { return m_buttons; }

private:
    void RemoveButtons();

    teGuiContainer* m_container = nullptr; ///< pushed by Load
    std::string m_name;
    std::string m_saveName;
    std::string m_loadName;
    std::list<teGuiButton*> m_buttons; ///< owned by the container
    std::map<int, TwBar*> m_bars;
    teBasicCamera* m_camera = nullptr; ///< owned by the world
    TwBar* m_mainBar = nullptr;
    int m_elementCount = 0;
    bool m_startedTweakBars = false;
};
