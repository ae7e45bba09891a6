/*
 * Shows a screen whose quad, mesh, label and button are updated and drawn by the state itself
 * rather than by the world. Load makes them, Update advances the clock and hands it to the effect
 * with the texture, and Draw renders the quad inside the effect's pass and the rest after it.
 * Ownership is split: Release deletes what only the state holds, while the button belongs to the
 * GUI container.
 */
#include "Demos/GameStateTupaOK.h"

#include "Demos/DemoCommon.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Gui/GuiButton.h"
#include "Engine/Gui/GuiContainer.h"
#include "Engine/Gui/GuiLabel.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Effect.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/Primitives.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/Texture.h"

namespace
{
float g_time = 0.f; // kept for the whole run
} // namespace

float GameStateTupaOK::GetTime()
{
    return g_time;
}

// Covers a state destroyed without an Unload; after one, the pointers are already null and this
// does nothing.
GameStateTupaOK::~GameStateTupaOK()
{
    Release();
}

void GameStateTupaOK::Load()
{
    // Loading twice would otherwise leak the objects of the earlier visit.
    Release();
    teDemoPushWorld(false);
    m_ownCamera = teDemoCommonCamera();
    if (m_ownCamera)
    {
        m_ownCamera->SetPosition(0.f, 0.f, -100.f);
        m_ownCamera->SetRotationY(-1.5707964f, true);
        m_ownCamera->SetPositionY(10.f, false);
    }
    m_quad = new teSSQuad(0.f, 0.f, 640.f, 480.f, 0);

    m_label = new teGuiLabel;
    m_label->SetText(L"Testing...");
    m_label->SetColor(255, 235, 172, 36);
    m_label->SetFontSize(40);
    m_label->SetType(7);
    m_label->SetFont(L"Papyrus");
    m_label->SetRect(700, 0, 150, 50);

    m_button = new teGuiButton;
    m_button->Create(20, 560, 393, 46);
    m_button->SetUpTexture(L"Resources\\Gui\\new_game_up.png", 0);
    m_button->SetDownTexture(L"Resources\\Gui\\new_game_over.png", 0);
    m_button->SetOverTexture(L"Resources\\Gui\\new_game_over.png", 0);
    // Adding the button passes its ownership to the container. With no container nobody would free
    // it, so it is deleted here and the null pointer makes the later steps skip it.
    if (teGuiContainer* gui = teGetActiveGuiContainer())
        gui->Add(m_button);
    else
    {
        delete m_button;
        m_button = nullptr;
    }
    if (m_button)
        m_button->Show();

    m_effect = new teEffect;
    m_effect->Load(L"Resources\\Shaders\\Effects\\ssdrawing.fx", 0);

    m_ball = new teMesh;
    m_ball->LoadMesh(L"Resources\\Meshes\\Ball\\", L"ball.x");
    m_ball->SetPositionZ(30.f, false);
    m_ball->SetScale(20.f, 20.f, 20.f);
}

void GameStateTupaOK::Update(float dt)
{
    if (m_label)
        m_label->UpdateTextRect();
    if (m_button)
        m_button->ApplyScreenScale();
    g_time += dt;
    if (m_ball)
        m_ball->Update(dt);
    if (m_effect)
    {
        // Effect parameters are set here, outside the pass, so they are in place when Draw opens
        // it.
        m_effect->SetFloat("time", g_time);
        ResourceManager* resources = teGetResourceManager();
        teTextureBase* texture = resources ? resources->GetTexture(L"Resources\\Textures\\shinju.png", 0, 1) : nullptr;
        m_effect->SetTexture("oTexture", texture ? texture->GetTexture() : nullptr);
    }
    if (m_label)
        m_label->Update(dt);
    if (m_quad)
        m_quad->Update(dt);
    if (m_button)
        m_button->Update(dt);
}

void GameStateTupaOK::Draw()
{
    if (m_effect && m_quad)
    {
        // Begin and BeginPass must be closed in reverse order, and only what is rendered between
        // them goes through the effect.
        m_effect->Begin();
        m_effect->BeginPass();
        m_quad->Render();
        m_effect->EndPass();
        m_effect->End();
    }
    if (m_ball)
        m_ball->Render();
    if (m_label)
        m_label->Render();
    if (m_button)
        m_button->Render();
}

void GameStateTupaOK::Release()
{
    // Each pointer is nulled after its delete, which lets Load, Unload and the destructor all call
    // this in any order.
    delete m_label;
    m_label = nullptr;
    delete m_quad;
    m_quad = nullptr;
    delete m_ball;
    m_ball = nullptr;
    delete m_effect; // made here, never shared through the resource manager
    m_effect = nullptr;
}

void GameStateTupaOK::Unload()
{
    Release();
    // Only forgotten, not deleted: the container frees the button.
    m_button = nullptr;
    StateUnloadWorld();
}
