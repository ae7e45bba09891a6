#include "Engine/Core/Profiler.h"

#include "Engine/Core/AssertDialog.h"
#include "Engine/Core/Timer.h"

int teProfilerSection::s_liveCount = 0;
teProfiler* teProfiler::s_instance = nullptr;
int teProfiler::s_nextId = 0;

teProfilerSection::teProfilerSection(const std::wstring& name)
    : m_timer(std::make_unique<teTimer>()), m_name(name)
{
    ++s_liveCount;
}

teProfilerSection::~teProfilerSection() { --s_liveCount; }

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
    m_sections.emplace(id, std::make_unique<teProfilerSection>(name));
    ++m_sectionCount;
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
