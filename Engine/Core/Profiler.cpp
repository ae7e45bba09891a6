#include "Engine/Core/Profiler.h"

#include <cmath>

#include "Engine/Core/AssertDialog.h"
#include "Engine/Frame/GameCore.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Timer.h"
#include "Engine/Render/Effect.h"
#include "Engine/Render/Primitives.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/RendererLinks.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/Text.h"

int teProfilerSection::s_liveCount = 0;
int teProfilerSection::s_labelCounter = 0;
Quad* teProfilerSection::s_sharedQuad = nullptr;
teEffect* teProfilerSection::s_sharedEffect = nullptr;
teProfiler* teProfiler::s_instance = nullptr;
int teProfiler::s_nextId = 0;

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
    effect->AddRef();
    effect->SetTechnique(technique);
    return effect;
}

/// A draw of the first generator scaled to [0, 1); a fixed sequence without one.
float UnitDraw()
{
    static teRandom fallback(0);
    teRandom* random = teGetFirstRandom();
    return static_cast<float>((random ? random : &fallback)->NextUInt32()) * 2.3283064e-10f;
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
} // namespace

teProfilerSection::teProfilerSection(const std::wstring& name)
    : m_name(name), m_position(0.f, 10.f), m_barSize(100.f, 30.f)
{
    if (s_liveCount == 0)
    {
        s_sharedQuad = new Quad();
        s_sharedEffect = FetchEffect("ProfilerBar");
    }
    m_timer = std::make_unique<teTimer>();
    const float u1 = UnitDraw(), u2 = UnitDraw(), u3 = UnitDraw();
    m_color[0] = std::fabs(std::sin(u3));
    m_color[1] = std::fabs(std::cos(u2));
    m_color[2] = std::fabs(std::sin(u1));
    m_color[3] = 0.75f;
    m_nameLabel = new teText();
    m_nameLabel->SetColor(180, 255, 255, 255);
    m_nameLabel->Printf(L"Profiler Section %i", s_labelCounter++);
    m_nameLabel->SetRect(5, -1, 170, 10);
    m_timeLabel = new teText();
    m_timeLabel->SetColor(180, 255, 255, 255);
    m_timeLabel->Printf(L"%f s", 0.0);
    m_timeLabel->SetRect(4, 13, 170, 10);
    m_screenSize = teProfiler::ScreenSize();
    ++s_liveCount;
}

teProfilerSection::~teProfilerSection()
{
    if (--s_liveCount == 0)
    {
        delete s_sharedQuad;
        s_sharedQuad = nullptr;
        if (s_sharedEffect)
            s_sharedEffect->Release();
        s_sharedEffect = nullptr;
    }
    delete m_nameLabel;
    delete m_timeLabel;
}

void teProfilerSection::SetLabel(const std::wstring& text)
{
    m_nameLabel->Printf(L"%s", text.c_str());
}

void teProfilerSection::Layout(float y, float spacing)
{
    m_position = D3DXVECTOR2(0.f, y);
    m_nameLabel->SetRect(5, static_cast<int>(y) - 11, 170, 10);
    m_timeLabel->SetRect(4, static_cast<int>(y) + 3, 170, 10);
    m_barSize.y = spacing;
}

void teProfilerSection::Draw(float frameTime)
{
    m_frameTime = frameTime;
    // The first frame has no frame time: its bars are drawn empty rather than infinite.
    m_barSize.x = frameTime > 0.f ? m_time / frameTime * m_screenSize.x : 0.f;
    m_timeLabel->Printf(L"%f s", static_cast<double>(m_time));
    m_time = 0.f;
    teRenderer* renderer = teGetRenderer();
    if (s_sharedEffect && s_sharedQuad && renderer)
    {
        renderer->InvalidateStateCache();
        s_sharedEffect->SetTechnique("ProfilerBar");
        s_sharedEffect->Begin();
        SetVector2(s_sharedEffect, "screenSize", m_screenSize);
        SetVector2(s_sharedEffect, "position", m_position);
        SetVector2(s_sharedEffect, "size", m_barSize);
        const D3DXVECTOR4 color(m_color[0], m_color[1], m_color[2], m_color[3]);
        s_sharedEffect->SetVector("color", &color);
        s_sharedEffect->CommitChanges();
        DrawQuadPasses(s_sharedEffect, s_sharedQuad);
        s_sharedEffect->End();
        renderer->InvalidateStateCache();
    }
    m_timeLabel->Update(0.f);
    m_timeLabel->Render();
    m_nameLabel->Update(0.f);
    m_nameLabel->Render();
    teText::EndSpriteBatch();
}

void teProfilerSection::Begin()
{
    m_timer->Reset();
    m_timer->Start();
}

void teProfilerSection::End()
{
    m_timer->Stop();
    m_time = m_timer->GetElapsedSeconds();
}

teProfiler::teProfiler()
{
    m_backgroundQuad = new Quad();
    m_effect = FetchEffect("OverlayBackground");
}

teProfiler::~teProfiler()
{
    delete m_backgroundQuad;
    if (m_effect)
        m_effect->Release();
    m_sections.clear();
}

D3DXVECTOR2 teProfiler::ScreenSize()
{
    teRenderer* renderer = teGetRenderer();
    if (!renderer)
        return D3DXVECTOR2(0.f, 0.f);
    const RECT rect = teGetRendererLinks().getScreenRect(renderer->GetDevice());
    return D3DXVECTOR2(static_cast<float>(rect.right - rect.left), static_cast<float>(rect.bottom - rect.top));
}

void teProfiler::LayoutRows()
{
    const float height = ScreenSize().y;
    const float spacing = height / static_cast<float>(2 * m_sectionCount + 1);
    float y = spacing;
    for (auto& entry : m_sections)
    {
        entry.second->Layout(y, spacing);
        y += 2.f * spacing;
    }
}

void teProfiler::Draw()
{
    GameCore* core = teGetGameCore();
    Draw(core ? core->GetFrameTime() : 0.f);
}

void teProfiler::Draw(float frameTime)
{
    if (!m_visible)
        return;
    teRenderer* renderer = teGetRenderer();
    if (m_effect && renderer)
    {
        renderer->InvalidateStateCache();
        m_effect->SetTechnique("OverlayBackground");
        m_effect->Begin();
        const D3DXVECTOR4 color(m_backgroundColor[0], m_backgroundColor[1], m_backgroundColor[2],
                                m_backgroundColor[3]);
        m_effect->SetVector("color", &color);
        m_effect->CommitChanges();
        DrawQuadPasses(m_effect, m_backgroundQuad);
        m_effect->End();
        renderer->InvalidateStateCache();
    }
    for (auto& entry : m_sections)
        entry.second->Draw(frameTime);
}

void teProfiler::Create()
{
    if (!s_instance)
        s_instance = new teProfiler();
}

void teProfiler::Destroy()
{
    delete s_instance;
    s_instance = nullptr;
}

teProfiler* teProfiler::GetInstance()
{
    teAssertSite("Source/Profiler", 290, "teProfiler::GetInstance", s_instance != nullptr, "instance",
                 "Profiler not Initialized");
    return s_instance;
}

teProfilerSection* teProfiler::Find(const std::wstring& name)
{
    for (auto& entry : m_sections)
        if (entry.second->GetName() == name)
            return entry.second.get();
    return nullptr;
}

const teProfilerSection* teProfiler::FindSection(const std::wstring& name) const
{
    return const_cast<teProfiler*>(this)->Find(name);
}

void teProfiler::AddSection(const std::wstring& name)
{
    if (teProfilerSection* existing = Find(name))
    {
        existing->End();
        return;
    }
    int id = s_nextId++;
    while (m_sections.count(id))
        id = s_nextId++;
    auto section = std::make_unique<teProfilerSection>(name);
    section->SetLabel(name);
    m_sections.emplace(id, std::move(section));
    ++m_sectionCount;
    LayoutRows();
}

void teProfiler::BeginSection(const std::wstring& name)
{
    if (teProfilerSection* section = Find(name))
        section->Begin();
}

void teProfiler::EndSection(const std::wstring& name)
{
    if (teProfilerSection* section = Find(name))
        section->End();
}
