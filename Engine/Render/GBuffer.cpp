/*
 * Owns the four render targets that the geometry pass fills, along with the effect and full-screen
 * quad that clear them. CreateTargets builds everything in a fixed slot order that GetTarget
 * relies on, and ReleaseTargets undoes it. In a frame, Clear binds the targets and resets colour
 * and depth, leaving them bound for the geometry that follows; UnbindExtraTargets then detaches
 * slots 1 to 3. The debug view is separate: LayoutDebugTiles hands each target a rectangle
 * computed from the client size, and DrawDebug shows them while the flag is set.
 */
#include "Engine/Render/GBuffer.h"

#include "Engine/Render/Effect.h"
#include "Engine/Render/RenderTarget.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/RendererLinks.h"
#include "Engine/Render/ScreenQuadBuffer.h"

namespace
{
const wchar_t kClearEffect[] = L"Resources\\Shaders\\Effects\\ClearGBuffer.fx";
} // namespace

bool teLayoutDebugTiles(int layout, int width, int height, bool lightBuffer, int tiles[4][4])
{
    // For 1280 x 720, quarter is 320 and tile is 160, so the bottom row of layout 0 runs from y
    // 560 to 720 with edges at x 0, 320, 640, 960 and 1280.
    const int quarter = static_cast<int>(static_cast<float>(width) * 0.25f);
    const int tile = static_cast<int>(static_cast<float>(height) * 0.22222222f);
    const int halfW = width / 2;
    const int halfH = height / 2;
    if (layout == 0)
    {
        if (lightBuffer)
        {
            // The light buffer fills just the first two rows of tiles; rows 2 and 3 keep whatever
            // the caller had in them.
            const int rects[2][4] = {{0, 0, quarter, tile}, {quarter, 0, 2 * quarter, tile}};
            for (int i = 0; i < 2; ++i)
                for (int k = 0; k < 4; ++k)
                    tiles[i][k] = rects[i][k];
            return true;
        }
        // The last tile ends at width, not at 4 * quarter, so it takes up the rounding: at width
        // 1366 the first three are 341 wide and the last, from 1023, is 343.
        const int rects[4][4] = {{0, height - tile, quarter, height},
                                 {quarter, height - tile, 2 * quarter, height},
                                 {2 * quarter, height - tile, 3 * quarter, height},
                                 {3 * quarter, height - tile, width, height}};
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 4; ++k)
                tiles[i][k] = rects[i][k];
        return true;
    }
    if (layout == 1)
    {
        const int rects[4][4] = {{0, 0, halfW, halfH}, {halfW, 0, width, halfH}, {0, halfH, halfW, height},
                                 {halfW, halfH, width, height}};
        for (int i = 0; i < (lightBuffer ? 2 : 4); ++i)
            for (int k = 0; k < 4; ++k)
                tiles[i][k] = rects[i][k];
        return true;
    }
    // tiles is left unwritten here, so a caller must check the result before reading it.
    return false;
}

void teClientSize(int* width, int* height)
{
    *width = 0;
    *height = 0;
    teRenderer* renderer = teGetRenderer();
    if (!renderer || !renderer->GetDevice())
        return;
    const RECT rect = teGetRendererLinks().getScreenRect(renderer->GetDevice());
    *width = static_cast<int>(rect.right - rect.left);
    *height = static_cast<int>(rect.bottom - rect.top);
}

teGBuffer::teGBuffer(int width, int height) : m_width(width), m_height(height)
{
    // The targets must exist before the layout runs, because LayoutDebugTiles skips empty slots
    // and no tile would be set.
    CreateTargets();
    LayoutDebugTiles();
}

teGBuffer::~teGBuffer() { ReleaseTargets(); }

void teGBuffer::CreateTargets()
{
    // Releasing first keeps the clear effect's Acquire and Release paired when the targets are
    // built again. New targets have no tile until LayoutDebugTiles runs again.
    ReleaseTargets();
    m_targets[0].reset(new teRenderTarget(L"PositionBuffer", m_width, m_height, 0, D3DFMT_R32F));
    m_targets[1].reset(new teRenderTarget(L"NormalBuffer", m_width, m_height, 1, D3DFMT_A8R8G8B8));
    m_targets[2].reset(new teRenderTarget(L"DiffuseBuffer", m_width, m_height, 2, D3DFMT_A8R8G8B8));
    m_targets[3].reset(new teRenderTarget(L"VariousBuffer", m_width, m_height, 3, D3DFMT_A8R8G8B8));
    m_clearEffect.Acquire(kClearEffect);
    m_quad.reset(new teScreenQuadBuffer());
}

void teGBuffer::ReleaseTargets()
{
    for (std::unique_ptr<teRenderTarget>& target : m_targets)
        target.reset();
    m_quad.reset();
    m_clearEffect.Release();
}

void teGBuffer::Bind()
{
    for (std::unique_ptr<teRenderTarget>& target : m_targets)
        if (target)
            target->SetAsTarget();
}

void teGBuffer::UnbindExtraTargets()
{
    teRenderer* renderer = teGetRenderer();
    IDirect3DDevice9* device = renderer ? renderer->GetDevice() : nullptr;
    if (!device)
        return;
    // Starts at 1 because Direct3D 9 does not accept a null render target in slot 0.
    for (DWORD index = 1; index < 4; ++index)
        device->SetRenderTarget(index, nullptr);
}

void teGBuffer::Clear()
{
    teRenderer* renderer = teGetRenderer();
    if (!renderer)
        return;
    // Has to precede the drawing and both device clears, which act on whatever targets are bound.
    Bind();
    renderer->BeginRenderStates();
    // With blending on, the clear colour could mix with last frame's contents instead of replacing
    // them.
    renderer->PushRenderState(D3DRS_ALPHABLENDENABLE, 0);
    renderer->CommitRenderStates();
    teEffect* effect = m_clearEffect.Get();
    if (m_clearEffect.IsReady() && m_quad)
    {
        effect->Begin();
        // A single BeginPass, so just the first pass of the clear effect is drawn.
        effect->BeginPass();
        m_quad->Draw();
        effect->EndPass();
        effect->End();
    }
    else if (renderer->GetDevice())
    {
        // Without the effect the targets still start from nothing rather than last frame.
        renderer->GetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.f, 0);
    }
    // The geometry pass tests against a fresh depth buffer.
    if (renderer->GetDevice())
        renderer->GetDevice()->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.f, 0);
    renderer->PopRenderStates();
}

teRenderTarget* teGBuffer::GetTarget(int flag) const
{
    // Takes one flag, not a mask: 3, position and normal together, gives null.
    switch (flag)
    {
    case GBT_POSITION: return m_targets[0].get();
    case GBT_NORMAL: return m_targets[1].get();
    case GBT_DIFFUSE: return m_targets[2].get();
    case GBT_VARIOUS: return m_targets[3].get();
    default: return nullptr;
    }
}

void teGBuffer::DrawDebug()
{
    if (!m_showDebug)
        return;
    for (std::unique_ptr<teRenderTarget>& target : m_targets)
        if (target)
            target->DrawDebug();
}

void teGBuffer::SaveTargets()
{
    for (std::unique_ptr<teRenderTarget>& target : m_targets)
        if (target)
            target->SaveToFile();
}

void teGBuffer::LayoutDebugTiles()
{
    int width = 0;
    int height = 0;
    teClientSize(&width, &height);
    int tiles[4][4];
    // tiles is uninitialised until this succeeds; for an unknown layout the targets keep the
    // rectangles they had.
    if (!teLayoutDebugTiles(m_debugLayout, width, height, false, tiles))
        return;
    for (int i = 0; i < 4; ++i)
        if (m_targets[i])
            m_targets[i]->SetDebugRect(tiles[i][0], tiles[i][1], tiles[i][2], tiles[i][3]);
}
