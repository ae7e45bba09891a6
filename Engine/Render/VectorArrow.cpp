/*
 * Builds a ribbon mesh once and then reveals it over time by drawing a growing part of its index
 * list. The constructor fetches the noise texture and the effect, lays out the path in BuildPath
 * and turns it into vertices and indices in BuildBuffers. After that the geometry stays fixed:
 * Update advances the clock and works out how many triangles are visible, and Render passes the
 * matrices, times and colour to the effect and draws that many. The arrow counter is shared by all
 * arrows and keeps their buffer names apart.
 */
#include "Engine/Render/VectorArrow.h"

#include <algorithm>
#include <cmath>

#include "Engine/Core/ProcessServices.h"
#include "Engine/Core/Random.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Effect.h"
#include "Engine/Render/PrimitiveSupport.h"
#include "Engine/Render/RenderComponent.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/Texture.h"
#include "Platform/Win32/WideFormat.h"

int teVectorArrow::ArrowCounter = 0;

namespace
{
constexpr D3DCOLOR kOuterLane = 0xFFFFFFFF;
constexpr D3DCOLOR kMiddleLane = 0xFF000000;

/// (r mod (2k + 1)) - k for the next draw of the second generator; 0 without one.
int Jitter(int amplitude)
{
    teRandom* random = teGetSecondRandom();
    if (!random || amplitude < 0)
        return 0;
    // With amplitude 5 the remainder lies in 0 to 10, so the result runs from -5 to 5; r = 23
    // gives 1 - 5 = -4. Amplitude 0 yields 0 but still uses up a draw.
    const uint32_t r = random->NextUInt32();
    return static_cast<int>(r % static_cast<uint32_t>(2 * amplitude + 1)) - amplitude;
}
} // namespace

teVectorArrow::teVectorArrow(float width, const D3DXVECTOR3& start, const D3DXVECTOR3& end, float duration,
                             int segments)
    : m_segments(std::max(segments, 1)), m_duration(duration), m_start(start), m_end(end), m_width(width)
{
    ResetTransform();
    Show();
    m_components.reserve(3);
    // The component must exist before BuildBuffers, which hands it the buffers. If AddComponent
    // refuses it, nobody else owns it, so it is deleted here and m_renderComponent stays null.
    auto* component = new RenderComponent();
    if (AddComponent(component) == 0)
        m_renderComponent = component;
    else
        delete component;
    if (ResourceManager* manager = teGetResourceManager())
    {
        m_noiseTexture = manager->GetTexture(L"Resources\\Textures\\Volume\\NoiseVolume.dds", 2, 0);
        if (m_noiseTexture)
            m_noiseTexture->AddRef();
        m_effect = manager->GetEffect(L"Resources\\Shaders\\Effects\\VectorArrow.fx", 2);
        if (m_effect)
            m_effect->AddRef();
    }
    // Each segment is two quads side by side, hence four triangles; 10 segments allow 40.
    m_maxPrimitives = 4u * static_cast<unsigned>(m_segments);
    // BuildBuffers reads the points BuildPath leaves behind, and it names the buffers with the
    // current counter, so the counter may only advance afterwards.
    BuildPath();
    BuildBuffers();
    ++ArrowCounter;
    UpdateWorldMatrix();
}

teVectorArrow::~teVectorArrow()
{
    if (m_effect)
        m_effect->Release();
    if (m_noiseTexture)
        m_noiseTexture->Release();
    // Every arrow has buffers of its own: unloading them keeps level after level from piling up
    // geometry nobody draws. The manager keeps the (empty) entries under their names.
    if (m_vertexData)
        m_vertexData->Unload(true);
    if (m_indexData)
        m_indexData->Unload(true);
}

// Fills m_points with one point more than there are segments. For x from 0 to 100 in 4 segments,
// stepX is 25 and h is 50, so the arc adds 0, 30.3, 35 and 30.3 to y at the first four points,
// before jitter.
void teVectorArrow::BuildPath()
{
    const float segments = static_cast<float>(m_segments);
    const float stepX = (m_end.x - m_start.x) / segments;
    const float stepY = (m_end.y - m_start.y) / segments;
    const float stepZ = (m_end.z - m_start.z) / segments;
    const float h = (m_end.x - m_start.x) / 2.f;
    int ox = 0, oy = 0, oz = 0;
    m_points.clear();
    for (int i = 0; i < m_segments; ++i)
    {
        const float fi = static_cast<float>(i);
        // The half circle needs an x extent; a vertical arrow gets a straight path.
        float arc = 0.f;
        if (h != 0.f)
        {
            const float t = (fi * stepX - h) / h;
            // The max keeps a rounding error that pushes t * t just past 1 from giving the square
            // root of a negative number.
            arc = 35.f * std::sqrt(std::max(0.f, 1.f - t * t));
        }
        m_points.emplace_back(m_start.x + fi * stepX + static_cast<float>(ox),
                              m_start.y + fi * stepY + arc + static_cast<float>(oy),
                              m_start.z + fi * stepZ + static_cast<float>(oz));
        // Jitter is drawn after the point is stored and applies to the next one, so the first
        // point is exactly the start. The draw order z, y, x fixes which random number goes to
        // which axis, so reordering changes the shape for a given seed.
        oz = Jitter(m_jitterZ);
        oy = Jitter(m_jitterY);
        ox = Jitter(m_jitterX);
    }
    // The end is added as given, without jitter or accumulated rounding, so the ribbon meets its
    // target exactly.
    m_points.push_back(m_end);
}

void teVectorArrow::BuildBuffers()
{
    const float half = m_width / 2.f;
    const float step = m_duration / static_cast<float>(m_segments);
    m_vertices.clear();
    for (size_t i = 0; i < m_points.size(); ++i)
    {
        const D3DXVECTOR3& p = m_points[i];
        const D3DXVECTOR3 previous = i > 0 ? m_points[i - 1] : D3DXVECTOR3(p.x, p.y, 0.f);
        // With a duration of 2 and 4 segments the step is 0.5, so point 2 gets u = 1.0 and v =
        // 0.5, while the first point has 0 in both.
        const float u = static_cast<float>(i) * step;
        const float v = i > 0 ? static_cast<float>(i - 1) * step : 0.f;
        for (int k = -1; k <= 1; ++k)
        {
            // The ribbon is widened along z only: a width of 4 puts the lanes at -2, 0 and +2 from
            // the path.
            const float offset = static_cast<float>(k) * half;
            // For the first point the previous lane is (x0, y0, 0) in every lane.
            const float previousZ = i > 0 ? previous.z + offset : 0.f;
            m_vertices.push_back({p.x, p.y, p.z + offset, previous.x, previous.y, previousZ,
                                  k == 0 ? kMiddleLane : kOuterLane, u, v});
        }
    }
    m_indices.clear();
    for (int i = 0; i < m_segments; ++i)
    {
        // Vertices d to d + 2 belong to point i and d + 3 to d + 5 to the next point. Segment 1
        // has d = 3 and gives the triangles (6,3,7), (3,4,7), (7,4,8) and (4,5,8).
        const WORD d = static_cast<WORD>(3 * i);
        m_indices.insert(m_indices.end(), {static_cast<WORD>(d + 3), d, static_cast<WORD>(d + 4),
                                           d, static_cast<WORD>(d + 1), static_cast<WORD>(d + 4),
                                           static_cast<WORD>(d + 4), static_cast<WORD>(d + 1), static_cast<WORD>(d + 5),
                                           static_cast<WORD>(d + 1), static_cast<WORD>(d + 2), static_cast<WORD>(d + 5)});
    }
    m_vertexData = teAddSharedVertexBuffer(WinFormatW(L"vectorArrow_%i", ArrowCounter), m_vertices.data(),
                                           static_cast<unsigned>(m_vertices.size() * sizeof(teWorldVertex)),
                                           teWorldVertexFvf);
    m_indexData = teAddSharedIndexBuffer(WinFormatW(L"vectorArrowIB_%i", ArrowCounter), m_indices.data(),
                                         static_cast<unsigned>(m_indices.size() * sizeof(WORD)));
    if (m_renderComponent)
    {
        m_renderComponent->SetVertexBuffer(m_vertexData);
        m_renderComponent->SetIndexBuffer(m_indexData);
    }
}

void teVectorArrow::Update(float dt)
{
    Entity::Update(dt);
    UpdateWorldMatrix();
    m_time = std::min(m_time + dt, m_duration);
    // A duration of zero or less counts as fully grown, which also avoids the division.
    const float grown = m_duration > 0.f ? m_time / m_duration : 1.f;
    const unsigned steps = static_cast<unsigned>(std::trunc(grown * static_cast<float>(m_segments)));
    // The segment being entered is drawn whole. With 10 segments and a quarter of the duration
    // gone, 2.5 truncates to 2 steps and 12 triangles are drawn; at the end the limit cuts 44 back
    // to 40.
    m_primitiveCount = std::min(m_maxPrimitives, 4u * steps + 4u);
}

void teVectorArrow::Render()
{
    Entity::Render();
    teRenderer* renderer = teGetRenderer();
    if (renderer)
        renderer->InvalidateStateCache();
    if (IsShown() && renderer && m_effect && m_vertexData && m_indexData)
    {
        D3DXMATRIX viewProjection;
        D3DXMatrixIdentity(&viewProjection);
        if (teBasicCamera* camera = renderer->GetCurrentCamera())
            viewProjection = *camera->GetViewProjectionMatrix();
        D3DXMATRIX wvp;
        D3DXMatrixMultiply(&wvp, GetWorldMatrix(), &viewProjection);
        IDirect3DDevice9* device = renderer->GetDevice();
        m_effect->Begin();
        m_effect->SetMatrix("mWorldViewProj", &wvp);
        m_effect->SetFloat("fTime", m_time);
        m_effect->SetFloat("appTime", teRunSeconds());
        m_effect->SetTexture("noiseTexture", m_noiseTexture ? m_noiseTexture->GetTexture() : nullptr);
        const D3DXVECTOR4 colour(color[0], color[1], color[2], color[3]);
        m_effect->SetVector("fColor", &colour);
        m_effect->CommitChanges();
        for (unsigned pass = 0; pass < m_effect->GetPassCount(); ++pass)
        {
            m_effect->BeginPass();
            // The draw starts at index 0, so a growing count extends the ribbon from the start
            // point. No vertex or index buffer is set in this method, so the draw relies on those
            // already bound.
            device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, static_cast<UINT>(m_vertices.size()), 0,
                                         m_primitiveCount);
            m_effect->EndPass();
        }
        m_effect->End();
    }
    m_changed = false;
}
