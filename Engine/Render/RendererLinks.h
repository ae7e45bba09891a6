// Where the renderer's frame meets the window manager and the 2-D layers of other subsystems.
//
// The renderer clears, begins and ends its scenes, sets the guarded default states and asks for the
// screen size and the window mode through the window manager; inside the back-buffer scene it draws
// the layers that sit above the post-processed image: the active GUI container, the top game
// state's 2-D drawing, the level editor's panel and the profiler. Those belong to other
// subsystems, so the renderer reaches them through this table of operations. The default table
// talks to the device directly, reports a window (never full screen) and draws no layers; the
// frame loop installs the window manager's table, and tests install their own.
#pragma once

#include <functional>

#include "Platform/D3D9/D3D9.h"

struct teRendererLinks
{
    /// WindowManager::Clear: target and depth to opaque black and 1.0.
    std::function<void(IDirect3DDevice9*)> clear;
    /// WindowManager::BeginScene / EndScene.
    std::function<void(IDirect3DDevice9*)> beginScene;
    std::function<void(IDirect3DDevice9*)> endScene;
    /// WindowManager::SetRenderState: sets the state only while the device is usable.
    std::function<void(IDirect3DDevice9*, D3DRENDERSTATETYPE, DWORD)> setRenderState;
    /// WindowManager::GetScreenRect: (0, 0, width, height) of the current resolution.
    std::function<RECT(IDirect3DDevice9*)> getScreenRect;
    /// WindowManager::IsFullscreen.
    std::function<bool()> isFullscreen;
    /// The layers above the image, in this order: teGuiContainer::Render of the active container,
    /// GameStateManager::Draw, teEditor::DrawPanel, teProfiler::Draw.
    std::function<void()> drawLayers;
};

/// The table the renderer uses now (the default one until teSetRendererLinks).
const teRendererLinks& teGetRendererLinks();
/// Replaces the table; operations left empty fall back to the default ones.
void teSetRendererLinks(const teRendererLinks& links);
/// The default table: the device's own Clear / BeginScene / EndScene, SetRenderState while
/// TestCooperativeLevel answers D3D_OK, the size of render target 0, windowed, no layers.
teRendererLinks teDefaultRendererLinks();
