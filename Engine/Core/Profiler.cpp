/*
 * Measures named spans with one stopwatch each and shows them as rows of bars through a drawing
 * object that a higher layer supplies. A profiler and its sections take the drawing current at
 * their construction, so it must be installed before them and outlive them. Adding a section
 * recomputes the whole row layout. Begin and End leave a time in the section, and a visible Draw
 * turns it into a bar width, hands the section to the drawing and clears the time.
 */
#include "Engine/Core/Profiler.h"

#include <cmath>

#include "Engine/Core/AssertDialog.h"
#include "Engine/Core/ProcessServices.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Timer.h"

int teProfilerSection::s_liveCount = 0;
int teProfilerSection::s_labelCounter = 0;
Quad* teProfilerSection::s_sharedQuad = nullptr;
teEffect* teProfilerSection::s_sharedEffect = nullptr;
teProfiler* teProfiler::s_instance = nullptr;
int teProfiler::s_nextId = 0;

namespace
{
// Borrowed. Replacing it affects only later profilers and sections, as existing ones keep their
// own copy of the pointer.
teProfilerDrawing* g_drawing = nullptr;

/// A draw of the first generator scaled to [0, 1); a fixed sequence without one.
float UnitDraw()
{
    // Static, so successive calls continue one sequence instead of repeating its first value.
    static teRandom fallback(0);
    teRandom* random = teGetFirstRandom();
    return static_cast<float>((random ? random : &fallback)->NextUInt32()) * 2.3283064e-10f;
}
} // namespace

void teSetProfilerDrawing(teProfilerDrawing* drawing) { g_drawing = drawing; }
teProfilerDrawing* teGetProfilerDrawing() { return g_drawing; }

// --- What the drawing may touch -----------------------------------------------------------------

teText*& teProfilerDrawing::NameLabel(teProfilerSection& section) { return section.m_nameLabel; }
// Friendship is not inherited, so a derived drawing reaches the private fields only through these
// accessors. Those returning a reference to a pointer let it store and clear what it makes.
teText*& teProfilerDrawing::TimeLabel(teProfilerSection& section) { return section.m_timeLabel; }
D3DXVECTOR2& teProfilerDrawing::ScreenSizeOf(teProfilerSection& section) { return section.m_screenSize; }
int& teProfilerDrawing::LabelCounter() { return teProfilerSection::s_labelCounter; }
int teProfilerDrawing::LiveSections() { return teProfilerSection::s_liveCount; }
Quad*& teProfilerDrawing::SharedQuad() { return teProfilerSection::s_sharedQuad; }
teEffect*& teProfilerDrawing::SharedEffect() { return teProfilerSection::s_sharedEffect; }
Quad*& teProfilerDrawing::BackgroundQuad(teProfiler& profiler) { return profiler.m_backgroundQuad; }
teEffect*& teProfilerDrawing::BackgroundEffect(teProfiler& profiler) { return profiler.m_effect; }
const float* teProfilerDrawing::BackgroundColor(const teProfiler& profiler) { return profiler.m_backgroundColor; }

// --- Sections -----------------------------------------------------------------------------------

teProfilerSection::teProfilerSection(const std::wstring& name)
    : m_name(name), m_position(0.f, 10.f), m_barSize(100.f, 30.f), m_drawing(g_drawing)
{
    m_timer = std::make_unique<teTimer>();
    const float u1 = UnitDraw(), u2 = UnitDraw(), u3 = UnitDraw();
    // The draws serve as angles of 0 to 1 radian, so red and blue range from 0 to about 0.84 and
    // green from about 0.54 to 1.
    m_color[0] = std::fabs(std::sin(u3));
    m_color[1] = std::fabs(std::cos(u2));
    m_color[2] = std::fabs(std::sin(u1));
    m_color[3] = 0.75f;
    // Attached before the count rises, so the drawing sees zero live sections when the first one
    // arrives.
    if (m_drawing)
        m_drawing->AttachSection(*this);
    ++s_liveCount;
}

teProfilerSection::~teProfilerSection()
{
    // Lowered before detaching, so the drawing sees zero live sections when the last one leaves.
    --s_liveCount;
    if (m_drawing)
        m_drawing->DetachSection(*this);
}

void teProfilerSection::SetLabel(const std::wstring& text)
{
    if (m_drawing)
        m_drawing->SetLabel(*this, text);
}

void teProfilerSection::Layout(float y, float spacing)
{
    m_position = D3DXVECTOR2(0.f, y);
    m_barSize.y = spacing;
    if (m_drawing)
        m_drawing->Layout(*this);
}

void teProfilerSection::Draw(float frameTime)
{
    m_frameTime = frameTime;
    // The first frame has no frame time: its bars are drawn empty rather than infinite.
    m_barSize.x = frameTime > 0.f ? m_time / frameTime * m_screenSize.x : 0.f;
    // The bar width must be final here. For example, 4 ms of a 16 ms frame on a 1920-pixel screen
    // gives 480 pixels.
    if (m_drawing)
        m_drawing->DrawSection(*this);
    // Without this, a section not timed in the next frame would show its old bar again.
    m_time = 0.f;
}

void teProfilerSection::Begin()
{
    m_timer->Reset();
    m_timer->Start();
}

void teProfilerSection::End()
{
    m_timer->Stop();
    // Overwrites rather than adds: with several spans in one frame, the last one counts.
    m_time = m_timer->GetElapsedSeconds();
}

// --- The profiler -------------------------------------------------------------------------------

teProfiler::teProfiler() : m_drawing(g_drawing)
{
    if (m_drawing)
        m_drawing->AttachProfiler(*this);
}

teProfiler::~teProfiler()
{
    if (m_drawing)
        m_drawing->DetachProfiler(*this);
    // The sections detach themselves here, after the background, so the drawing must still exist.
    m_sections.clear();
}

D3DXVECTOR2 teProfiler::ScreenSize()
{
    return g_drawing ? g_drawing->ScreenSize() : D3DXVECTOR2(0.f, 0.f);
}

void teProfiler::LayoutRows()
{
    const float height = ScreenSize().y;
    // The rows and the gaps around them make 2n + 1 equal strips. Three sections on 700 pixels get
    // a spacing of 100 and sit at 100, 300 and 500. With no sections the divisor is 1.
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
    Draw(m_drawing ? m_drawing->FrameTime() : 0.f);
}

void teProfiler::Draw(float frameTime)
{
    // Returning here also leaves the section times uncleared while the overlay is hidden.
    if (!m_visible)
        return;
    if (m_drawing)
        m_drawing->DrawBackground(*this);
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
    // The cast is sound because Find changes nothing.
    return const_cast<teProfiler*>(this)->Find(name);
}

void teProfiler::AddSection(const std::wstring& name)
{
    if (teProfilerSection* existing = Find(name))
    {
        existing->End();
        return;
    }
    // The counter is not reset by Destroy, so a later profiler carries on from the last id.
    int id = s_nextId++;
    while (m_sections.count(id))
        id = s_nextId++;
    auto section = std::make_unique<teProfilerSection>(name);
    section->SetLabel(name);
    m_sections.emplace(id, std::move(section));
    // Must precede LayoutRows, which derives the spacing from this count.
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
