/*
 * Owns the two floating-point targets that lights are added into and places their debug tiles. The
 * constructor makes the targets before it lays out the tiles, because the layout writes rectangles
 * into targets that already exist. Bind has to come before ClearTargets, which clears whatever the
 * device has bound at that moment. UnbindReflection then frees slot 1 and leaves slot 0 as it is.
 */
#include "Engine/Render/LightBuffer.h"

#include "Engine/Render/GBuffer.h"
#include "Engine/Render/RenderTarget.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ScreenQuadBuffer.h"

teLightBuffer::teLightBuffer(int width, int height) : m_width(width), m_height(height)
{
    CreateTargets();
    LayoutDebugTiles();
}

teLightBuffer::~teLightBuffer() { ReleaseTargets(); }

void teLightBuffer::CreateTargets()
{
    // Dropping the old targets and the effect reference first lets a repeated call start from the
    // empty state.
    ReleaseTargets();
    m_light.reset(new teRenderTarget(L"LightBuffer", m_width, m_height, 0, D3DFMT_A16B16G16R16F));
    m_reflection.reset(new teRenderTarget(L"ReflectionBuffer", m_width, m_height, 1, D3DFMT_A16B16G16R16F));
    m_clearEffect.Acquire(L"Resources\\Shaders\\Effects\\ClearGBuffer.fx");
    m_quad.reset(new teScreenQuadBuffer());
}

void teLightBuffer::ReleaseTargets()
{
    m_light.reset();
    m_reflection.reset();
    m_quad.reset();
    m_clearEffect.Release();
}

void teLightBuffer::Bind()
{
    if (m_light)
        m_light->SetAsTarget();
    if (m_reflection)
        m_reflection->SetAsTarget();
}

void teLightBuffer::ClearTargets()
{
    teRenderer* renderer = teGetRenderer();
    // Without the depth flag the 1.f is ignored, so a bound depth buffer keeps its contents.
    if (renderer && renderer->GetDevice())
        renderer->GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.f, 0);
}

void teLightBuffer::UnbindReflection()
{
    teRenderer* renderer = teGetRenderer();
    if (renderer && renderer->GetDevice())
        renderer->GetDevice()->SetRenderTarget(1, nullptr);
}

teRenderTarget* teLightBuffer::GetTarget(int index) const
{
    if (index == 0)
        return m_light.get();
    if (index == 1)
        return m_reflection.get();
    return nullptr;
}

void teLightBuffer::DrawDebug()
{
    if (!m_showDebug)
        return;
    if (m_light)
        m_light->DrawDebug();
    if (m_reflection)
        m_reflection->DrawDebug();
}

void teLightBuffer::LayoutDebugTiles()
{
    int width = 0;
    int height = 0;
    teClientSize(&width, &height);
    int tiles[4][4];
    // On failure the targets keep their present rectangles. SetDebugLayout only stores its number,
    // which takes effect the next time this runs.
    if (!teLayoutDebugTiles(m_debugLayout, width, height, true, tiles))
        return;
    if (m_light)
        m_light->SetDebugRect(tiles[0][0], tiles[0][1], tiles[0][2], tiles[0][3]);
    if (m_reflection)
        m_reflection->SetDebugRect(tiles[1][0], tiles[1][1], tiles[1][2], tiles[1][3]);
}
