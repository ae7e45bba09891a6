// Texture resources: a Resource whose data is a Direct3D texture. teTextureBase holds the device
// texture and the operations every kind shares; teTexture is the two-dimensional kind. A texture
// made elsewhere (a render target's, a video's frame texture) is presented as a resource with
// Adopt. Loading from image files comes with the texture loaders.
#pragma once

#include <string>

#include "Engine/Render/Resource.h"

struct IDirect3DBaseTexture9;

class teTextureBase : public Resource
{
public:
    teTextureBase() { ResetState(); }
    ~teTextureBase() override = default;

    /// Only when loaded and holding a device texture: releases it (when the resource owns it);
    /// the device texture and the data fields become empty.
    void ReleaseData() override;
    /// State 0, no file, name, users or data, file mode set, every flag byte clear.
    virtual void ResetState();
    /// The device texture (borrowed), or null.
    virtual IDirect3DBaseTexture9* GetTexture() const { return m_texture; }

    /// Only in state 0, 2 or -1: the texture becomes the data and the device texture (takes the
    /// caller's reference when ownsData is set), loaded, with the size and a copy of the name.
    void Adopt(const std::wstring& name, IDirect3DBaseTexture9* texture, unsigned size, bool ownsData, bool fileMode);
    /// The id of a texture that is not registered with the manager (registered ones are numbered
    /// by it).
    void SetId(int id) { m_id = id; }

protected:
    IDirect3DBaseTexture9* m_texture = nullptr; ///< owned when m_ownsData
};

/// The two-dimensional texture kind.
class teTexture : public teTextureBase
{
public:
    teTexture() = default;
    ~teTexture() override = default;
};
