// The loading screen: a camera gliding along a wide purple particle plane, with "Loading" and
// zero to three dots counting in the lower right corner (a dot more every half second). Whoever
// starts a background load enters it with the state to go to (SetNextState) and, from any
// thread, tells it when the load has ended (LoadingEnded); once that has happened and the
// resource manager has no background load running, it changes to that state. Without a next
// state it stays. Nothing in the game enters it.
//
// One static object; its world owns the camera and the plane, its GUI container the label.
#pragma once

#include <atomic>

#include "Engine/Frame/GameState.h"

class PlaneEmitter;
class teGuiLabel;
class teTimer;

class vxGSLoading : public GameState
{
public:
    static vxGSLoading& Get();

    /// World, GUI container, physics world, the camera at x -2500 turned along the plane, the
    /// plane, the label and the timer; no dots.
    void Load() override;
    void Init() override {}
    /// Motion blur, deferred shading, the camera and world to the renderer and the controller,
    /// the HUD hidden, the timer started.
    void Resume() override;
    /// LevelHandleInput.
    void HandleInput() override;
    /// The camera moves 60 units a second (back to -2500 past 2100), the dots count, and the
    /// state changes once the load has ended.
    void Update(float dt) override;
    void Draw() override {}
    /// The controller without camera and free-camera mode, motion blur off, the HUD shown.
    void Pause() override;
    void Free() override {}
    /// Pops the GUI container and the world, deletes the timer.
    void Unload() override;

    /// Where to go when the load has ended (null: stay). Main thread.
    void SetNextState(GameState* next) { m_next = next; }
    GameState* GetNextState() const { return m_next; }
    /// The load has ended; safe from any thread.
    void LoadingEnded() { m_ended = true; }

    teGuiLabel* GetLabel() const { return m_label; }
    PlaneEmitter* GetPlane() const { return m_plane; }
    int GetDots() const { return m_dots; }

    /// The label's text for 0 to 3 dots.
    static const wchar_t* LabelText(int dots);

private:
    teGuiLabel* m_label = nullptr; ///< owned by the GUI container
    float m_lastChange = 0.f;
    int m_dots = 0;
    teTimer* m_timer = nullptr;       ///< owned
    PlaneEmitter* m_plane = nullptr;  ///< owned by the world
    GameState* m_next = nullptr;      ///< borrowed static state
    std::atomic<bool> m_ended{false};
};
