// The engine's logo, the first state of the demo chain: the engine picture over the whole screen,
// the menu music started (it loops between 13.55 s and 100 s and plays on under the intro and the
// demo menu), a meow on Resume, and after 3.5 s or a press of Space, Escape or Return a change to
// the intro video. Both the key and the time may queue a change in one frame; both lead to the
// intro. Owns its timer from Load to Unload.
#pragma once

#include "Vexil/States/StateOperations.h"

class teBasicCamera;
class teTimer;

class GameStateLogo : public GameState
{
public:
    static constexpr float kShowSeconds = 3.5f;
    static constexpr unsigned kMusicLoopStartMs = 13550;
    static constexpr unsigned kMusicLoopEndMs = 100000;

    static GameStateLogo& Get();
    ~GameStateLogo() override;

    /// Common world and camera, the picture, the meow loaded, a timer (not started), the music.
    void Load() override;
    void Init() override { teNoOp(); }
    /// Camera and world to the renderer, the timer started, the meow played.
    void Resume() override;
    void HandleInput() override { teNoOp(); }
    /// A skip key or the time out: ChangeState(GameStateIntro).
    void Update(float dt) override;
    void Draw() override { teNoOp(); }
    void Pause() override { teNoOp(); }
    void Free() override { teNoOp(); }
    /// The timer deleted, then the GUI container and the world popped.
    void Unload() override;

    teTimer* GetTimer() const { return m_timer; }

private:
    teBasicCamera* m_ownCamera = nullptr; ///< owned by the state's world
    teTimer* m_timer = nullptr;           ///< owned
};

/// Space, Escape or Return went down in this frame.
bool teDemoSkipPressed();
