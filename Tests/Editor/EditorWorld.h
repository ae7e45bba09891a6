// The editor tests' level: the game's frame shell (GameFixture) with a pushed world and physics
// world, the palette files copied in beside the content, and the level editor's records, template,
// active flag and palettes reset before and after each test; the window's messages (a mouse move)
// pumped through a frame as the editors' input arrives.
#pragma once

#include <string>
#include <vector>

#include "Editor/Editor.h"
#include "Engine/Scene/World.h"
#include "Tests/Support/GameFixture.h"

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
    /// The mouse moved to the window point and its left button pressed for one frame, then released.
    void Click(int x, int y);
    /// The centre of the first editor panel button of the role; false when there is none.
    bool ButtonCentre(int role, int& x, int& y);
    /// Whether the world lists the entity in the category.
    bool InCategory(Entity* entity, int category) const;

    teLevelEditor& editor() { return teLevelEditor::Get(); }
    teLevelRecordList& records() { return teLevelEditor::Get().GetRecords(); }

    teWorld* world = nullptr; ///< owned by the frame shell's stack
};

std::vector<std::wstring> EditorWorldCapture(bool start);

template <class Fn> std::vector<std::wstring> EditorWorld::Console(Fn fn)
{
    EditorWorldCapture(true);
    fn();
    return EditorWorldCapture(false);
}
