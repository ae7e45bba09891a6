/*
 * Draws directional and point lights by running an effect that reads the G-buffer textures. The
 * lights of a kind share their effect through a static pointer and a count: the first light makes
 * it and the last one deletes it. Render checks that the light can be drawn, begins the effect,
 * sets parameters and textures, and then draws its geometry once per pass, a full-screen quad or a
 * sphere. A point light's sphere is a separate mesh with its own position and scale, so the
 * setters, Load and Update have to keep it in step with the light.
 */
#include "Engine/Render/Lights.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "Engine/Core/FileIO.h"
#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/Effect.h"
#include "Engine/Render/GBuffer.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/RenderTarget.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/ScreenQuadBuffer.h"
#include "Engine/Render/ScreenViewport.h"
#include "Engine/Render/SharedEffect.h"

namespace
{
std::atomic<int> g_lightCount{0};

int g_directionalCount = 0;
teEffect* g_directionalEffect = nullptr;           ///< owned while directional lights exist
teScreenQuadBuffer* g_directionalQuad = nullptr;   ///< owned while directional lights exist

int g_pointCount = 0;
teSharedEffect* g_pointEffect = nullptr; ///< owned while point lights exist

// An effect object exists even when its file failed to load, so a null test alone would not do
// before drawing.
bool Ready(const teEffect* effect) { return effect && effect->IsLoaded() && effect->GetEffect(); }

teGBuffer* ViewportGBuffer()
{
    teRenderer* renderer = teGetRenderer();
    teScreenViewport* viewport = renderer ? renderer->GetScreenViewport() : nullptr;
    return viewport ? viewport->GetGBuffer() : nullptr;
}
} // namespace

// --- teBaseLight -----------------------------------------------------------------------------------

teBaseLight::teBaseLight() : m_color(1.f, 1.f, 1.f)
{
    // In a base constructor this call cannot reach tePointLight's override, whose sphere does not
    // exist yet.
    SetPosition(0.f, 0.f, 0.f);
    g_lightCount.fetch_add(1);
}

teBaseLight::~teBaseLight() { g_lightCount.fetch_sub(1); }

int teBaseLight::GetLightCount() { return g_lightCount.load(); }

void teBaseLight::SetColorBytes(int r, int g, int b)
{
    // 255 becomes 1 and 128 about 0.502. Nothing is clamped, so arguments outside 0 to 255 give
    // components outside 0 to 1.
    m_color = D3DXVECTOR3(static_cast<float>(r) * 0.003921569f, static_cast<float>(g) * 0.003921569f,
                          static_cast<float>(b) * 0.003921569f);
}

void teBaseLight::Save(teFileIO& file)
{
    Entity::Save(file);
    file.AddData("Color", m_color);
}

void teBaseLight::Load(teFileIO& file)
{
    Entity::Load(file);
    file.GetData("Color", m_color);
}

void teBaseLight::BindGBuffer(teEffect* effect)
{
    teGBuffer* gbuffer = ViewportGBuffer();
    if (!effect || !gbuffer)
        return;
    const struct
    {
        const char* name;
        int flag;
    } bindings[] = {{"positionRenderTarget", GBT_POSITION},
                    {"normalRenderTarget", GBT_NORMAL},
                    {"diffuseRenderTarget", GBT_DIFFUSE},
                    {"specularRenderTarget", GBT_VARIOUS}};
    for (const auto& binding : bindings)
    {
        teRenderTarget* target = gbuffer->GetTarget(binding.flag);
        // A missing target binds null, so the effect does not go on reading a texture from an
        // earlier draw.
        effect->SetTexture(binding.name, target ? target->GetTexture() : nullptr);
    }
}

void teBaseLight::SetShaderParameters(teEffect* effect)
{
    teRenderer* renderer = teGetRenderer();
    if (!effect || !renderer)
        return;
    teScreenViewport* viewport = renderer->GetScreenViewport();
    if (viewport)
    {
        const D3DVIEWPORT9& vp = viewport->GetDeviceViewport();
        // Direct3D 9 puts pixel centres half a pixel away from texel centres, and this is that
        // shift in texture coordinates: 0.5 / 1280 = 0.000390625 for a width of 1280. A zero size
        // gives 0 instead of a division by zero.
        effect->SetVector2("fHalfPixel", vp.Width ? 0.5f / static_cast<float>(vp.Width) : 0.f,
                           vp.Height ? 0.5f / static_cast<float>(vp.Height) : 0.f);
    }
    effect->SetVector3("fLightColor", m_color.x, m_color.y, m_color.z);
    // Without a camera neither parameter is written, and the effect keeps the values it had.
    if (teBasicCamera* camera = renderer->GetCurrentCamera())
    {
        const D3DXVECTOR3* eye = camera->GetPosition();
        effect->SetVector3("fCameraPosition", eye->x, eye->y, eye->z);
        effect->SetMatrix("mInverseViewProjection", camera->GetInverseViewProjectionMatrix());
    }
}

// --- teDirectionalLight ----------------------------------------------------------------------------

teDirectionalLight::teDirectionalLight() : m_aim(0.f, 0.f, 0.f)
{
    // The count is raised only after this test, so 0 means that no other directional light is
    // alive.
    if (g_directionalCount == 0)
    {
        g_directionalQuad = new teScreenQuadBuffer();
        g_directionalEffect = new teEffect();
        g_directionalEffect->Load(L"Resources\\Shaders\\Effects\\directionalLight.fx", 0);
    }
    m_direction = -*GetPosition();
    ++g_directionalCount;
}

teDirectionalLight::~teDirectionalLight()
{
    if (--g_directionalCount == 0)
    {
        delete g_directionalEffect;
        g_directionalEffect = nullptr;
        delete g_directionalQuad;
        g_directionalQuad = nullptr;
    }
}

teEffect* teDirectionalLight::GetSharedEffect() { return g_directionalEffect; }
int teDirectionalLight::GetDirectionalCount() { return g_directionalCount; }

void teDirectionalLight::SetAim(float x, float y, float z)
{
    m_aim = D3DXVECTOR3(x, y, z);
    // Moving the light does not refresh the direction by itself; that waits for the next Update or
    // SetAim.
    m_direction = m_aim - *GetPosition();
}

void teDirectionalLight::Save(teFileIO& file)
{
    teBaseLight::Save(file);
    file.AddData("Aim", m_aim);
    file.AddData("Direction", m_direction);
}

void teDirectionalLight::Load(teFileIO& file)
{
    teBaseLight::Load(file);
    file.GetData("Aim", m_aim);
    // The stored direction lasts until the next Update, which works it out again from the aim and
    // the position.
    file.GetData("Direction", m_direction);
}

void teDirectionalLight::Update(float dt)
{
    (void)dt;
    m_direction = m_aim - *GetPosition();
}

void teDirectionalLight::SetShaderParameters(teEffect* effect)
{
    teBaseLight::SetShaderParameters(effect);
    if (!effect)
        return;
    effect->SetVector3("fLightDirection", m_direction.x, m_direction.y, m_direction.z);
    // The world's default skybox would give its cube here; without one no texture is bound.
    effect->SetTexture("envTexture", nullptr);
}

void teDirectionalLight::Render()
{
    teRenderer* renderer = teGetRenderer();
    teEffect* effect = g_directionalEffect;
    if (!IsShown() || !renderer || !Ready(effect) || !g_directionalQuad)
        return;
    renderer->InvalidateTexture();
    effect->Begin();
    // Parameters and textures are set before the first BeginPass, because a D3DX effect does not
    // apply changes made inside a pass without a commit.
    SetShaderParameters(effect);
    BindGBuffer(effect);
    for (unsigned pass = 0; pass < effect->GetPassCount(); ++pass)
    {
        effect->BeginPass();
        g_directionalQuad->Draw();
        effect->EndPass();
    }
    effect->End();
}

// --- tePointLight ----------------------------------------------------------------------------------

tePointLight::tePointLight()
{
    // The shared effect has to be acquired before the sphere is built, since the mesh is given its
    // pointer.
    if (g_pointCount == 0)
    {
        g_pointEffect = new teSharedEffect();
        g_pointEffect->Acquire(L"Resources\\Shaders\\Effects\\pointLight.fx");
    }
    ++g_pointCount;
    m_sphere.reset(new teMesh(g_pointEffect->Get(), true));
    m_sphere->LoadMesh(L"Resources\\Meshes\\Sphere\\", L"sphere.x");
    m_sphere->SetScale(m_radius, m_radius, m_radius);
    ResetTransform();
    Show();
}

tePointLight::~tePointLight()
{
    // The sphere was built with the shared effect's pointer, so it goes before the effect can be
    // deleted.
    m_sphere.reset();
    if (--g_pointCount == 0)
    {
        delete g_pointEffect;
        g_pointEffect = nullptr;
    }
}

teEffect* tePointLight::GetSharedEffect() { return g_pointEffect ? g_pointEffect->Get() : nullptr; }
int tePointLight::GetPointCount() { return g_pointCount; }

void tePointLight::SetPosition(float x, float y, float z)
{
    Entity::SetPosition(x, y, z);
    // The sphere's matrix is rebuilt at once, so a draw before the next Update already has the
    // volume in the new place.
    if (m_sphere)
    {
        m_sphere->SetPosition(x, y, z);
        m_sphere->UpdateWorldMatrix();
    }
}

void tePointLight::SetRadius(float r)
{
    // A negative radius is mirrored, so -3 becomes 3; GetVolumeBox and CheckCameraInside rely on
    // it not being negative.
    m_radius = std::fabs(r);
    SetScale(m_radius, m_radius, m_radius);
    if (m_sphere)
    {
        m_sphere->SetScale(m_radius, m_radius, m_radius);
        m_sphere->UpdateWorldMatrix();
    }
}

void tePointLight::Save(teFileIO& file)
{
    teBaseLight::Save(file);
    file.AddData("LightRadius", m_radius);
    file.AddData("LightIntensity", m_intensity);
    file.AddData("ChCullMode", m_chCullMode);
}

void tePointLight::Load(teFileIO& file)
{
    teBaseLight::Load(file);
    file.GetData("LightRadius", m_radius);
    file.GetData("LightIntensity", m_intensity);
    file.GetData("ChCullMode", m_chCullMode);
    const D3DXVECTOR3 at = m_position;
    // GetData writes the members directly and does not touch the sphere, so the setters run again
    // with the loaded values. A stored radius of -4 ends as 4 in the light and in both scales.
    SetPosition(at.x, at.y, at.z);
    SetRadius(m_radius);
}

void tePointLight::GetVolumeBox(float box[6]) const
{
    if (const teBoxRecord* record = m_sphere ? m_sphere->GetBoxRecord() : nullptr)
    {
        for (int i = 0; i < 6; ++i)
            box[i] = record->v[i];
        return;
    }
    // A light at x = 10 with radius 8 spans 2 to 18 on that axis.
    const D3DXVECTOR3& p = m_position;
    box[0] = p.x - m_radius;
    box[1] = p.y - m_radius;
    box[2] = p.z - m_radius;
    box[3] = p.x + m_radius;
    box[4] = p.y + m_radius;
    box[5] = p.z + m_radius;
}

void tePointLight::CheckCameraInside()
{
    teRenderer* renderer = teGetRenderer();
    teBasicCamera* camera = renderer ? renderer->GetCurrentCamera() : nullptr;
    if (!camera || !renderer->GetDevice())
        return;
    const D3DXVECTOR3 offset = *camera->GetPosition() - m_position;
    // A camera exactly on the rim counts as inside. The flag tells Render that a saved cull mode
    // has to be put back, so this must run before the passes and the restore after them.
    if (D3DXVec3Length(&offset) <= m_radius)
    {
        m_chCullMode = true;
        renderer->GetDevice()->GetRenderState(D3DRS_CULLMODE, &m_savedCullMode);
        renderer->GetDevice()->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    }
}

void tePointLight::Update(float dt)
{
    UpdateWorldMatrix();
    Entity::Update(dt);
    if (m_sphere)
    {
        // Whatever moved the light, the volume stands where it is.
        const D3DXVECTOR3& at = *m_sphere->GetPosition();
        // Entity::Update has just run the components, which may have moved the light. Comparing
        // afterwards lets the sphere follow in the same frame, and its own Update comes last so
        // that it works from the final position.
        if (at.x != m_position.x || at.y != m_position.y || at.z != m_position.z)
            m_sphere->SetPosition(m_position.x, m_position.y, m_position.z);
        m_sphere->Update(dt);
    }
}

void tePointLight::SetShaderParameters(teEffect* effect)
{
    teBaseLight::SetShaderParameters(effect);
    if (!effect)
        return;
    effect->SetFloat("fLightIntensity", m_intensity);
    effect->SetFloat("fLightRadius", m_radius);
    effect->SetVector3("fLightPosition", m_position.x, m_position.y, m_position.z);
}

float tePointLight::GetReachDepth(const D3DXMATRIX& view, const D3DXMATRIX& projection, float minZ, float maxZ,
                                  const D3DXVECTOR3& centre, float radius)
{
    // Depth along the view (row vectors: the point times the view), then the window depth of the
    // far end of the reach: the projection's z over its w, which grows with the view depth in
    // front of the camera.
    const float z = centre.x * view._13 + centre.y * view._23 + centre.z * view._33 + view._43;
    // The reach is widened by 1 percent of the radius plus 0.001, so rounding does not cut off
    // pixels at the rim. A centre at view depth 10 with radius 5 gives 10 + 5.05 + 0.001 = 15.051.
    const float farZ = z + std::fabs(radius) * 1.01f + 1e-3f;
    const float w = farZ * projection._34 + projection._44;
    // For a left-handed perspective with near plane 1 and far plane 100, a view depth of 15.051
    // gives about 0.943.
    const float depth = (farZ * projection._33 + projection._43) / w;
    // The quotient is tested after the division, so a zero w is caught here as well, and the
    // negated comparison also catches NaN. The result 1 is the deepest value, so no pixel is
    // skipped. A centre behind the camera can still pass: depth -3 with radius 5 reaches 2.051 in
    // front.
    if (!(w > 1e-6f) || !std::isfinite(depth))
        return 1.f;
    // The projected depth is mapped into the viewport's range before clamping: 0.943 in a range of
    // 0 to 0.5 becomes about 0.471.
    return std::min(1.f, std::max(0.f, minZ + depth * (maxZ - minZ)));
}

void tePointLight::Render()
{
    teRenderer* renderer = teGetRenderer();
    teBasicCamera* camera = renderer ? renderer->GetCurrentCamera() : nullptr;
    teEffect* effect = GetSharedEffect();
    if (!IsShown() || !camera || !Ready(effect))
        return;
    float box[6];
    GetVolumeBox(box);
    // This return, like the one above it, also skips Entity::Render at the end, so the components
    // of a hidden or unseen light are not drawn.
    if (!camera->IsBoxVisible(box))
        return;
    renderer->InvalidateTexture();
    effect->Begin();
    SetShaderParameters(effect);
    // The pass draws the volume at this depth and keeps only the pixels whose stored depth is no
    // deeper: those behind the light's reach would get nothing from it.
    float reach = 1.f;
    D3DVIEWPORT9 viewport = {};
    // If the viewport cannot be read, the reach stays 1 and limits nothing.
    if (renderer->GetDevice() && SUCCEEDED(renderer->GetDevice()->GetViewport(&viewport)))
        reach = GetReachDepth(*camera->GetViewMatrix(), *camera->GetProjectionMatrix(), viewport.MinZ, viewport.MaxZ,
                              m_position, m_radius);
    effect->SetFloat("fReachDepth", reach);
    BindGBuffer(effect);
    CheckCameraInside();
    for (unsigned pass = 0; pass < effect->GetPassCount(); ++pass)
    {
        effect->BeginPass();
        if (m_sphere)
            m_sphere->Render();
        effect->EndPass();
    }
    effect->End();
    if (m_chCullMode)
    {
        // Back to the mode the draw found, not a fixed one behind the renderer's state stack.
        m_chCullMode = false;
        if (renderer->GetDevice())
            renderer->GetDevice()->SetRenderState(D3DRS_CULLMODE, m_savedCullMode);
    }
    // The components draw only after the effect has ended and the cull mode is back, so the
    // light's own state does not affect them.
    Entity::Render();
}
