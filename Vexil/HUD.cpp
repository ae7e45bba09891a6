#include "Vexil/HUD.h"

#include "Engine/Frame/GameCore.h"

namespace
{
vxHUD* g_hud = nullptr;
constexpr float kBulletTimeScale = 0.25f;
}

vxHUD* vxGetHUD()
{
    return g_hud;
}

void vxSetHUD(vxHUD* hud)
{
    g_hud = hud;
}

void vxHUD::LoadResources()
{
    // The bar textures and effects come through the resource manager once texture and effect
    // resources exist; until then the HUD has nothing to load.
    m_resourcesLoaded = true;
}

void vxHUD::Initialize()
{
    LoadResources();
}

void vxHUD::Update(float dt)
{
    if (m_frozen || m_held)
        return;
    m_levelTime += dt;
    if (GameCore* core = teGetGameCore())
    {
        if (m_bulletTime)
            core->SetTimeScale(kBulletTimeScale);
        else
            core->ResetTimeScale();
    }
}

void vxHUD::Draw()
{
}

void vxHUD::Release()
{
    m_resourcesLoaded = false;
}
