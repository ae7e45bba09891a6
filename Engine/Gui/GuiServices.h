// What widgets use of the rest of the engine, in one place: the mouse, keys and pad 0 of the
// frame's input, the client area, the click sound, and the textures, sounds and pixel shaders
// they hold from the ResourceManager (one reference each; the manager keeps and frees them).
#pragma once

#include <string>

#include "Platform/D3DX9/Math.h"
#include "Platform/Win32/Types.h"

class InputManager;
class Resource;
class teTextureBase;
class teSound;
class tePixelShader;
class teXboxController;

/// The input manager widgets read: the one set here, else the frame loop's (teGetInputManager).
/// Borrowed; null goes back to the frame loop's.
void teGuiSetInputManager(InputManager* input);
InputManager* teGuiGetInputManager();

/// The last mouse-move position in client pixels; (0, 0) without a window manager.
D3DXVECTOR2 teGuiGetMousePosition();
/// Mouse button 0..3 held / gone down this frame; false without an input manager.
bool teGuiIsMouseButtonDown(int button);
bool teGuiIsMouseButtonPressed(int button);
/// Whether the key (a TEK_ scan code) went down this frame.
bool teGuiIsKeyPressed(int code);
/// Pad 0, or null without an input manager.
teXboxController* teGuiGetPad();
/// Client width and height in pixels (WindowManager::GetScreenRect); 0 without a window manager.
float teGuiGetClientWidth();
float teGuiGetClientHeight();
/// teAudioManager::PlayVoice when there is an audio manager and a sound.
void teGuiPlayVoice(teSound* sound);

/// Releases the held reference and clears the slot (the manager keeps the resource).
void teGuiReleaseHeld(Resource*& slot);

/// Kind 0 2-D, 1 cube, 2 volume. The registered texture of that name, or a new one of the kind
/// loaded from the file and registered whether or not it loaded; one reference taken. Null (with
/// a console line) for another kind, and without a resource manager.
teTextureBase* teGuiAcquireTexture(const std::wstring& path, int kind);
/// The registered sound of that name, or a new streamed software sound; one reference taken.
teSound* teGuiAcquireSound(const std::wstring& path);
/// The registered pixel shader of that name, or a new one: compiled (ps_2_0, "main") or only
/// read as raw data (held and saved, never applied). One reference taken.
tePixelShader* teGuiAcquirePixelShader(const std::wstring& path, bool compiled);
/// Sets the device's pixel shader (the shader's own; none for null or an uncompiled shader).
void teGuiSetPixelShader(tePixelShader* shader);
/// Binds the texture's device texture to stage 0 (none for null).
void teGuiSetTexture(teTextureBase* texture);

/// A narrow path widened byte by byte, up to its first NUL (none for null).
std::wstring teGuiWiden(const char* path);
/// The whole string widened byte by byte, NULs included.
std::wstring teGuiWiden(const std::string& path);
/// A path read from the field of a layout file, widened byte by byte when it stays inside the
/// game folder; empty (no file is set) and a console line naming the file and field otherwise.
std::wstring teGuiLayoutPath(const std::string& path, const std::string& layoutFile, const char* field);
