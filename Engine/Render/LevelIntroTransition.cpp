/*
 * Plays a level's intro: two black bars slide in, hold while the title shows, then slide out. The
 * constructor places the bars off screen for the closing kind and works out speeds in pixels per
 * second. Update drives the state from closing through holding to opening and done, at most one
 * change per call, and Draw reads the same state to decide whether the title appears. Both slides
 * meet at one resting place, first bar at the top and second at the bottom, both at x 0, so any
 * opening kind can follow any closing kind.
 */
#include "Engine/Render/LevelIntroTransition.h"

#include <cstdlib>

#include "Engine/Render/PrimitiveSupport.h"
#include "Engine/Render/Primitives.h"
#include "Engine/Render/RendererLinks.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/Texture.h"

namespace
{
// Each quad's index keeps its vertex data apart from every other quad of the same rectangle.
int g_barQuadCount = 0;
// The counters only go up, so numbers are not reused: the first transition's bars take 778 and 779
// and its title 889.
int g_titleQuadCount = 0;

RECT ScreenRect()
{
    return teGetRendererLinks().getScreenRect(teDrawDevice());
}

Resource* Texture(const wchar_t* path)
{
    // Without a resource manager there is no texture, and the quad is given null.
    ResourceManager* manager = teGetResourceManager();
    return manager ? manager->GetTexture(path, 0, 0) : nullptr;
}

const wchar_t* TitlePath(int level)
{
    switch (level)
    {
    case 1:
        return L"Resources\\Textures\\Titles\\TheCity.png";
    case 2:
        return L"Resources\\Textures\\Titles\\Darkness.png";
    case 3:
        return L"Resources\\Textures\\Titles\\Inferno.png";
    // Other levels have no title picture; the constructor still makes the title quad but sets no
    // texture on it.
    default:
        return nullptr;
    }
}
} // namespace

teTransitionPanel::teTransitionPanel(float width, float height, float, float, float)
    : right(static_cast<int32_t>(width)), bottom(static_cast<int32_t>(height))
{
    quad = new teSSQuad(0.f, 0.f, width, 100.f, 777 + ++g_barQuadCount);
    quad->SetTexture(Texture(L"Resources\\Textures\\blacky.png"));
}

teLevelIntroTransition::teLevelIntroTransition(int closeKind, int openKind, int level, float holdTime,
                                               float panelHeight, float horizontalSlideTime,
                                               float verticalSlideTime)
    : m_closeKind(closeKind), m_openKind(openKind), m_level(level), m_holdTime(holdTime)
{
    const RECT screen = ScreenRect();
    const int32_t width = screen.right - screen.left, height = screen.bottom - screen.top;
    const float barWidth = static_cast<float>(std::abs(width));
    m_bar1 = new teTransitionPanel(barWidth, 100.f);
    m_bar2 = new teTransitionPanel(barWidth, 100.f);
    // Pixels per second: a width of 1280 crossed in 0.5 s gives 2560, or 256 for a step of 0.1 s.
    // Both slide times are divisors and must not be zero.
    m_horizontalSpeed = static_cast<float>(width) / horizontalSlideTime;
    m_verticalSpeed = panelHeight / verticalSlideTime;
    for (teTransitionPanel* bar : {m_bar1, m_bar2})
    {
        bar->top = 0;
        bar->bottom = static_cast<int32_t>(panelHeight);
    }

    // Centres a title a quarter of the screen wide and a sixth high: on 1280 x 720 it is 320 x 120
    // at (480, 300).
    const int32_t titleWidth = width / 4, titleHeight = height / 6;
    const float titleX = static_cast<float>(width / 2) - 0.5f * static_cast<float>(titleWidth);
    const float titleY = static_cast<float>(height / 2) - 0.5f * static_cast<float>(titleHeight);
    m_title = new teSSQuad(titleX, titleY, static_cast<float>(titleWidth), static_cast<float>(titleHeight),
                           888 + ++g_titleQuadCount);
    if (const wchar_t* path = TitlePath(level))
        m_title->SetTexture(Texture(path));

    const float pw = static_cast<float>(m_bar1->Width()), ph = static_cast<float>(m_bar1->Height());
    const float h = static_cast<float>(height);
    // Puts each bar just outside the edge it enters from: kind 0 brings the first from the left
    // and the second from the right, kind 1 swaps the sides, and kind 2 uses top and bottom.
    // Passing true gives a position; the slides pass false to move by a step.
    switch (closeKind)
    {
    case 0:
        m_bar1->quad->SetPositionX(-pw, true);
        m_bar1->quad->SetPositionY(0.f, true);
        m_bar2->quad->SetPositionX(pw, true);
        m_bar2->quad->SetPositionY(h - ph, true);
        break;
    case 1:
        m_bar1->quad->SetPositionX(pw, true);
        m_bar1->quad->SetPositionY(0.f, true);
        m_bar2->quad->SetPositionX(-pw, true);
        m_bar2->quad->SetPositionY(h - ph, true);
        break;
    case 2:
        m_bar1->quad->SetPositionX(0.f, true);
        m_bar1->quad->SetPositionY(-ph, true);
        m_bar2->quad->SetPositionX(0.f, true);
        m_bar2->quad->SetPositionY(h, true);
        break;
    default:
        // An unknown kind returns before the state is set to TS_IDLE.
        return;
    }
    m_state = TS_IDLE;
}

teLevelIntroTransition::~teLevelIntroTransition()
{
    for (teTransitionPanel* bar : {m_bar1, m_bar2})
    {
        // The quad goes first, because its pointer is reached through the bar.
        delete bar->quad;
        delete bar;
    }
    delete m_title;
}

void teLevelIntroTransition::UpdateClosing(float hs, float vs)
{
    teSSQuad* one = m_bar1->quad;
    teSSQuad* two = m_bar2->quad;
    const float ph = static_cast<float>(m_bar2->Height());
    bool closed = false;
    switch (m_closeKind)
    {
    case 0:
        one->SetPositionX(hs, false);
        two->SetPositionX(-hs, false);
        // A step rarely lands exactly on 0, so the test accepts overshoot. With width 1280 and
        // steps of 200, the first bar goes from -1280 to -80, then to 120, which counts as closed
        // and is snapped back to 0 below.
        closed = one->GetPosition()->x >= 0.f && two->GetPosition()->x <= 0.f;
        break;
    case 1:
        one->SetPositionX(-hs, false);
        two->SetPositionX(hs, false);
        closed = one->GetPosition()->x <= 0.f && two->GetPosition()->x >= 0.f;
        break;
    default:
    {
        const RECT screen = ScreenRect();
        // The second bar's top when it sits on the bottom edge: 620 for a screen 720 high and a
        // bar of 100. The screen is read on each step, so a changed size moves this target.
        const float rest = static_cast<float>(screen.bottom - screen.top) - ph;
        one->SetPositionY(vs, false);
        two->SetPositionY(-vs, false);
        closed = one->GetPosition()->y >= 0.f && two->GetPosition()->y <= rest;
        if (closed)
        {
            one->SetPositionY(0.f, true);
            two->SetPositionY(rest, true);
        }
        break;
    }
    }
    if (!closed)
        return;
    if (m_closeKind == 0 || m_closeKind == 1)
    {
        one->SetPositionX(0.f, true);
        two->SetPositionX(0.f, true);
    }
    // The timer is loaded on arrival, so the hold is counted from the moment the bars meet,
    // however long the slide took.
    m_holdTimer = m_holdTime;
    m_state = TS_HOLDING;
}

void teLevelIntroTransition::UpdateOpening(float hs, float vs)
{
    teSSQuad* one = m_bar1->quad;
    teSSQuad* two = m_bar2->quad;
    const float pw = static_cast<float>(m_bar1->Width()), ph = static_cast<float>(m_bar1->Height());
    bool done = false;
    switch (m_openKind)
    {
    case 0:
        one->SetPositionX(-hs, false);
        two->SetPositionX(hs, false);
        // The comparison is strict, so a bar exactly at the edge needs one more step: at width
        // 1280 and steps of 320 it reaches -1280 on the fourth and finishes on the fifth.
        done = one->GetPosition()->x < -pw && two->GetPosition()->x > pw;
        break;
    case 1:
        one->SetPositionX(hs, false);
        two->SetPositionX(-hs, false);
        done = one->GetPosition()->x > pw && two->GetPosition()->x < -pw;
        break;
    default:
    {
        const RECT screen = ScreenRect();
        one->SetPositionY(-vs, false);
        two->SetPositionY(vs, false);
        done = one->GetPosition()->y < -ph && two->GetPosition()->y > static_cast<float>(screen.bottom - screen.top);
        break;
    }
    }
    if (done)
        m_state = TS_DONE;
}

void teLevelIntroTransition::Update(float dt)
{
    // Caps a long frame: after a stall of 5 s the bars move one second's travel and the hold loses
    // 1 s, not 5.
    if (dt >= 1.f)
        dt = 1.f;
    const float hs = m_horizontalSpeed * dt, vs = m_verticalSpeed * dt;
    switch (m_state)
    {
    case TS_CLOSING:
        UpdateClosing(hs, vs);
        break;
    case TS_HOLDING:
        m_holdTimer -= dt;
        // Time left over is not carried into the opening, and the bars first move on the next
        // Update. Even a hold time of 0 spends one Update here.
        if (m_holdTimer <= 0.f)
            m_state = TS_OPENING;
        break;
    case TS_OPENING:
        UpdateOpening(hs, vs);
        break;
    // Idle and done change nothing here, so the slide waits until the state becomes TS_CLOSING.
    // The bars' quads are still updated below in every state.
    default:
        break;
    }
    m_bar1->quad->Update(dt);
    m_bar2->quad->Update(dt);
}

void teLevelIntroTransition::Draw()
{
    if (m_state == TS_HOLDING)
        m_title->Render();
    m_bar1->quad->Render();
    m_bar2->quad->Render();
}
