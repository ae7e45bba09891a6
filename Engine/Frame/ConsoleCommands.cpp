/*
 * Implements the engine side of the console's hook table and plugs it in. The four load hooks
 * share one path: find the resource manager, allocate a resource, load it and pass it to Keep,
 * which settles who owns it from then on. Each hook that returns a string answers "" for success
 * and otherwise a sentence saying what went wrong.
 */
#include "Engine/Frame/ConsoleCommands.h"

#include "Engine/Core/CommandInterpreter.h"
#include "Engine/Core/Strings.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Core/WindowsConsole.h"
#include "Engine/Physics/PhysicsDebugDraw.h"
#include "Engine/Render/MeshResource.h"
#include "Engine/Render/RenderDevice.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/Shader.h"
#include "Engine/Render/Sound.h"
#include "Engine/Render/Texture.h"
#include "Engine/Scene/World.h"
#include "Platform/Win32/Window.h"

namespace
{

std::string Quoted(const std::wstring& file) { return "\"" + teWStringToString(file) + "\""; }

std::string NoManager(const std::wstring& file)
{
    return "there is no resource manager to load " + Quoted(file) + " into";
}

/// Adds a loaded resource under the type; a failed one, or one whose name the manager holds
/// already, is destroyed. "" when added, else why not.
std::string Keep(ResourceManager& manager, int type, Resource* resource, const std::wstring& file)
{
    // The load result is tested before Add, so a resource that failed never takes a name in the
    // manager.
    std::string reason;
    if (!resource->IsLoaded())
        reason = Quoted(file) + " cannot be loaded";
    else if (!manager.Add(type, resource))
        reason = Quoted(file) + " is in the resource manager already";
    else
        return "";
    // Reached only on refusal, while the resource still belongs to this function; callers must not
    // touch their pointer once Keep has returned.
    resource->Unload(true);
    delete resource;
    return reason;
}

std::string SetRenderState(DWORD state, DWORD value)
{
    IDirect3DDevice9* device = teGetDevice();
    if (!device)
        return "there is no device to set the render state on";
    const auto type = static_cast<D3DRENDERSTATETYPE>(state);
    // Starts as the complement, which cannot equal value: for value 1 it is 0xFFFFFFFE, so a read
    // that succeeds without writing still counts as a refusal.
    DWORD now = ~value;
    if (FAILED(device->SetRenderState(type, value)) || FAILED(device->GetRenderState(type, &now)) || now != value)
        return "the device did not take render state " + std::to_string(state) + " = " + std::to_string(value);
    if (teRenderer* renderer = teGetRenderer())
        renderer->InvalidateStateCache();
    return "";
}

std::string LoadTexture(const std::wstring& file)
{
    ResourceManager* manager = teGetResourceManager();
    if (!manager)
        return NoManager(file);
    auto* texture = new teTexture();
    // The outcome is not looked at here; Keep asks IsLoaded.
    texture->LoadFromFile(teGetResourceDevice(), file, true);
    return Keep(*manager, RPT_TEXTURES, texture, file);
}

std::string LoadMesh(const std::wstring& file, const std::wstring& directory)
{
    ResourceManager* manager = teGetResourceManager();
    if (!manager)
        return NoManager(file);
    auto* mesh = new teMeshResource();
    // The directory goes before the file in this call, the reverse of this function's own order;
    // both are wide strings, so a swap would still compile.
    mesh->LoadFromDirectory(teGetResourceDevice(), directory, file, true);
    return Keep(*manager, RPT_MESHES, mesh, file);
}

std::string LoadSound(const std::wstring& file)
{
    ResourceManager* manager = teGetResourceManager();
    if (!manager)
        return NoManager(file);
    auto* sound = new teSound();
    sound->Load(file, true, 0, 0);
    return Keep(*manager, RPT_SOUNDS, sound, file);
}

std::string LoadShader(bool pixel, const std::wstring& file, int model, const std::string& entry)
{
    ResourceManager* manager = teGetResourceManager();
    if (!manager)
        return NoManager(file);
    // The cast gives both branches of the conditional one type, since neither shader pointer
    // converts to the other.
    teShader* shader = pixel ? static_cast<teShader*>(new tePixelShader()) : new teVertexShader();
    shader->Load(file, static_cast<unsigned>(model), entry);
    return Keep(*manager, pixel ? RPT_PIXELSHADERS : RPT_VERTEXSHADERS, shader, file);
}

} // namespace

void teConnectConsoleCommands()
{
    teConsoleCommandHooks& hooks = teGetConsoleCommandHooks();
    hooks.quit = [] {
        if (WindowManager* manager = teGetWindowManager())
            manager->Quit();
        else
            PostQuitMessage(0);
    };
    hooks.hideConsole = [] {
        WindowManager* manager = teGetWindowManager();
        // A missing manager and a manager without a console both end as null, and the command does
        // nothing.
        if (teWindowsConsole* console = manager ? manager->GetConsole() : nullptr)
            console->Hide();
    };
    hooks.showWorldQuadTree = [](bool on) {
        if (teWorld* world = teWorld::GetActive())
            world->SetQuadTreeDebug(on);
    };
    hooks.physicsDebugDraw = [](bool on) { tePhysicsDebugDraw::SetEnabled(on); };
    hooks.setRenderState = &SetRenderState;
    hooks.loadTexture = &LoadTexture;
    hooks.loadMesh = &LoadMesh;
    hooks.loadSound = &LoadSound;
    hooks.loadShader = &LoadShader;
}
