/*
 * Builds textured quads that face the camera and draws each as a two-triangle strip. Create picks
 * the vertex data by size and hands it to the render component with the texture; Update then
 * rebuilds the world matrix that Render draws with. The camera rotation is static: the first
 * rebuild computes it for all billboards, and it holds until a forget call clears the flag. Clear
 * it when the camera has turned, before billboards update, or they keep facing the old way.
 */
#include "Engine/Render/Billboard.h"

#include "Engine/Render/BasicCamera.h"
#include "Engine/Render/PrimitiveSupport.h"
#include "Engine/Render/Primitives.h"
#include "Engine/Render/RenderComponent.h"
#include "Engine/Render/Renderer.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/Texture.h"
#include "Platform/Win32/WideFormat.h"

bool teBillboard::CameraRotationCached = false;
D3DXMATRIX teBillboard::CameraRotation;

std::wstring teBillboardName(float width, float height)
{
    // %f prints six decimals, so 2 by 1 gives billboard_2.000000_1.000000, and sizes that agree to
    // six decimals share one buffer.
    return WinFormatW(L"billboard_%f_%f", width, height);
}

teBillboard::teBillboard()
{
    m_rguid = 0;
    m_typeId = ETID_BILLBOARD;
    ResetTransform();
    Show();
    m_components.reserve(5);
    m_renderComponent = new RenderComponent();
    // A nonzero result counts as refusal: the component is freed here and the pointer nulled,
    // which is why later uses test it.
    if (AddComponent(m_renderComponent) != 0)
    {
        delete m_renderComponent;
        m_renderComponent = nullptr;
    }
    D3DXMatrixIdentity(&m_scaling);
}

void teBillboard::Create(float width, float height, const wchar_t* texturePath)
{
    const std::wstring name = teBillboardName(width, height);
    const std::wstring path = texturePath ? texturePath : L"";
    m_rguid += static_cast<uint32_t>(teHashWideString(name));
    m_rguid += static_cast<uint32_t>(teHashWideString(path));
    if (Resource* data = teFindSharedBuffer(RPT_VERTEXLISTS, name))
    {
        if (m_renderComponent)
            m_renderComponent->SetVertexBuffer(data);
    }
    else
        BuildQuad(name, width, height);
    ResourceManager* manager = teGetResourceManager();
    if (!manager || !m_renderComponent || !texturePath)
        return;
    Resource* texture = manager->Find(RPT_TEXTURES, path);
    if (!texture)
        texture = manager->GetTexture2D(path, 2);
    m_renderComponent->SetTexture(texture);
}

void teBillboard::BuildQuad(const std::wstring& name, float width, float height)
{
    const float w = width / 2.f, h = height / 2.f;
    const D3DCOLOR white = 0xFFFFFFFFu;
    // Top left, bottom left, top right, bottom right: the order a strip needs to cover the
    // rectangle with two triangles. A 2 by 1 quad starts at (-1, 0.5, 0).
    const teWorldVertex vertices[4] = {
        {-w, h, 0.f, 0.f, 0.f, 1.f, white, 0.f, 0.f},
        {-w, -h, 0.f, 0.f, 0.f, 1.f, white, 0.f, 1.f},
        {w, h, 0.f, 0.f, 0.f, 1.f, white, 1.f, 0.f},
        {w, -h, 0.f, 0.f, 0.f, 1.f, white, 1.f, 1.f},
    };
    Resource* data = teAddSharedVertexBuffer(name, vertices, sizeof vertices, teWorldVertexFvf);
    if (m_renderComponent)
        m_renderComponent->SetVertexBuffer(data);
}

void teBillboard::ForgetCameraRotation()
{
    CameraRotationCached = false;
}

void teBillboard::UpdateWorldMatrix()
{
    if (!CameraRotationCached)
    {
        D3DXMatrixIdentity(&CameraRotation);
        teRenderer* renderer = teGetRenderer();
        if (renderer && renderer->GetCurrentCamera())
            D3DXMatrixInverse(&CameraRotation, nullptr, renderer->GetCurrentCamera()->GetViewMatrix());
        // The inverse view carries the eye position in its fourth row; zeroing it leaves the
        // rotation alone.
        CameraRotation._41 = CameraRotation._42 = CameraRotation._43 = 0.f;
        CameraRotationCached = true;
    }
    // Dirty guards only the scaling matrix. The product below is rebuilt on every call, since the
    // shared rotation can change while this entity stays clean.
    if (m_dirty)
    {
        D3DXMatrixScaling(&m_scaling, m_scale.x, m_scale.y, m_scale.z);
        m_dirty = false;
        m_changed = true;
    }
    D3DXMatrixMultiply(&m_world, &CameraRotation, &m_scaling);
    m_world._41 = m_position.x;
    m_world._42 = m_position.y;
    m_world._43 = m_position.z;
}

void teBillboard::Update(float dt)
{
    Entity::Update(dt);
    UpdateWorldMatrix();
}

void teBillboard::Render()
{
    Entity::Render();
    m_componentIndex = GetComponentCount();
    teRenderer* renderer = teGetRenderer();
    if (IsShown() && renderer)
    {
        renderer->GetDevice()->SetTransform(D3DTS_WORLD, &m_world);
        renderer->GetDevice()->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    }
    m_changed = false;
}
