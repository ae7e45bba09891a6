/*
 * Warms up the program: Load pushes a world with a camera and then requests the front end's
 * textures, sounds, effects and shaders, whose results are dropped because the point is to have
 * the resource manager load them. Init gives the camera to the renderer, and the first Update asks
 * for the change to the logo. vxFontFace is a separate helper that other code calls to turn a font
 * path into a face name.
 */
#include "Vexil/States/GSInit.h"

#include "Engine/Core/InputManager.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Frame/GameStateManager.h"
#include "Engine/Render/ResourceManager.h"
#include "Platform/D3DX9/Font.h"
#include "Vexil/States/PellamLogo.h"

// The header's extern declarations give these const pointers external linkage. Without that
// include they would be local to this file and their users elsewhere would fail to link.
const wchar_t* const vxChillerFontFile = L"Resources\\Fonts\\CHILLER.TTF";
const wchar_t* const vxBoldFontFile = L"Resources\\Fonts\\segoeuib.ttf";

namespace
{
constexpr int kTexture2D = 0;
constexpr int kTextureVolume = 2;
constexpr unsigned kProfile20 = 1; ///< ps_2_0 / vs_2_0

/// What the logos and the menus show, asked for in this order so they find it loaded.
void Preload(ResourceManager& resources)
{
    // The paths must match those the menus ask for later; a path spelled differently here would
    // not serve their request.
    for (const wchar_t* path :
         {L"Resources\\Gui\\new_game_up.png", L"Resources\\Gui\\new_game_over.png", L"Resources\\Gui\\settings_up.png",
          L"Resources\\Gui\\settings_over.png", L"Resources\\Gui\\quit_up.png", L"Resources\\Gui\\quit_over.png",
          L"Resources\\Gui\\credits_up.png", L"Resources\\Gui\\credits_over.png", L"Resources\\Gui\\settings_up.png",
          L"Resources\\Gui\\settings_over.png"})
        resources.GetTexture(path, kTexture2D, 0);
    resources.GetSound(L"Resources\\Sound\\Music\\Power.ogg", true, 0);
    resources.GetTexture(L"Resources\\Textures\\blacky.png", kTexture2D, 0);
    resources.GetTexture(L"Resources\\Textures\\Titles\\title.png", kTexture2D, 0);
    resources.GetTexture(L"Resources\\Textures\\Volume\\NoiseVolume.dds", kTextureVolume, 0);
    resources.GetEffect(L"Resources\\Shaders\\Effects\\waterfall_menu.fx", 0);
    resources.GetTexture(L"Resources\\Textures\\Titles\\mainbg.png", kTexture2D, 0);
    resources.GetTexture(L"Resources\\Textures\\Titles\\settings.png", kTexture2D, 0);
    resources.GetPixelShader(L"Resources\\Shaders\\PixelShaders\\waterfall_settings.teps", kProfile20, "main", 0);
    resources.GetVertexShader(L"Resources\\Shaders\\VertexShaders\\test.txt", kProfile20, "vs_main", 0);
    resources.GetPixelShader(L"Resources\\Shaders\\PixelShaders\\waterfall_settings2.teps", kProfile20, "main", 0);
    for (const wchar_t* path : {L"Resources\\Gui\\slider_base.png", L"Resources\\Gui\\slider_fill.png",
                                L"Resources\\Gui\\slider_bar.png", L"Resources\\Gui\\back_up.png"})
        resources.GetTexture(path, kTexture2D, 0);
}
} // namespace

void vxGSInit::Load()
{
    vxPushWorldAndGui();
    InputManager* input = teGetInputManager();
    // Null when there is no input manager.
    m_pad = input ? input->GetController(0) : nullptr;
    m_ownCamera = vxCreateFrontEndCamera();
    // Without a resource manager the preloads are skipped and boot goes on.
    if (ResourceManager* resources = teGetResourceManager())
        Preload(*resources);
    // Private to the process and never removed: they live until the program ends.
    AddFontResourceExW(vxChillerFontFile, FR_PRIVATE, nullptr);
    // The return value is the number of fonts added, so a file that cannot be found yields 0 and
    // does not stop the boot.
    AddFontResourceExW(vxBoldFontFile, FR_PRIVATE, nullptr);
}

void vxGSInit::Init()
{
    StateResumeCamera(m_ownCamera);
}

void vxGSInit::Update(float)
{
    // Without a state manager nothing is requested and the next Update tries again.
    if (GameStateManager* states = teGetGameStateManager())
        states->ChangeState(&vxGSPellamLogo::Get());
}

// L"Resources\\Fonts\\segoeuib.ttf" gives L"segoeuib". A name without a slash comes back whole,
// even L"face.ttf" with its extension, and null gives an empty string.
std::wstring vxFontFace(const wchar_t* face)
{
    std::wstring name = face ? face : L"";
    const size_t slash = name.find_last_of(L"\\/");
    if (slash == std::wstring::npos)
        return name;
    name = name.substr(slash + 1);
    // Searched after the folder is cut off, so a dot in a folder name does no harm. The last dot
    // counts: L"a.b.ttf" gives L"a.b".
    const size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}
