// vxGameplayController: turns the keyboard, the mouse and pad 0 into the player's actions while a
// level is played, steers the camera in the free and pad camera modes, and carries the in-game
// debug keys (comma: motion blur, 0: level editor on and off, minus: clear the older editor's
// records).
//
// One static object. A level's Resume hands it the player and the camera; LevelPause clears
// both. Its HandleInput runs once per frame from the playing state's HandleInput slot: the debug
// keys always; then, while the level editor is on, the editor's input chain and nothing else;
// otherwise the camera mode (free or pad, when set) and the player's control.
//
// Play controls: A and D move (harder while reversing), Space jumps, the left mouse button fires
// (one score point per held frame) and spins the guns up, the wheel cycles the weapon, left Shift
// asks for bullet time, Q and E change to the unlocked forms, the right mouse button launches a
// ground pound in the tank-ball form, Escape keeps the frame for the pause menu and pushes it.
// Pad 0, when connected: the left stick moves, the right trigger jumps (once per pull), the right
// stick fires, the left trigger asks for bullet time (after the keyboard, so it decides).
//
// The level editors sit above the game: they hand the controller their calls (vxEditorCalls);
// an empty call is skipped. Main thread only.
#pragma once

#include <functional>

class Entity;
class teBasicCamera;

/// What the controller calls in the level editors.
struct vxEditorCalls
{
    std::function<void()> enter;        ///< the level editor switched on (and the edit-mode flag set)
    std::function<void()> leave;        ///< switched off (and the edit-mode flag cleared)
    std::function<void()> handleInput;  ///< the editor's input chain, once per frame while on
    std::function<void()> clearRecords; ///< the older editor's record lists emptied
};

class vxGameplayController
{
public:
    /// Mouse, stick and trigger values inside +-this are at rest.
    static constexpr float kDeadBand = 0.0004887581f;

    /// The static object (all fields clear at start).
    static vxGameplayController& GetInstance();

    /// Borrowed; the level's Resume sets them, LevelPause clears them.
    void SetPlayer(Entity* player) { m_player = player; }
    void SetCamera(teBasicCamera* camera) { m_camera = camera; }
    void SetFreeCamera(bool on) { m_freeCamera = on; }
    void SetPadCamera(bool on) { m_padCamera = on; }
    /// Whether the level editor is switched on (level states must not react while editing).
    bool IsEditorActive() const { return m_editorActive; }

    /// Once per frame, from the top state's HandleInput (see the banner for the order).
    void HandleInput();

    /// Comma flips motion blur (the first press turns it off), 0 switches the level editor (on:
    /// the physics world paused, its debug drawing on, the HUD hidden; off: physics running, the
    /// HUD shown), minus clears the older editor's records. Each on the frame the key goes down.
    void DebugKeys();
    /// With a camera: the mouse turns it (yaw and pitch by dt x delta x pi/10), the arrows move it
    /// by 150 x dt; dt the unscaled frame time.
    void FreeCamera();
    /// With a camera: pad 0's right stick turns it by 0.025 per frame (pitch inverted).
    void PadCamera();
    /// The player's control by keyboard, mouse and pad 0. Without a player it only fetches the
    /// active world's player, which it drives from the next frame.
    void PlayerControl();

    /// The editors' calls (copied); a default-constructed set clears them.
    static void SetEditorCalls(const vxEditorCalls& calls);

    Entity* GetPlayer() const { return m_player; }
    teBasicCamera* GetCamera() const { return m_camera; }
    bool IsFreeCamera() const { return m_freeCamera; }
    bool IsPadCamera() const { return m_padCamera; }
    /// The state comma flips (true at start).
    static bool IsMotionBlurSwitchOn() { return s_motionBlur; }

private:
    vxGameplayController() = default;

    void ToggleEditor();
    /// The horizontal moves of the keyboard and the left stick: harder while reversing.
    void Move(bool left);

    bool m_freeCamera = false;
    teBasicCamera* m_camera = nullptr; ///< borrowed
    Entity* m_player = nullptr;        ///< borrowed; a tePlayer
    bool m_padCamera = false;
    bool m_editorActive = false;
    static bool s_padJumpLatch; ///< the right trigger was down in the previous frame
    static bool s_motionBlur;
};

/// The HandleInput slot most playing states share: the controller's HandleInput.
void LevelHandleInput();
