/*
 * Plays a sprite sheet on a quad placed where the owner is. Update advances the frame and works
 * out its U offset, and Render passes that offset to the effect and draws the quad inside each
 * pass. Both go through ModeQuad, so they always work on the same quad.
 */
#include "Engine/Render/SpriteComponent.h"

#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Effect.h"
#include "Engine/Render/Primitives.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/Texture.h"
#include "Engine/Scene/Entity.h"

namespace
{
const wchar_t* const kSpriteEffect = L"Resources\\Shaders\\Effects\\sprite.fx";
} // namespace

teSpriteComponent::teSpriteComponent(Entity* owner) : Component(owner)
{
    m_typeId = CT_SPRITE;
    if (ResourceManager* manager = teGetResourceManager())
    {
        m_effect = manager->GetEffect(kSpriteEffect, 2);
        if (m_effect)
            m_effect->AddRef();
    }
}

teSpriteComponent::~teSpriteComponent()
{
    // The mode decides which pointer is owned, so it must still match the quad the creator filled
    // in.
    if (mode == 0)
        delete worldQuad;
    else if (mode == 1)
        delete screenQuad;
    worldQuad = nullptr;
    screenQuad = nullptr;
    if (m_effect)
        m_effect->Release();
}

Entity* teSpriteComponent::ModeQuad() const
{
    if (mode == 0)
        return worldQuad;
    if (mode == 1)
        return screenQuad;
    // Any other mode gives null, which turns Update and Render into no-ops.
    return nullptr;
}

void teSpriteComponent::Update(float dt)
{
    Entity* quad = ModeQuad();
    if (!quad)
        return;
    m_timeInFrame += dt;
    // At most one frame per update, with the rest carried over: a dt of 0.25 with a frame time of
    // 0.1 moves one frame and leaves 0.15 for the next update.
    if (m_timeInFrame >= frameTime)
    {
        currentFrame += 1;
        m_timeInFrame -= frameTime;
        if (currentFrame > frameCount)
            currentFrame = 1;
        // Frames count from 1, so with a step of 0.25 frame 3 starts at 0.5.
        m_offsetU = static_cast<float>(currentFrame - 1) * uStep;
    }
    // The quad follows its owner: also when only the owner moved (the quad's own flag alone
    // would let it follow once and then stay behind).
    const bool moved = m_owner && (*quad->GetPosition() != *m_owner->GetPosition() ||
                                   *quad->GetRotation() != *m_owner->GetRotation() ||
                                   *quad->GetScale() != *m_owner->GetScale());
    if (m_owner && (quad->IsDirty() || moved))
    {
        quad->SetPosition(*m_owner->GetPosition());
        quad->SetRotation(*m_owner->GetRotation());
        quad->SetScale(*m_owner->GetScale());
    }
    // Runs after the copy, so the quad updates with the owner's current transform.
    quad->Update(dt);
}

void teSpriteComponent::Render()
{
    Entity* quad = ModeQuad();
    if (!quad || !m_effect || !m_effect->IsLoaded() || !m_effect->GetEffect())
        return;
    m_effect->SetTechnique(mode == 1 ? "screenSprite" : "worldSprite");
    m_effect->Begin();
    m_effect->SetInt("iCurrentFrame", static_cast<int>(currentFrame));
    m_effect->SetFloat("fOffsetU", m_offsetU);
    m_effect->SetFloat("fDeltaU", uStep);
    if (mode == 0 && m_owner)
    {
        teRenderer* renderer = teGetRenderer();
        teBasicCamera* camera = renderer ? renderer->GetCurrentCamera() : nullptr;
        D3DXMATRIX wvp = *m_owner->GetWorldMatrix();
        // Without a camera the world matrix is used alone.
        if (camera)
            D3DXMatrixMultiply(&wvp, m_owner->GetWorldMatrix(), camera->GetViewProjectionMatrix());
        m_effect->SetMatrix("mWorldViewProj", &wvp);
    }
    auto* sheet = dynamic_cast<teTextureBase*>(spriteSheet);
    // A missing sheet sets a null texture, so the one from an earlier sprite is not reused.
    m_effect->SetTexture("spriteSheet", sheet ? sheet->GetTexture() : nullptr);
    m_effect->CommitChanges();
    for (unsigned pass = 0; pass < m_effect->GetPassCount(); ++pass)
    {
        m_effect->BeginPass();
        quad->Render();
        m_effect->EndPass();
    }
    m_effect->End();
}
