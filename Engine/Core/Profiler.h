// The profiler: named sections of the frame, each timed by a stopwatch between BeginSection and
// EndSection, shown as an overlay of one bar per section (its share of the frame) with its name
// and time. GameCore makes the five sections of the frame loop; worlds and the Lua state machine
// add their own. The overlay starts hidden; a debug key shows and hides it.
//
// The overlay is drawn with "Resources\Shaders\Effects\profiler.fx": the technique
// "OverlayBackground" darkens the whole screen under a unit Quad, and "ProfilerBar" places the
// shared Quad as a bar in pixels (parameters "screenSize", "position", "size", "color"); each row
// carries two teText labels, the name above the bar's centre line and the time below it. Rows
// are spread evenly over the screen height with a gap of one row between bars.
//
// The timing and the layout live here, at the bottom of the engine, so that every floor can time
// its work. The drawing (the labels, the bar and background quads, the effect) is the renderer's,
// above: the frame shell installs it (teInstallProfilerOverlay, Engine/Frame/ProfilerOverlay.h)
// before it makes the profiler. Without a drawing the profiler times and lays out its sections,
// has no labels and draws nothing.
//
// Main thread only. Sections are found by name with a walk over the few that exist.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "Platform/D3DX9/Math.h"

class Quad;
class teEffect;
class teProfiler;
class teProfilerSection;
class teText;
class teTimer;

/// The overlay's drawing, installed from above the engine core. It owns what it makes: the
/// sections' labels, the shared bar quad and effect, the background quad and effect.
class teProfilerDrawing
{
public:
    virtual ~teProfilerDrawing() = default;
    /// A new section: its labels (the first live section also makes the shared bar) and its
    /// screen size.
    virtual void AttachSection(teProfilerSection& section) = 0;
    /// A section going away (the last live one also frees the shared bar).
    virtual void DetachSection(teProfilerSection& section) = 0;
    /// The background of a new profiler / of one going away.
    virtual void AttachProfiler(teProfiler& profiler) = 0;
    virtual void DetachProfiler(teProfiler& profiler) = 0;
    /// The name label's text.
    virtual void SetLabel(teProfilerSection& section, const std::wstring& text) = 0;
    /// The labels follow the row's position.
    virtual void Layout(teProfilerSection& section) = 0;
    /// The bar (its size already set), then the labels with the section's time.
    virtual void DrawSection(teProfilerSection& section) = 0;
    virtual void DrawBackground(teProfiler& profiler) = 0;
    /// The screen rectangle's size, as the renderer sees it (0 x 0 without a renderer).
    virtual D3DXVECTOR2 ScreenSize() = 0;
    /// GameCore's frame time in seconds (0 without one).
    virtual float FrameTime() = 0;

protected:
    // What the drawing may touch in the classes it draws.
    static teText*& NameLabel(teProfilerSection& section);
    static teText*& TimeLabel(teProfilerSection& section);
    static D3DXVECTOR2& ScreenSizeOf(teProfilerSection& section);
    static int& LabelCounter();
    static int LiveSections();
    static Quad*& SharedQuad();
    static teEffect*& SharedEffect();
    static Quad*& BackgroundQuad(teProfiler& profiler);
    static teEffect*& BackgroundEffect(teProfiler& profiler);
    static const float* BackgroundColor(const teProfiler& profiler);
};

/// Installs the drawing the profilers made from now on use (borrowed; null: none).
void teSetProfilerDrawing(teProfilerDrawing* drawing);
teProfilerDrawing* teGetProfilerDrawing();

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

    /// The name label's text.
    void SetLabel(const std::wstring& text);
    /// Puts the row's centre at y pixels with the bar height spacing; the labels follow it.
    void Layout(float y, float spacing);
    /// The bar (time / frameTime of the screen width) through the shared effect, then the two
    /// labels; the time is 0 afterwards. A frame time of 0 or less draws no bar.
    void Draw(float frameTime);

    const float* GetColor() const { return m_color; }
    const D3DXVECTOR2& GetRowPosition() const { return m_position; }
    const D3DXVECTOR2& GetBarSize() const { return m_barSize; }
    const D3DXVECTOR2& GetScreenSize() const { return m_screenSize; }
    const teText* GetNameLabel() const { return m_nameLabel; }
    const teText* GetTimeLabel() const { return m_timeLabel; }

private:
    std::unique_ptr<teTimer> m_timer;
    float m_color[4] = {0.f, 0.f, 0.f, 0.75f};
    std::wstring m_name;
    teText* m_nameLabel = nullptr; ///< owned
    teText* m_timeLabel = nullptr; ///< owned
    float m_time = 0.f;
    float m_frameTime = 0.f;
    D3DXVECTOR2 m_position;
    D3DXVECTOR2 m_screenSize;
    D3DXVECTOR2 m_barSize;

    friend class teProfilerDrawing;
    teProfilerDrawing* m_drawing = nullptr; ///< the one installed when the section was made

    static int s_liveCount;
    static int s_labelCounter;
    static Quad* s_sharedQuad;       ///< owned while a section lives
    static teEffect* s_sharedEffect; ///< referenced while a section lives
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
    /// The profiler, or null when there is none (no assertion: for code that runs either way).
    static teProfiler* Find() { return s_instance; }

    /// Adds a section under the next free id. A name that exists adds nothing: that section's
    /// timing ends (as EndSection).
    void AddSection(const std::wstring& name);
    /// Restarts the section's stopwatch; an unknown name does nothing.
    void BeginSection(const std::wstring& name);
    /// Stops it and keeps the span as the section's time; an unknown name does nothing.
    void EndSection(const std::wstring& name);

    /// The overlay when visible, with GameCore's frame time; the renderer calls it inside the
    /// back-buffer scene.
    void Draw();
    /// The same with the frame time given (seconds).
    void Draw(float frameTime);

    void Show() { m_visible = true; }
    void Hide() { m_visible = false; }
    bool IsVisible() const { return m_visible; }

    int GetSectionCount() const { return m_sectionCount; }
    /// The section with that name; null when none has it. Borrowed, lives as long as the profiler.
    const teProfilerSection* FindSection(const std::wstring& name) const;
    /// Sections in id order (the order they are drawn in).
    const std::map<int, std::unique_ptr<teProfilerSection>>& GetSections() const { return m_sections; }

    /// The screen rectangle's size, as the renderer sees it (0 x 0 without a renderer).
    static D3DXVECTOR2 ScreenSize();

private:
    teProfiler();
    ~teProfiler();
    teProfilerSection* Find(const std::wstring& name);
    /// Spreads the rows over the screen height in id order.
    void LayoutRows();

    friend class teProfilerDrawing;
    teProfilerDrawing* m_drawing = nullptr; ///< the one installed when the profiler was made
    teEffect* m_effect = nullptr; ///< referenced
    int m_sectionCount = 0;
    Quad* m_backgroundQuad = nullptr; ///< owned
    float m_backgroundColor[4] = {0.f, 0.f, 0.f, 0.5f};
    bool m_visible = false;
    std::map<int, std::unique_ptr<teProfilerSection>> m_sections;

    static teProfiler* s_instance;
    static int s_nextId; ///< the next candidate section id, process-wide
};
