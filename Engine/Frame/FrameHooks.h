// What the frame shell calls in the game above it. The engine names no game class: App/Main fills
// these once, before GameCore::Initialize, with the game's first state, its HUD and its editors.
// Each entry may be empty; an empty entry is skipped, so a bare GameCore (the engine's own tests)
// runs the frame with no game at all.
//
// The frame calls them in its fixed order:
// - firstState: PushFirstState changes to the state it gives (null: no state).
// - createHUD: last step of CreateManagers (the HUD loads its resources and builds itself there).
// - updateHUD: each frame after the world's step and the resource poll, with the unscaled dt,
//   unless the top state is loading.
// - holdHUD: GameState::StartLoading hides and freezes the HUD before the loader thread starts.
// - destroyHUD: Shutdown, after the worlds and GUI containers are gone, before the network.
// - updateEditors: each frame the device is usable, before the top state's update (unscaled dt).
// - drawEditors: over the final image, after the GUI container and the states, before the profiler.
// - shutdownEditors: the first step of Shutdown.
// Main thread only.
#pragma once

#include <functional>

class GameState;

struct teFrameHooks
{
    std::function<GameState*()> firstState;
    std::function<void()> createHUD;
    std::function<void(float dt)> updateHUD;
    std::function<void()> holdHUD;
    std::function<void()> destroyHUD;
    std::function<void(float dt)> updateEditors;
    std::function<void()> drawEditors;
    std::function<void()> shutdownEditors;
};

/// The process-wide hooks (empty until the game fills them).
teFrameHooks& teGetFrameHooks();
