/*
 * Keeps one process-wide table of callable operations through which the renderer reaches the
 * device, the window mode and the 2-D layers. The first access fills it from the default table.
 * Installing another table overwrites the same object in place, so a reference obtained earlier
 * sees the new operations. Nothing here locks the table.
 */
#include "Engine/Render/RendererLinks.h"


namespace
{
// A null device or a failed query gives (0, 0, 0, 0); a 1280 x 720 target gives (0, 0, 1280, 720).
RECT BackBufferRect(IDirect3DDevice9* device)
{
    RECT rect = {0, 0, 0, 0};
    IDirect3DSurface9* target = nullptr;
    if (device && SUCCEEDED(device->GetRenderTarget(0, &target)) && target)
    {
        D3DSURFACE_DESC desc;
        if (SUCCEEDED(target->GetDesc(&desc)))
        {
            rect.right = static_cast<LONG>(desc.Width);
            rect.bottom = static_cast<LONG>(desc.Height);
        }
        // GetRenderTarget added a reference to the surface; keeping it would make a later device
        // Reset fail.
        target->Release();
    }
    return rect;
}

teRendererLinks& CurrentLinks()
{
    static teRendererLinks links = teDefaultRendererLinks();
    return links;
}
} // namespace

teRendererLinks teDefaultRendererLinks()
{
    teRendererLinks links;
    links.clear = [](IDirect3DDevice9* device) {
        if (device)
            device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.f, 0);
    };
    links.beginScene = [](IDirect3DDevice9* device) {
        if (device)
            device->BeginScene();
    };
    links.endScene = [](IDirect3DDevice9* device) {
        if (device)
            device->EndScene();
    };
    links.setRenderState = [](IDirect3DDevice9* device, D3DRENDERSTATETYPE state, DWORD value) {
        if (device && device->TestCooperativeLevel() == D3D_OK)
            device->SetRenderState(state, value);
    };
    links.getScreenRect = BackBufferRect;
    links.isFullscreen = [] { return false; };
    links.drawLayers = [] {};
    return links;
}

const teRendererLinks& teGetRendererLinks() { return CurrentLinks(); }

void teSetRendererLinks(const teRendererLinks& links)
{
    // Empty operations come from the defaults, not from the table in use: installing a table with
    // only drawLayers set also undoes an earlier custom clear. Callers can then invoke an entry
    // without testing it, where an empty std::function would throw.
    const teRendererLinks defaults = teDefaultRendererLinks();
    teRendererLinks& current = CurrentLinks();
    current.clear = links.clear ? links.clear : defaults.clear;
    current.beginScene = links.beginScene ? links.beginScene : defaults.beginScene;
    current.endScene = links.endScene ? links.endScene : defaults.endScene;
    current.setRenderState = links.setRenderState ? links.setRenderState : defaults.setRenderState;
    current.getScreenRect = links.getScreenRect ? links.getScreenRect : defaults.getScreenRect;
    current.isFullscreen = links.isFullscreen ? links.isFullscreen : defaults.isFullscreen;
    current.drawLayers = links.drawLayers ? links.drawLayers : defaults.drawLayers;
}
