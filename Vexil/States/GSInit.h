// The boot state, the first state GameCore pushes: one frame long and never seen. Its Load makes
// the state's world, GUI container and camera, asks the resource manager for everything the
// logos and the menus show (so they find it loaded) and registers the game's private fonts for
// the rest of the run; its first Update changes to the first logo, vxGSPellamLogo.
#pragma once

#include <string>

#include "Vexil/States/StateOperations.h"

class teBasicCamera;
class teXboxController;

class vxGSInit : public GameState
{
public:
    /// The one object of the class (the game's state table).
    static vxGSInit& Get();

    /// World and GUI container pushed, pad 0, the camera, the preloads, the private fonts.
    void Load() override;
    /// The renderer's camera and world.
    void Init() override;
    void Resume() override { teNoOp(); }
    void HandleInput() override { teNoOp(); }
    /// Changes to vxGSPellamLogo (the change is carried out after the frame).
    void Update(float dt) override;
    void Draw() override { teNoOp(); }
    void Pause() override { teNoOp(); }
    void Free() override { teNoOp(); }
    /// StateUnloadWorld.
    void Unload() override { StateUnloadWorld(); }

    teBasicCamera* GetFrontEndCamera() const { return m_ownCamera; }

private:
    teXboxController* m_pad = nullptr;   ///< borrowed from the input manager
    teBasicCamera* m_ownCamera = nullptr; ///< owned by the state's world
};

/// The game's private font files: the menus' and the credits' faces. Registered by the boot state.
extern const wchar_t* const vxChillerFontFile;
extern const wchar_t* const vxBoldFontFile;
/// The face to ask the text layer for: a face given as a font file path (the captions' Segoe UI
/// Bold path) becomes the file's name without folder and extension, which names the game's own
/// copy among its private fonts (a bundled bold face stands in); other faces are returned as given.
std::wstring vxFontFace(const wchar_t* face);
