// The console commands' wiring in the running program: GameCore connects every engine hook of
// teConsoleCommandHooks here once it has made the subsystems (CreateManagers), so that each
// command reaches the subsystem it names:
// - quit: the window manager closes the game window (without one, the quit message);
// - hideConsole: the window manager's console hides;
// - showWorldQuadTree / physicsDebugDraw: the active world's quad-tree flag / the physics flag;
// - setRenderState: the Direct3D device (teGetDevice), read back to confirm; the renderer's cache
//   of bound objects is forgotten afterwards, since a state set behind it may not match it;
// - loadTexture / loadMesh / loadSound / loadShader: a new resource of the kind is loaded on the
//   resource device and added to the resource manager; one that fails to load or whose name is
//   held already is destroyed, and the hook answers why.
// The editor hooks (editorLoad, editorSave, levelEditorLoad, levelEditorSave) are the game's: the
// frame leaves them as the game set them (App/Main, before or after the frame starts), and while
// they are empty the editor commands answer that they are not implemented.
//
// Each hook looks its subsystem up when the command runs, so a command typed after shut-down or
// before a subsystem exists answers an error instead of reaching a dead object. Main thread only.
#pragma once

/// Connects the engine's console hooks (the editor hooks are left alone).
void teConnectConsoleCommands();
