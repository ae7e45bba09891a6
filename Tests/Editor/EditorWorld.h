// The editor tests' level: the game's frame shell (GameFixture) with a pushed world and physics
// world, the palette files copied in beside the content, and the level editor's records, template,
// active flag and palettes reset before and after each test; the window's messages (a mouse move)
// pumped through a frame as the editors' input arrives. EditorLevel makes that world a playing
// level, as the level editor is entered from one.
#pragma once

#include <string>
#include <vector>

#include "Editor/Editor.h"
#include "Engine/Frame/GameState.h"
#include "Engine/Scene/World.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/GameFixture.h"

class teBasicCamera;

class EditorWorld : public GameFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// A fresh world replaces the current one (the level after a level change).
    void ReplaceWorld();
    /// The queued removals carried out and the dead entities deleted.
    void Settle();
    /// Every console line printed while fn runs (without markup).
    template <class Fn> std::vector<std::wstring> Console(Fn fn);
    /// The window's queued messages handed on, then one frame.
    void Pump();
    /// The mouse moved to the window point (and pumped).
    void MoveTo(int x, int y);
    /// The key pressed for one frame, then released for one.
    void Tap(int key);
    /// The mouse moved to the window point and the button (0 left, 1 right) pressed for one frame,
    /// then released.
    void Click(int x, int y, int button = 0);
    /// The centre of the first editor panel button of the role; false when there is none.
    bool ButtonCentre(int role, int& x, int& y);
    /// A left click on the middle of the first editor panel button of the role; false (and no
    /// click) when there is none.
    bool ClickButton(int role);
    /// Whether the world lists the entity in the category.
    bool InCategory(Entity* entity, int category) const;

    teLevelEditor& editor() { return teLevelEditor::Get(); }
    teLevelRecordList& records() { return teLevelEditor::Get().GetRecords(); }

    teWorld* world = nullptr; ///< owned by the frame shell's stack
};

template <class Fn> std::vector<std::wstring> EditorWorld::Console(Fn fn)
{
    return teCaptureConsole(fn);
}

/// A playing level as far as the editor sees it: its input goes to the controller.
class EditorPlayingScreen : public GameState
{
public:
    void Load() override {}
    void Init() override {}
    void Resume() override {}
    void HandleInput() override;
    void Update(float) override {}
    void Draw() override {}
    void Pause() override {}
    void Free() override {}
    void Unload() override {}
};

/// The editor's world as a playing level: the playing screen is the current state, a level camera
/// 20 units in front of the ground plane (a free camera looks down -z) is the screen viewport's,
/// and the renderer draws the world, as a level's Resume hands it over; a test that leaves the
/// editor on has it switched off (0) before the world goes.
class EditorLevel : public EditorWorld
{
protected:
    void SetUp() override;
    void TearDown() override;

    /// A fresh level camera in the world, 20 units in front of the ground plane, made the screen
    /// viewport's.
    void MakeLevelCamera();

    teBasicCamera* levelCamera = nullptr; ///< owned by the world

private:
    EditorPlayingScreen m_screen;
};
