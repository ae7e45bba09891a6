// teLightBuffer: the two targets the light pass adds into, at the viewport's size: 0 "LightBuffer"
// (diffuse light) and 1 "ReflectionBuffer" (specular and reflected light), both A16B16G16R16F so
// that several lights add up beyond 1.
#pragma once

#include <memory>

#include "Engine/Render/SharedEffect.h"

class teRenderTarget;
class teScreenQuadBuffer;

class teLightBuffer
{
public:
    /// CreateTargets, LayoutDebugTiles.
    teLightBuffer(int width, int height);
    /// ReleaseTargets.
    ~teLightBuffer();
    teLightBuffer(const teLightBuffer&) = delete;
    teLightBuffer& operator=(const teLightBuffer&) = delete;

    /// The two targets, the clear effect "ClearGBuffer.fx" (with a reference), the quad.
    void CreateTargets();
    void ReleaseTargets();
    /// Both targets' SetAsTarget.
    void Bind();
    /// The device's Clear of the bound targets to 0 (target only).
    void ClearTargets();
    /// Device render target 1 := none.
    void UnbindReflection();
    /// 0 light, 1 reflection, else null.
    teRenderTarget* GetTarget(int index) const;

    void ShowDebug() { m_showDebug = 1; }
    void HideDebug() { m_showDebug = 0; }
    bool IsDebugShown() const { return m_showDebug != 0; }
    /// When shown, both targets' DrawDebug.
    void DrawDebug();
    void LayoutDebugTiles();
    void SetDebugLayout(int layout) { m_debugLayout = layout; }

private:
    teSharedEffect m_clearEffect;
    int m_width;
    int m_height;
    std::unique_ptr<teRenderTarget> m_light;
    std::unique_ptr<teRenderTarget> m_reflection;
    std::unique_ptr<teScreenQuadBuffer> m_quad;
    unsigned char m_showDebug = 0;
    int m_debugLayout = 0;
};
