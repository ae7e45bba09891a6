// teBillboard: a textured rectangle in the world that faces the camera (the physics debug
// drawing's labels and markers). Billboards of one size share their vertex data
// ("billboard_%f_%f"), and all billboards share one camera rotation, taken from the current
// camera at the first world-matrix rebuild after ForgetCameraRotation.
#pragma once

#include <string>

#include "Engine/Scene/Entity.h"

class RenderComponent;

class teBillboard : public Entity
{
public:
    /// Type ETID_BILLBOARD, RGUID 0, transform reset, shown, a render component.
    teBillboard();

    /// width x height world units with the texture of texturePath (from the manager). The RGUID
    /// grows by the hashes of the data's name and of the path.
    void Create(float width, float height, const wchar_t* texturePath);
    /// Four vertices at +-width/2, +-height/2 registered under name and bound.
    virtual void BuildQuad(const std::wstring& name, float width, float height);
    /// The next rebuild of any billboard takes the current camera's rotation again.
    virtual void ForgetCameraRotation();
    static void ForgetSharedCameraRotation() { CameraRotationCached = false; }

    /// World := camera rotation x scaling, at the position (every call).
    void UpdateWorldMatrix() override;
    void Update(float dt) override;
    /// A strip with the world transform.
    void Render() override;

    RenderComponent* GetBillboardRenderComponent() const { return m_renderComponent; }

private:
    uint32_t m_componentIndex = 0;
    RenderComponent* m_renderComponent = nullptr; ///< owned by the component list
    D3DXMATRIX m_scaling;

    static bool CameraRotationCached;
    static D3DXMATRIX CameraRotation;
};

/// The name of billboards' shared data: "billboard_%f_%f".
std::wstring teBillboardName(float width, float height);
