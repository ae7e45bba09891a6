// The intro video: "Resources\Videos\drovikd.avi" with its sound on a full-screen quad; the game
// goes on to the main menu when the movie ends or when space, escape, return, pad A or pad Start
// is pressed. A movie that cannot be opened never plays, so the first Update goes to the menu.
// The change is carried out after the frame; Unload stops and frees the video. One static object;
// the state owns the video, its world owns camera and quad.
#pragma once

#include "Engine/Frame/GameState.h"

class teSSQuad;
class teVideo;
class teXboxController;

class vxGSIntro : public GameState
{
public:
    static vxGSIntro& Get();

    /// World and GUI container; pad 0; a 4:3 camera (far plane 600); the video opened with sound
    /// and started, shown on a full-screen quad.
    void Load() override;
    void Init() override {}
    /// The renderer's camera and world.
    void Resume() override;
    /// A skip key or button pressed this frame: change to the main menu.
    void HandleInput() override;
    /// The video's update; not playing (ended, or never opened): change to the main menu.
    void Update(float dt) override;
    void Draw() override {}
    void Pause() override {}
    void Free() override {}
    /// Stops and deletes the video, pops the GUI container and the world.
    void Unload() override;

    teVideo* GetVideo() const { return m_video; }
    teSSQuad* GetQuad() const { return m_quad; }

private:
    teXboxController* m_pad = nullptr; ///< the input manager's
    teVideo* m_video = nullptr;        ///< owned
    teSSQuad* m_quad = nullptr;        ///< owned by the world
};
