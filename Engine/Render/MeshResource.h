// teMeshResource: a .x mesh and, per material, a diffuse, a normal and a specular texture chosen
// through an optional material override file beside the mesh (a Windows INI file):
//   [Overrides]          applies to every material
//   Diffuse=crate.png    relative to the mesh's directory; "Not Set" counts as absent
//   Normal=...
//   Specular=...
//   [Overrides1]         material 1 only (decimal; also [Overrides0]), read before [Overrides]
// The override file is the mesh file name + ".ini", or the "material" value of a mesh
// description (a tagged file with the group "teMesh" and the IDs "directory", "filename",
// "material"). Paths read from files must stay inside the game folder; others count as absent.
#pragma once

#include <string>
#include <vector>

#include "Engine/Render/Resource.h"
#include "Platform/D3DX9/D3DX9.h"

class teTexture;

class teMeshResource : public Resource
{
public:
    teMeshResource();
    /// Releases the data when it is owned and loaded.
    ~teMeshResource() override;

    /// Gives back the material textures' references and releases the mesh and its buffers.
    void ReleaseData() override;
    /// Only in state 0, 2 or -1: LoadMesh without a material file; name := directory + "_" + file.
    /// Directories end with a backslash ("Resources\Meshes\Water\").
    virtual void LoadFromDirectory(IDirect3DDevice9* device, const std::wstring& directory, const std::wstring& file,
                                   bool fileMode);
    /// Only in state 0, 2 or -1: reads the description, then LoadMesh; name := the description
    /// path. An unreadable description leaves state -1 and no name.
    virtual void LoadFromDescription(IDirect3DDevice9* device, const std::wstring& descriptionPath);

    ID3DXMesh* GetMesh() const { return IsLoaded() ? m_mesh : nullptr; }
    unsigned GetMaterialCount() const { return m_materialCount; }
    /// Null unless loaded and index < GetMaterialCount(); likewise the three textures.
    const D3DMATERIAL9* GetMaterial(unsigned index) const;
    IDirect3DTexture9* GetDiffuseTexture(unsigned index) const;
    IDirect3DTexture9* GetNormalTexture(unsigned index) const;
    IDirect3DTexture9* GetSpecularTexture(unsigned index) const;
    /// The texture resources behind them (each holding one reference from this mesh).
    teTexture* GetDiffuseResource(unsigned index) const;
    teTexture* GetNormalResource(unsigned index) const;
    teTexture* GetSpecularResource(unsigned index) const;
    unsigned GetFaceCount() const { return m_faceCount; }
    unsigned GetVertexCount() const { return m_vertexCount; }
    const std::wstring& GetDirectory() const { return m_directory; }
    const std::wstring& GetFileName() const { return m_fileName; }

private:
    bool CanLoad() const { return m_state == 0 || m_state == 2 || m_state == -1; }
    void LoadMesh(IDirect3DDevice9* device, const std::wstring& directory, const std::wstring& file,
                  const std::wstring* materialFile);
    void LoadMaterialTextures(unsigned index, const std::wstring* materialFile);
    /// The key's value from the material's sections, or empty.
    std::wstring ReadOverride(const std::wstring& iniPath, unsigned index, const wchar_t* key) const;
    teTexture* Texture(const std::vector<teTexture*>& list, unsigned index) const;

    unsigned m_loadedMaterials = 0;
    ID3DXMesh* m_mesh = nullptr;            ///< owned
    ID3DXBuffer* m_adjacency = nullptr;     ///< owned
    ID3DXBuffer* m_materials = nullptr;     ///< owned; D3DXMATERIAL records
    ID3DXBuffer* m_effectInstances = nullptr; ///< owned
    std::vector<D3DMATERIAL9> m_materialCopies;
    unsigned m_materialCount = 0;
    unsigned m_vertexCount = 0;
    unsigned m_faceCount = 0;
    std::vector<teTexture*> m_diffuse;  ///< one reference each
    std::vector<teTexture*> m_normal;   ///< one reference each
    std::vector<teTexture*> m_specular; ///< one reference each
    std::wstring m_directory;
    std::wstring m_fileName;
};
