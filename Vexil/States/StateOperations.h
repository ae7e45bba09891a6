// The bodies many game states share, and the base class of the menu states. A state fills the
// operations it leaves empty with teNoOp, unloads with StateUnloadWorld when its Load pushed a
// world and a GUI container, and resumes with StateResumeCamera when it only hands its camera and
// world to the renderer. LevelEscapeToPause is a playing level's pause on Escape (the gameplay
// controller takes the same two steps in its own input handling). The helpers at the end build
// what most front-end Loads begin with. Main thread only; the bodies keep no state.
#pragma once

#include "Engine/Frame/GameState.h"

class teBasicCamera;
class teEffect;
class teSSQuad;

/// The menu states' base (main, settings and pause menus, the demo menus). The demo menus lay
/// out rows of buttons with AddMenuButton; the game's menus place theirs themselves.
class GameStateBaseMenu : public GameState
{
public:
    /// A button of (width, height) centred at the horizontal middle plus the x offset, at the next
    /// row, with its three looks (2-D textures), added to the active GUI container; the next row
    /// moves down by the row spacing, which is returned.
    int AddMenuButton(int width, int height, const wchar_t* up, const wchar_t* down, const wchar_t* over);

protected:
    int m_nextRowY = 0;   ///< pixels from the top of the screen
    int m_rowSpacing = 0; ///< pixels
    int m_xOffset = 0;    ///< pixels added to the horizontal centre
};

/// Does nothing: the body of every empty operation without arguments.
void teNoOp();
/// The renderer's camera := camera, then its world := the active world (the top of GameCore's
/// world stack). Nothing without a renderer.
void StateResumeCamera(teBasicCamera* camera);
/// The same for a menu's camera.
void MenuStateResume(teBasicCamera* camera);
/// Escape gone down in this frame (not held): GameStateManager::PopState (carried out after the
/// frame).
void MenuStateEscape();
/// GameCore::PopGuiContainer, then GameCore::PopWorld: the state's container and world are
/// deleted with everything in them. Only for states whose Load pushed both.
void StateUnloadWorld();
/// Escape gone down in this frame: the screen viewport keeps this frame's composite for the
/// pause menu's background, then GameStateManager::PushState(vxGSPauseMenu). For the HandleInput
/// of playing levels that do not run the gameplay controller.
void LevelEscapeToPause();

/// A new teWorld made active (GameCore::PushWorld), then a new GUI container.
void vxPushWorldAndGui();
/// The front end's camera: CT_BASIC, 16:9, far plane 600, added to the active world's cameras
/// (which owns it). Null without an active world.
teBasicCamera* vxCreateFrontEndCamera();
/// A screen quad (pixels) with the texture (kind 0 2-D, 2 volume; tag as given; none for a null
/// path), added to the active world as a general entity, which owns it. Null without a world.
teSSQuad* vxAddScreenQuad(float x, float y, float width, float height, int index, const wchar_t* texture,
                          int kind, int tag);
/// The quad covering the whole screen (WindowManager::GetScreenRect).
teSSQuad* vxAddFullScreenQuad(const wchar_t* texture, int tag);
/// The effect from the resource manager handed to the quad (which references it); the borrowed
/// effect is returned, null when it did not load.
teEffect* vxSetQuadEffect(teSSQuad* quad, const wchar_t* path);
/// The effect's float, when there is an effect.
void vxSetEffectFloat(teEffect* effect, const char* name, float value);
/// The screen size in pixels; 1280 x 720 without a window manager.
float vxScreenWidth();
float vxScreenHeight();
