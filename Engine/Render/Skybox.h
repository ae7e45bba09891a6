// teSkybox: a cube map drawn around the scene with the effect "skybox.fx", on a unit cube (edge
// 3) shared by all skyboxes. Level and demonstration states make one and give it to their world
// as its default skybox; the directional light binds its cube texture as the environment map.
//
// The cube texture comes from a cube texture file (LoadCubeTexture) or is made from a 2-D texture
// copied onto the six faces every frame (MakeCubeFromTexture: a video frame on the sky). The
// made cube is a render target in the default pool, so while one exists the skybox is registered
// with the renderer's lost/reset list and makes it again after a reset.
#pragma once

#include "Engine/Render/ILostReset.h"
#include "Engine/Scene/Entity.h"
#include "Platform/D3D9/D3D9.h"

class RenderComponent;
class Resource;
class teCubeTexture;
class teEffect;
class teFileIO;
class teTexture;

/// Edge of the cube MakeCubeFromTexture makes, in texels.
constexpr unsigned teSkyboxMadeCubeEdge = 640;

class teSkybox : public Entity, public teILostReset
{
public:
    /// The first skybox builds the shared cube; fetches and references "skybox.fx"; adds its
    /// render component (POSITION only); shown, transform reset, world matrix built.
    teSkybox();
    /// Releases the effect and the cube texture; the last skybox releases the shared cube.
    ~teSkybox() override;

    /// Creates the two shared buffers (96-byte positions, 72-byte indices) and fills them.
    virtual void BuildSharedGeometry();
    virtual void ReleaseSharedGeometry();
    /// A render component whose declaration is POSITION FLOAT3, appended to the components.
    virtual void AddRenderComponent();
    /// The techniques "deferredSkybox" / "forwardSkybox" over the shared cube.
    virtual void RenderDeferred();
    virtual void RenderForward();
    /// The resource manager's cube texture of that path, referenced. A path that gives no cube
    /// texture prints a console error and leaves the skybox without one (it then draws nothing);
    /// returns false.
    virtual bool LoadCubeTexture(const char* path);
    virtual bool LoadCubeTexture(const wchar_t* path);
    /// A 640 x 640 render-target cube whose six faces receive source's level 0 now and at every
    /// Update (source is borrowed and must outlive the skybox or the next cube texture). The cube
    /// is the skybox's own resource "greatSkyboxShitter", not registered with the manager.
    virtual void MakeCubeFromTexture(teTexture* source);
    /// The cube texture drawn (borrowed), or null.
    virtual Resource* GetCubeTexture() const { return m_cubeTexture; }

    /// Components, world matrix, and the copy of the source texture onto the made cube.
    void Update(float dt) override;
    void Render() override;
    /// The lines "SkyBoxes" (the number of skyboxes) and "WhatthisIstandsfor?" (the component index).
    virtual void Save(teFileIO& file);
    /// Nothing to load.
    virtual void Load(teFileIO& file);

    /// Release the made cube before a reset and make it again (with the source copied) after it.
    void OnLostDevice() override;
    void OnResetDevice() override;

    /// Skyboxes alive.
    static int GetInstanceCount() { return InstanceCount; }
    /// The shared cube (null while no skybox exists).
    static IDirect3DVertexBuffer9* GetSharedVertexBuffer() { return SharedVertices; }
    static IDirect3DIndexBuffer9* GetSharedIndexBuffer() { return SharedIndices; }
    teEffect* GetEffect() const { return m_effect; }

private:
    void Draw(const char* technique, bool forward);
    /// The made cube on the device, adopted by m_madeCube; false when it cannot be created.
    bool CreateMadeCube();
    void CopySourceToCube();
    void DropCubeTexture();

    teEffect* m_effect = nullptr;          ///< referenced
    teTexture* m_sourceTexture = nullptr;  ///< borrowed
    Resource* m_cubeTexture = nullptr;     ///< referenced when from the manager; m_madeCube when made
    teCubeTexture* m_madeCube = nullptr;   ///< owned, not registered
    RenderComponent* m_renderComponent = nullptr; ///< owned by the component list
    uint32_t m_componentIndex = 0;

    static int InstanceCount;
    static IDirect3DVertexBuffer9* SharedVertices; ///< owned by the class
    static IDirect3DIndexBuffer9* SharedIndices;   ///< owned by the class
};
