// The boot state: the first state GameCore pushes. Its Load makes the front end's world and GUI
// container and pushes both; the front end's camera, textures, music, shaders and the font
// "Resources\Fonts\CHILLER.TTF" are preloaded here once their loaders exist, and its Update
// changes to the first logo state once that state exists.
#pragma once

#include "Engine/Frame/GameState.h"

class vxGSInit : public GameState
{
public:
    /// The one object of the class.
    static vxGSInit& Get();

    void Load() override;
    void Init() override {}
    void Resume() override {}
    void HandleInput() override {}
    void Update(float dt) override {}
    void Draw() override {}
    void Pause() override {}
    void Free() override {}
    /// Pops and deletes the container and the world Load pushed.
    void Unload() override;
};
