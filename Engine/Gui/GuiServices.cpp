/*
 * Gives widgets null-tolerant access to input, window size, sound, device state and shared
 * resources. The acquire functions follow one path: look the name up in the ResourceManager, take
 * a reference on a match, else create the object, load it and pass it to Register, which adds it
 * and takes the caller's reference. Widgets give that reference back through teGuiReleaseHeld.
 * Callers must expect null from the acquire functions and zero sizes from the client area.
 */
#include "Engine/Gui/GuiServices.h"

#include "Engine/Render/AudioManager.h"
#include "Engine/Core/FilePath.h"
#include "Engine/Core/ProcessServices.h"
#include "Engine/Core/InputCodes.h"
#include "Engine/Core/InputManager.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Render/RenderDevice.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/Shader.h"
#include "Engine/Render/Sound.h"
#include "Engine/Render/Texture.h"

namespace
{
InputManager* g_guiInput = nullptr; // borrowed

/// Registers a new resource and takes one reference on it. One that never got its name (a sound
/// or raw file that could not be opened) or that the manager refuses is destroyed: null.
template <class Kind>
Kind* Register(ResourceManager* manager, int type, Kind* resource)
{
    // The name is tested first, so a resource without one never reaches Add.
    if (!resource->GetName() || !manager->Add(type, resource))
    {
        resource->Unload(true);
        delete resource;
        return nullptr;
    }
    resource->AddRef();
    return resource;
}
} // namespace

void teGuiSetInputManager(InputManager* input)
{
    g_guiInput = input;
}

// The choice is made at each call, so setting or clearing the override takes effect with the next
// query.
InputManager* teGuiGetInputManager()
{
    return g_guiInput ? g_guiInput : teGetInputManager();
}

D3DXVECTOR2 teGuiGetMousePosition()
{
    WindowManager* window = teGetWindowManager();
    if (!window)
        return D3DXVECTOR2(0.f, 0.f);
    COORD mouse = window->GetMousePosition();
    return D3DXVECTOR2(static_cast<float>(mouse.X), static_cast<float>(mouse.Y));
}

bool teGuiIsMouseButtonDown(int button)
{
    InputManager* input = teGuiGetInputManager();
    return input && input->IsMouseButtonDown(button);
}

bool teGuiIsMouseButtonPressed(int button)
{
    InputManager* input = teGuiGetInputManager();
    return input && input->IsMouseButtonPressed(button);
}

bool teGuiIsKeyPressed(int code)
{
    InputManager* input = teGuiGetInputManager();
    return input && input->IsKeyPressed(code);
}

teXboxController* teGuiGetPad()
{
    InputManager* input = teGuiGetInputManager();
    return input ? input->GetController(0) : nullptr;
}

// Callers that divide by this must test for 0 first, as teGuiLabel::SetRect does.
float teGuiGetClientWidth()
{
    WindowManager* window = teGetWindowManager();
    if (!window)
        return 0.f;
    RECT rect = window->GetScreenRect();
    return static_cast<float>(rect.right - rect.left);
}

float teGuiGetClientHeight()
{
    WindowManager* window = teGetWindowManager();
    if (!window)
        return 0.f;
    RECT rect = window->GetScreenRect();
    return static_cast<float>(rect.bottom - rect.top);
}

void teGuiPlayVoice(teSound* sound)
{
    if (!sound)
        return;
    if (teAudioManager* audio = teGetAudioManager())
        audio->PlayVoice(sound);
}

// The slot is a Resource pointer by reference, which a pointer to a derived class cannot bind to.
// Holders of such pointers pass a local copy and clear their own, as Drop in the slider does.
void teGuiReleaseHeld(Resource*& slot)
{
    if (slot)
        slot->Release();
    slot = nullptr;
}

teTextureBase* teGuiAcquireTexture(const std::wstring& path, int kind)
{
    // Tested before the lookup, so a bad kind gives null even when a texture of that name is
    // registered.
    if (kind < 0 || kind > 2)
    {
        WindowManager::ConsolePrint(L"GUI: texture kind %d of \"%s\" is not 0, 1 or 2; no texture is set\n", kind,
                                    path.c_str());
        return nullptr;
    }
    ResourceManager* manager = teGetResourceManager();
    if (!manager)
        return nullptr;
    if (Resource* found = manager->Find(RPT_TEXTURES, path))
    {
        // The name decides, not the kind: a registered 2-D texture is returned even when kind 1
        // was asked for. If the object under that name is no texture at all, the cast gives null
        // and no reference is taken.
        auto* texture = dynamic_cast<teTextureBase*>(found);
        if (texture)
            texture->AddRef();
        return texture;
    }
    teTextureBase* texture = nullptr;
    if (kind == 0)
        texture = new teTexture;
    else if (kind == 1)
        texture = new teCubeTexture;
    else
        texture = new teVolumetricTexture;
    // The result of the load is not looked at. A texture whose file failed is still offered to the
    // manager, and once registered it answers later requests for the same path without another
    // read.
    texture->LoadFromFile(teGetResourceDevice(), path, true);
    return Register(manager, RPT_TEXTURES, texture);
}

teSound* teGuiAcquireSound(const std::wstring& path)
{
    ResourceManager* manager = teGetResourceManager();
    if (!manager)
        return nullptr;
    if (Resource* found = manager->Find(RPT_SOUNDS, path))
    {
        auto* sound = dynamic_cast<teSound*>(found);
        if (sound)
            sound->AddRef();
        return sound;
    }
    auto* sound = new teSound;
    sound->Load(path, true, 0, 0);
    return Register(manager, RPT_SOUNDS, sound);
}

tePixelShader* teGuiAcquirePixelShader(const std::wstring& path, bool compiled)
{
    ResourceManager* manager = teGetResourceManager();
    if (!manager)
        return nullptr;
    if (Resource* found = manager->Find(RPT_PIXELSHADERS, path))
    {
        auto* shader = dynamic_cast<tePixelShader*>(found);
        if (shader)
            shader->AddRef();
        return shader;
    }
    auto* shader = new tePixelShader;
    // The cast makes name lookup start in Resource instead of tePixelShader, which selects the
    // two-argument load for the raw file.
    if (compiled)
        shader->Load(path, 1, "main");
    else
        static_cast<Resource*>(shader)->LoadFromFile(path, true);
    return Register(manager, RPT_PIXELSHADERS, shader);
}

// Setting null returns the device to fixed-function pixel processing, which callers use to undo a
// shader after drawing.
void teGuiSetPixelShader(tePixelShader* shader)
{
    if (IDirect3DDevice9* device = teGetResourceDevice())
        device->SetPixelShader(shader ? shader->GetShader() : nullptr);
}

// Null clears stage 0, so a widget without a texture does not sample the one bound before it.
void teGuiSetTexture(teTextureBase* texture)
{
    if (IDirect3DDevice9* device = teGetResourceDevice())
        device->SetTexture(0, texture ? texture->GetTexture() : nullptr);
}

std::wstring teGuiWiden(const char* path)
{
    std::wstring wide;
    // Going through unsigned char keeps bytes above 127 positive: 0xE9 becomes 0x00E9, where a
    // signed char would be extended to 0xFFE9.
    if (path)
        for (const char* c = path; *c; ++c)
            wide += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    return wide;
}

// Length comes from the string, not from a terminator: the three characters a, NUL, b give three
// wide ones here, but one through the pointer overload.
std::wstring teGuiWiden(const std::string& path)
{
    std::wstring wide;
    for (char c : path)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return wide;
}

std::wstring teGuiLayoutPath(const std::string& path, const std::string& layoutFile, const char* field)
{
    // Widened in full, NULs included, so that the check sees what the file holds.
    const std::wstring wide = teGuiWiden(path);
    if (!teIsContentPathConfined(wide, L"GUI layout " + teGuiWiden(layoutFile.c_str()) + L", " + teGuiWiden(field)))
        return std::wstring();
    return wide;
}
