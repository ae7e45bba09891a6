// The guided tutorial: instruction cards and voice lines appear as the player walks right along
// the corridor, a bomb dropper rains bombs on a stretch of it, a checklist asks the player to take
// each of the three forms (ticking each with a rising chime, then a "great job" card) and the goal
// at x -400 ends the level (won: the water level). It also loads the older editor's level file
// "tutorial" when the older editor has handed over its loader (without it the course plays as
// built). Nothing in the game's chain enters it. One static object; the world owns every entity.
#pragma once

#include <functional>
#include <string>

#include "Engine/Frame/GameState.h"
#include "Vexil/States/TestLevelSlots.h"

class teInstructionBoard;

class vxGSLevelT02 : public GameState
{
public:
    /// The older editor's level loader (file name); set by the program once the editor exists.
    using OldLevelLoader = std::function<void(const std::string& file)>;

    static vxGSLevelT02& Get();

    /// World, GUI container, physics world; status 2; the builder; the HUD reset for 120 s;
    /// gravity (0, -20), air drag 0.00015.
    void Load() override;
    /// The player's weapon; the looped "Perfect" track started; the checklist reset.
    void Init() override;
    /// TestLevelResume.
    void Resume() override;
    /// LevelHandleInput.
    void HandleInput() override;
    /// Playing: UpdateChecklist; won: change to the water level. Life and score into the HUD.
    void Update(float dt) override;
    void Draw() override {}
    /// LevelPause.
    void Pause() override;
    void Free() override {}
    /// Pops the GUI container and the world.
    void Unload() override;

    /// The second camera follows the first; while the checklist is active the player's form
    /// ticks its card (after the player has once left the light sphere), with its chime; all
    /// three ticked for more than 0.25 s: the cards clear and the "great job" card shows 3 s.
    void UpdateChecklist(float dt);

    static void SetOldLevelLoader(OldLevelLoader loader) { OldLoader() = std::move(loader); }

    const vxTestLevelScene& GetScene() const { return m_scene; }
    int* GetStatusWord() { return &m_scene.status; }
    teInstructionBoard* GetCard(int form) const { return form >= 0 && form < 3 ? m_cards[form] : nullptr; }
    bool IsChecklistActive() const { return m_active; }
    bool* GetChecklistFlag() { return &m_active; }
    bool IsFormDone(int form) const { return form >= 0 && form < 3 && m_done[form]; }
    int GetFormsCounted() const { return m_formsCounted; }
    int GetFramesOutOfLightSphere() const { return m_frames; }
    /// The "great job" card the checklist made, or null.
    teInstructionBoard* GetPraise() const { return m_praise; }

private:
    void BuildCourse();
    static OldLevelLoader& OldLoader();

    vxTestLevelScene m_scene;
    /// By form: 0 light sphere, 1 tank ball, 2 blast orb (owned by the world).
    teInstructionBoard* m_cards[3] = {};
    teInstructionBoard* m_praise = nullptr; ///< owned by the world
    int m_frames = 0;
    bool m_active = false;
    bool m_firstFrame = true;
    bool m_done[3] = {};
    bool m_counted[3] = {};
    int m_formsCounted = 0;
    float m_clock = 0.f;
};
