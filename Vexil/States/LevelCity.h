// The city level, the one level built on a second thread: Load makes the empty level world and
// starts the city loader, which fills it (the player on the street, the street's outline, the
// map, eighty light posts, the skyline, the night sky, three rows of random buildings with lit
// windows, the light show and the boss platform in the rain at x 2300) while the main thread
// draws the empty loading world. When the loader has ended the level resumes itself and play
// starts; the seventy lights of the show circle near the start of the street. The goal on top of
// the boss platform writes 4 into the status, which changes to the blue-sphere level. The water
// level changes to it when won; the second playable level (vxGSCityF) reuses the light show.
//
// Leaving the level (a pause, a change, a pop, quitting) while the loader runs cancels it and
// waits for it, so the world it fills is never deleted under it. A loader that throws is reported
// on the console and ends the load with what it has made. J does nothing here.
//
// One static object; the level world owns everything the loader makes.
#pragma once

#include "Engine/Frame/GameState.h"

class Entity;
class WinTrigger;
class tePointLight;
class teRandom;

class vxGSLevelCity : public GameState
{
public:
    static constexpr int kGroups = 7;
    static constexpr int kGroupLights = 10;
    static constexpr int kShowLights = kGroups * kGroupLights;
    /// The loader's steps, 1 to 11; the step hook is told each before it runs.
    static constexpr int kLoaderSteps = 11;
    using StepHook = void (*)(int step);

    static vxGSLevelCity& Get();

    /// World, GUI container, physics world (gravity (0, -20), air drag 0.00015), status 2, the
    /// city loader started.
    void Load() override;
    void Init() override {}
    /// Nothing while loading; otherwise the level's camera and world on screen, motion blur, the
    /// HUD unfrozen and shown, the controller given player and camera.
    void Resume() override;
    /// Nothing while loading; otherwise the gameplay controller's input.
    void HandleInput() override;
    /// While loading only UpdateLoading. Status 2: the light show moves; 4: change to the
    /// blue-sphere level.
    void Update(float dt) override;
    void Draw() override {}
    /// Stops a running loader; the controller lets go of camera and player, the frame clock's
    /// reset request is cleared, motion blur off. The HUD is left as it is.
    void Pause() override;
    void Free() override {}
    /// Stops a running loader; pops the GUI container and the world; the loading world goes.
    void Unload() override;

    /// Seven groups of ten point lights at (50, 10, 0), each of radius 6 + [0, 24), of its
    /// group's intensity and colour, in the active world's lights; the array is filled group by
    /// group. Also the second playable level's.
    static void BuildLightShow(tePointLight* lights[kShowLights]);
    /// Moves the show's lights for the clock: light k of a group to its orbit around (-2300, 0).
    static void PlaceLightShow(tePointLight* const lights[kShowLights], float clock);

    int GetStatus() const { return m_status; }
    int* GetStatusWord() { return &m_status; }
    Entity* GetPlayer() const { return m_player; }
    WinTrigger* GetWinTrigger() const { return m_winTrigger; }
    tePointLight* GetShowLight(int i) const { return m_lights[i]; }
    float GetShowClock() const { return m_showClock; }
    /// True when the last loader ran all its steps (not cancelled, not failed).
    bool IsLoadComplete() const { return m_loadComplete; }
    bool HasSky() const { return m_sky; }

    /// Test seam: told on the loader's thread before each step (null: none). A hook may wait,
    /// for instance until IsLoadingCancelled.
    static void SetStepHook(StepHook hook);

private:
    static DWORD Loader(LPVOID);
    /// Steps 1 to 11; false when cancelled on the way.
    bool Fill();
    bool Step(int step);
    void BuildBuildings(teRandom* random);
    void BuildBossPlatform();

    Entity* m_player = nullptr;          ///< owned by the world
    teBasicCamera* m_secondCamera = nullptr; ///< never set in this level
    WinTrigger* m_winTrigger = nullptr;  ///< owned by the world
    tePointLight* m_lights[kShowLights] = {}; ///< group by group; owned by the world
    float m_showClock = 0.f;
    int m_status = 2;
    bool m_loadComplete = false;
    bool m_sky = false;
    static StepHook s_stepHook;
};
