// The game's frame shell run inside a test: the real GameCore (window, device, renderer,
// resources, audio on the dummy driver, the HUD, editors and links as the program hands them
// over) in a fresh folder
// that mirrors the repository's content with its own engine.ini (a small window), on the fake
// clock (each frame lasts frameSeconds) and the test input devices, without the tuning server.
// Scripted input is applied before each frame's input update: keys held, keys tapped (down for
// one frame), the mouse through window messages, which each frame takes first as GameCore::Run
// does.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Engine/Frame/GameCore.h"
#include "Tests/Support/TempDir.h"

class GameState;

class teTestCore : public GameCore
{
public:
    /// Seconds of fake time each frame lasts.
    double frameSeconds = 1.0 / 30.0;
    /// Called at the start of every frame, before input is read (set keys there).
    std::function<void(uint32_t frame)> beforeFrame;

    void UpdateSystems() override;
    void StartPostprocessServer() override {}
    void UpdatePostprocessServer() override {}
    void StopPostprocessServer() override {}

private:
    uint32_t m_frames = 0;
};

class teGameRun
{
public:
    /// width x height: the window's client size.
    teGameRun(unsigned width = 320, unsigned height = 180);
    ~teGameRun();

    /// The game's classes registered, the frame hooks as the program hands them over but with
    /// firstState, the core initialised. False when no device could be made (tests then skip).
    bool Start(std::function<GameState*()> firstState);
    /// One frame with the keys (DIK codes) of `held` down and those of `tapped` down for this
    /// frame only; then the state manager's current state.
    GameState* Frame(const std::set<int>& held = {}, const std::set<int>& tapped = {});
    /// The mouse moved to the client point (a window message, taken by the next frame).
    void MoveMouse(int x, int y);
    /// Mouse to the point, left button down for a frame, up for a frame.
    void Click(int x, int y);
    /// True once WM_QUIT has reached the message loop.
    bool Quit() const { return m_quit; }
    /// Frames until the current state is `state` or the frames run out; true when reached.
    bool RunUntil(GameState* state, int maxFrames, const std::set<int>& held = {});
    /// The back buffer as 0xAARRGGBB pixels (empty without a device); width and height out.
    std::vector<uint32_t> Grab(unsigned* width, unsigned* height) const;
    /// How many distinct colours the frame has, counting every fourth pixel of every fourth row.
    static size_t Colours(const std::vector<uint32_t>& pixels);
    /// Writes the back buffer as a PNG to the folder named by $ROAD_FRAMES (nothing without it).
    void Save(const std::string& name) const;
    GameState* Current() const;

    teTestCore core;
    TempDir dir;

private:
    std::set<int> m_down;
    bool m_started = false;
    bool m_quit = false;
};
