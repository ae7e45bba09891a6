/*
 * Draws profiler sections as coloured bars with a name and a time label, and a background quad
 * behind them, using two techniques of one effect file. The class keeps no fields: quads, effects
 * and labels live in slots reached through accessors that take the section or profiler, or that
 * are shared by all sections. Attach calls fill those slots, and the label and draw calls rely on
 * them until the matching detach empties them. The bar's quad and effect are created with the
 * first section and freed with the last.
 */
#include "Engine/Frame/ProfilerOverlay.h"

#include "Engine/Core/Profiler.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Render/Effect.h"
#include "Engine/Render/Primitives.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/RendererLinks.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/Text.h"

namespace
{
const wchar_t* const kProfilerEffect = L"Resources\\Shaders\\Effects\\profiler.fx";

/// profiler.fx from the manager with a reference added, in the technique; null without it.
teEffect* FetchEffect(const char* technique)
{
    ResourceManager* manager = teGetResourceManager();
    teEffect* effect = manager ? manager->GetEffect(kProfilerEffect, 2) : nullptr;
    if (!effect)
        return nullptr;
    // This reference belongs to the caller, and the detach methods give it back with Release.
    effect->AddRef();
    effect->SetTechnique(technique);
    return effect;
}

/// Draws the quad through every pass of the effect, which the caller has begun. The effect binds
/// shaders behind the renderer's cache, so the cache is forgotten first.
void DrawQuadPasses(teEffect* effect, Quad* quad)
{
    for (unsigned pass = 0; pass < effect->GetPassCount(); ++pass)
    {
        effect->BeginPass();
        quad->Render();
        effect->EndPass();
    }
}

void SetVector2(teEffect* effect, const char* name, const D3DXVECTOR2& v)
{
    effect->SetVector2(name, v.x, v.y);
}

class ProfilerOverlay : public teProfilerDrawing
{
public:
    void AttachSection(teProfilerSection& section) override
    {
        // The count must not yet include this section, or the shared quad and effect would never
        // be created.
        if (LiveSections() == 0)
        {
            SharedQuad() = new Quad();
            SharedEffect() = FetchEffect("ProfilerBar");
        }
        teText* name = new teText();
        name->SetColor(180, 255, 255, 255);
        // Detaching does not lower the counter, so a later section gets a new number.
        name->Printf(L"Profiler Section %i", LabelCounter()++);
        // Both starting rectangles match what Layout gives for a row at y = 10: 10 - 11 = -1 for
        // the name and 10 + 3 = 13 for the time.
        name->SetRect(5, -1, 170, 10);
        teText* time = new teText();
        time->SetColor(180, 255, 255, 255);
        time->Printf(L"%f s", 0.0);
        time->SetRect(4, 13, 170, 10);
        NameLabel(section) = name;
        TimeLabel(section) = time;
        ScreenSizeOf(section) = ScreenSize();
    }

    void DetachSection(teProfilerSection& section) override
    {
        // Here the count must already exclude the section being detached, so zero means it was the
        // last one.
        if (LiveSections() == 0)
        {
            delete SharedQuad();
            SharedQuad() = nullptr;
            if (SharedEffect())
                SharedEffect()->Release();
            SharedEffect() = nullptr;
        }
        delete NameLabel(section);
        delete TimeLabel(section);
        NameLabel(section) = nullptr;
        TimeLabel(section) = nullptr;
    }

    void AttachProfiler(teProfiler& profiler) override
    {
        BackgroundQuad(profiler) = new Quad();
        BackgroundEffect(profiler) = FetchEffect("OverlayBackground");
    }

    void DetachProfiler(teProfiler& profiler) override
    {
        delete BackgroundQuad(profiler);
        BackgroundQuad(profiler) = nullptr;
        if (BackgroundEffect(profiler))
            BackgroundEffect(profiler)->Release();
        BackgroundEffect(profiler) = nullptr;
    }

    void SetLabel(teProfilerSection& section, const std::wstring& text) override
    {
        // The text goes in as an argument, not as the format, so a percent sign in a section name
        // is printed as it is.
        NameLabel(section)->Printf(L"%s", text.c_str());
    }

    void Layout(teProfilerSection& section) override
    {
        // The cast drops the fraction to keep labels on whole pixels: a row at 40.7 gives y = 40,
        // the name at 29 and the time at 43.
        const int y = static_cast<int>(section.GetRowPosition().y);
        NameLabel(section)->SetRect(5, y - 11, 170, 10);
        TimeLabel(section)->SetRect(4, y + 3, 170, 10);
    }

    void DrawSection(teProfilerSection& section) override
    {
        teText* timeLabel = TimeLabel(section);
        teText* nameLabel = NameLabel(section);
        timeLabel->Printf(L"%f s", static_cast<double>(section.GetTime()));
        teRenderer* renderer = teGetRenderer();
        teEffect* effect = SharedEffect();
        // Without the effect or renderer the bar is skipped, but the labels below are still drawn.
        if (effect && SharedQuad() && renderer)
        {
            renderer->InvalidateStateCache();
            // The bar and background effects come from the same file and may be one object, so the
            // technique is chosen again before drawing.
            effect->SetTechnique("ProfilerBar");
            effect->Begin();
            SetVector2(effect, "screenSize", section.GetScreenSize());
            SetVector2(effect, "position", section.GetRowPosition());
            SetVector2(effect, "size", section.GetBarSize());
            const float* c = section.GetColor();
            const D3DXVECTOR4 color(c[0], c[1], c[2], c[3]);
            effect->SetVector("color", &color);
            effect->CommitChanges();
            DrawQuadPasses(effect, SharedQuad());
            effect->End();
            // Forgotten again because the passes changed device state the cache did not see, and
            // the labels are drawn next.
            renderer->InvalidateStateCache();
        }
        timeLabel->Update(0.f);
        timeLabel->Render();
        nameLabel->Update(0.f);
        nameLabel->Render();
        teText::EndSpriteBatch();
    }

    void DrawBackground(teProfiler& profiler) override
    {
        teRenderer* renderer = teGetRenderer();
        teEffect* effect = BackgroundEffect(profiler);
        // The quad is not tested, so AttachProfiler must have run before this.
        if (!effect || !renderer)
            return;
        renderer->InvalidateStateCache();
        effect->SetTechnique("OverlayBackground");
        effect->Begin();
        const float* c = BackgroundColor(profiler);
        const D3DXVECTOR4 color(c[0], c[1], c[2], c[3]);
        effect->SetVector("color", &color);
        effect->CommitChanges();
        DrawQuadPasses(effect, BackgroundQuad(profiler));
        effect->End();
        renderer->InvalidateStateCache();
    }

    D3DXVECTOR2 ScreenSize() override
    {
        teRenderer* renderer = teGetRenderer();
        if (!renderer)
            return D3DXVECTOR2(0.f, 0.f);
        const RECT rect = teGetRendererLinks().getScreenRect(renderer->GetDevice());
        return D3DXVECTOR2(static_cast<float>(rect.right - rect.left), static_cast<float>(rect.bottom - rect.top));
    }

    float FrameTime() override
    {
        GameCore* core = teGetGameCore();
        return core ? core->GetFrameTime() : 0.f;
    }
};
} // namespace

void teInstallProfilerOverlay()
{
    // Being static, the overlay outlives this call, so the pointer handed over stays valid.
    static ProfilerOverlay overlay;
    teSetProfilerDrawing(&overlay);
}
