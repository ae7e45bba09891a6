// The demo chain's intro: "Resources\Videos\drovik.avi" with its sound on a quad over the whole
// screen; Space, Escape or Return changes to the demo menu. When the movie ends its last picture
// stays until a key is pressed. Owns the video from Load to Unload.
#pragma once

#include "Vexil/States/StateOperations.h"

class teBasicCamera;
class teVideo;

class GameStateIntro : public GameState
{
public:
    static GameStateIntro& Get();
    ~GameStateIntro() override;

    /// Common world and camera, the video opened and playing, the quad showing its picture.
    void Load() override;
    void Init() override { teNoOp(); }
    void Resume() override { StateResumeCamera(m_ownCamera); }
    /// A skip key: ChangeState(GameStateMainMenu).
    void HandleInput() override;
    /// The video's next picture.
    void Update(float dt) override;
    void Draw() override { teNoOp(); }
    void Pause() override { teNoOp(); }
    void Free() override { teNoOp(); }
    /// The video stopped, the GUI container and the world popped, then the video deleted (the
    /// world's quad holds its picture until then).
    void Unload() override;

    teVideo* GetVideo() const { return m_video; }

private:
    teBasicCamera* m_ownCamera = nullptr; ///< owned by the state's world
    teVideo* m_video = nullptr;           ///< owned
};
