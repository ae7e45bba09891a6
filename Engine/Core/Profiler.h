// The profiler: named sections of the frame, each timed by a stopwatch between BeginSection and
// EndSection, shown as an overlay of one bar per section (its share of the frame) with its name
// and time. GameCore makes the five sections of the frame loop; worlds and the Lua state machine
// add their own. The overlay starts hidden; a debug key shows and hides it.
//
// Main thread only. Sections are found by name with a walk over the few that exist.
#pragma once

#include <map>
#include <memory>
#include <string>

class teTimer;

class teProfilerSection
{
public:
    explicit teProfilerSection(const std::wstring& name);
    ~teProfilerSection();

    teProfilerSection(const teProfilerSection&) = delete;
    teProfilerSection& operator=(const teProfilerSection&) = delete;

    /// Restarts the stopwatch from zero.
    void Begin();
    /// Stops the stopwatch and keeps its time as the section's time.
    void End();

    const std::wstring& GetName() const { return m_name; }
    /// The last measured span in seconds.
    float GetTime() const { return m_time; }

    /// Sections alive in the process.
    static int GetLiveCount() { return s_liveCount; }

private:
    std::unique_ptr<teTimer> m_timer;
    std::wstring m_name;
    float m_time = 0.f;

    static int s_liveCount;
};

class teProfiler
{
public:
    /// Makes the profiler unless it exists.
    static void Create();
    /// Deletes it when it exists.
    static void Destroy();
    /// The profiler; asserts ("Profiler not Initialized") and returns null when there is none.
    static teProfiler* GetInstance();

    /// Adds a section under the next free id. A name that exists adds nothing: that section's
    /// timing ends (as EndSection).
    void AddSection(const std::wstring& name);
    /// Restarts the section's stopwatch; an unknown name does nothing.
    void BeginSection(const std::wstring& name);
    /// Stops it and keeps the span as the section's time; an unknown name does nothing.
    void EndSection(const std::wstring& name);

    void Show() { m_visible = true; }
    void Hide() { m_visible = false; }
    bool IsVisible() const { return m_visible; }

    int GetSectionCount() const { return m_sectionCount; }
    /// The section with that name; null when none has it. Borrowed, lives as long as the profiler.
    const teProfilerSection* FindSection(const std::wstring& name) const;
    /// Sections in id order (the order they are drawn in).
    const std::map<int, std::unique_ptr<teProfilerSection>>& GetSections() const { return m_sections; }

private:
    teProfiler() = default;
    ~teProfiler() = default;
    teProfilerSection* Find(const std::wstring& name);

    int m_sectionCount = 0;
    bool m_visible = false;
    std::map<int, std::unique_ptr<teProfilerSection>> m_sections;

    static teProfiler* s_instance;
    static int s_nextId; ///< the next candidate section id, process-wide
};
