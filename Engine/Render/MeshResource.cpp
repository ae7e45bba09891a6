/*
 * Loads a .x mesh with its materials and textures and serves them by material index. Loading
 * starts from a directory and file name or from a description file that names them; both routes
 * meet in LoadMesh, which copies the materials and has LoadMaterialTextures pick a diffuse, normal
 * and specular texture for each. An ini file can override those picks. m_state ends at 1 on
 * success and -1 when reading or loading fails, and the lookups return null unless the resource is
 * loaded. Texture references are held until ReleaseData.
 */
#include "Engine/Render/MeshResource.h"

#include "Engine/Core/FileIO.h"
#include "Engine/Core/Strings.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/Texture.h"
#include "Platform/Win32/Path.h"
#include "Platform/Win32/Profile.h"
#include "Platform/Win32/WideFormat.h"

namespace
{
const wchar_t* const kNullDiffuse = L"Resources\\Textures\\null_diffuse.tga";
const wchar_t* const kNullNormal = L"Resources\\Textures\\null_normal.tga";
const wchar_t* const kNullSpecular = L"Resources\\Textures\\null_specular.tga";
/// Override values are read up to this many characters.
constexpr DWORD kOverrideChars = 255;

/// A path built from file contents: kept when it stays inside the game folder, else logged.
bool Confined(const std::wstring& path)
{
    if (WinIsConfinedPath(path))
        return true;
    WindowManager::ConsolePrint(L"Mesh: path %s leaves the game folder and is ignored\n", path.c_str());
    return false;
}
} // namespace

teMeshResource::teMeshResource() = default;

teMeshResource::~teMeshResource()
{
    // A failed load has already freed its data inside LoadMesh, so this covers a loaded resource
    // that owns its data.
    if (m_ownsData && IsLoaded())
        ReleaseData();
}

void teMeshResource::ReleaseData()
{
    m_materialCopies.clear();
    // Also reached after a failed load, when some of these may be unset, so each pointer is tested
    // before its release and then nulled.
    for (ID3DXBuffer** buffer : {&m_materials, &m_effectInstances, &m_adjacency})
    {
        if (*buffer)
            (*buffer)->Release();
        *buffer = nullptr;
    }
    for (std::vector<teTexture*>* list : {&m_diffuse, &m_normal, &m_specular})
    {
        // m_loadedMaterials limits the walk to materials that were completed; a slot can still be
        // null if the manager returned no texture.
        for (unsigned i = 0; i < m_loadedMaterials && i < list->size(); ++i)
            if ((*list)[i])
                (*list)[i]->Release();
        list->clear();
    }
    m_loadedMaterials = 0;
    if (m_mesh)
        m_mesh->Release();
    m_mesh = nullptr;
    m_dataBegin = m_dataCursor = nullptr;
}

void teMeshResource::LoadFromDirectory(IDirect3DDevice9* device, const std::wstring& directory,
                                       const std::wstring& file, bool)
{
    if (!CanLoad())
        return;
    m_memoryBacked = m_com = m_ownsData = true;
    m_mark = false;
    LoadMesh(device, directory, file, nullptr);
    SetName(directory + L"_" + file);
}

void teMeshResource::LoadFromDescription(IDirect3DDevice9* device, const std::wstring& descriptionPath)
{
    if (!CanLoad())
        return;
    if (RefuseUnconfined(Confined(descriptionPath)))
        return;
    std::string directory, file, material;
    // Catches the text thrown here and any the reader throws as const char*; other exception types
    // pass on to the caller. After a catch no mesh load is tried.
    try
    {
        teFileIO reader;
        reader.Open(WinWideToUtf8(descriptionPath).c_str());
        if (!reader.FindGroup("teMesh"))
            throw "BAD_FILE";
        reader.GetData("directory", directory);
        reader.GetData("filename", file);
        reader.GetData("material", material);
        reader.Close();
    }
    catch (const char* error)
    {
        WindowManager::ConsolePrint(L"Mesh description %s: %S\n", descriptionPath.c_str(), error);
        m_state = -1;
        return;
    }
    m_mark = false;
    m_memoryBacked = m_com = m_ownsData = true;
    // The description names the override file itself; LoadFromDirectory passes null instead and
    // gets the mesh file name plus .ini.
    const std::wstring materialFile = teStringToWString(material);
    LoadMesh(device, teStringToWString(directory), teStringToWString(file), &materialFile);
    SetName(descriptionPath);
}

void teMeshResource::LoadMesh(IDirect3DDevice9* device, const std::wstring& directory, const std::wstring& file,
                              const std::wstring* materialFile)
{
    const std::wstring path = directory + L"\\" + file;
    DWORD count = 0;
    ID3DXMesh* mesh = nullptr;
    if (!device || !Confined(path) ||
        FAILED(D3DXLoadMeshFromXW(path.c_str(), D3DXMESH_MANAGED, device, &m_adjacency, &m_materials,
                                  &m_effectInstances, &count, &mesh)))
    {
        // Frees any buffers D3DX filled before failing, so the resource ends up empty.
        ReleaseData();
        m_state = -1;
        return;
    }
    m_mesh = mesh;
    m_directory = directory;
    m_fileName = file;
    m_dataBegin = m_dataCursor = mesh;
    m_materialCount = count;
    m_materialCopies.assign(count, D3DMATERIAL9{});
    m_diffuse.assign(count, nullptr);
    m_normal.assign(count, nullptr);
    m_specular.assign(count, nullptr);
    const auto* records = static_cast<const D3DXMATERIAL*>(m_materials->GetBufferPointer());
    // The loop counts with the member itself and raises it after a material is complete, so
    // ReleaseData knows how many texture slots to walk.
    for (m_loadedMaterials = 0; m_loadedMaterials < count;)
    {
        const unsigned i = m_loadedMaterials;
        m_materialCopies[i] = records[i].MatD3D;
        // A .x material carries no ambient colour, so the diffuse colour is used for it.
        m_materialCopies[i].Ambient = m_materialCopies[i].Diffuse;
        LoadMaterialTextures(i, materialFile);
        ++m_loadedMaterials;
    }
    m_faceCount = mesh->GetNumFaces();
    m_vertexCount = mesh->GetNumVertices();
    m_state = 1;
}

std::wstring teMeshResource::ReadOverride(const std::wstring& iniPath, unsigned index, const wchar_t* key) const
{
    // The material's own section as the name + the character of its number (material 0 thereby
    // reads "Overrides"), the same as the name + its decimal number (which can be written in a
    // file; for material 0 it comes first), then the shared section.
    std::vector<std::wstring> sections;
    if (index == 0)
        sections = {L"Overrides0", L"Overrides"};
    else
        sections = {std::wstring(L"Overrides") + static_cast<wchar_t>(index), L"Overrides" + std::to_wstring(index),
                    L"Overrides"};
    for (const std::wstring& section : sections)
    {
        wchar_t buffer[kOverrideChars + 1] = {};
        // "Not Set" is the default for a missing key, so a key holding that very text counts as
        // missing too. Material 2 tries Overrides plus character 2, then Overrides2, then
        // Overrides, and the first real value wins. The size includes the terminator, so longer
        // values are cut at 255 characters.
        GetPrivateProfileStringW(section.c_str(), key, L"Not Set", buffer, kOverrideChars + 1, iniPath.c_str());
        if (std::wstring(buffer) != L"Not Set" && buffer[0] != 0)
            return buffer;
    }
    return std::wstring();
}

void teMeshResource::LoadMaterialTextures(unsigned index, const std::wstring* materialFile)
{
    const auto* records = static_cast<const D3DXMATERIAL*>(m_materials->GetBufferPointer());
    std::wstring diffuse = kNullDiffuse;
    if (records[index].pTextureFilename && records[index].pTextureFilename[0])
    {
        const std::wstring own = m_directory + L"\\" + teStringToWString(records[index].pTextureFilename);
        if (Confined(own))
            diffuse = own;
    }
    std::wstring normal = kNullNormal;
    std::wstring specular = kNullSpecular;
    const std::wstring iniPath = m_directory + (materialFile ? *materialFile : m_fileName + L".ini");
    if (Confined(iniPath) && teFileExists(iniPath))
    {
        // An override replaces the earlier choice when it is non-empty and confined; otherwise the
        // texture named by the mesh, or the null texture, stays.
        auto apply = [&](const wchar_t* key, std::wstring* slot) {
            const std::wstring value = ReadOverride(iniPath, index, key);
            if (value.empty())
                return;
            const std::wstring path = m_directory + L"\\" + value;
            if (Confined(path))
                *slot = path;
        };
        apply(L"Diffuse", &diffuse);
        apply(L"Normal", &normal);
        apply(L"Specular", &specular);
    }
    ResourceManager* manager = teGetResourceManager();
    // Without a manager the slots keep the null given by LoadMesh.
    if (!manager)
        return;
    std::pair<const std::wstring*, std::vector<teTexture*>*> slots[3] = {
        {&diffuse, &m_diffuse}, {&normal, &m_normal}, {&specular, &m_specular}};
    for (auto& slot : slots)
    {
        teTexture* texture = manager->GetTexture2D(*slot.first, 2);
        // One reference per slot: a texture shared by two materials is held twice, matching the
        // release per slot in ReleaseData.
        if (texture)
            texture->AddRef();
        (*slot.second)[index] = texture;
    }
}

const D3DMATERIAL9* teMeshResource::GetMaterial(unsigned index) const
{
    // The pointer leads into m_materialCopies and is valid until ReleaseData clears that list.
    return IsLoaded() && index < m_materialCount ? &m_materialCopies[index] : nullptr;
}

teTexture* teMeshResource::Texture(const std::vector<teTexture*>& list, unsigned index) const
{
    return IsLoaded() && index < m_materialCount && index < list.size() ? list[index] : nullptr;
}

// These three return the stored pointer without adding a reference, so a caller that keeps it
// beyond this resource's life must add its own.
teTexture* teMeshResource::GetDiffuseResource(unsigned index) const { return Texture(m_diffuse, index); }
teTexture* teMeshResource::GetNormalResource(unsigned index) const { return Texture(m_normal, index); }
teTexture* teMeshResource::GetSpecularResource(unsigned index) const { return Texture(m_specular, index); }

IDirect3DTexture9* teMeshResource::GetDiffuseTexture(unsigned index) const
{
    teTexture* t = GetDiffuseResource(index);
    return t ? t->GetTexture2D() : nullptr;
}

IDirect3DTexture9* teMeshResource::GetNormalTexture(unsigned index) const
{
    teTexture* t = GetNormalResource(index);
    return t ? t->GetTexture2D() : nullptr;
}

IDirect3DTexture9* teMeshResource::GetSpecularTexture(unsigned index) const
{
    teTexture* t = GetSpecularResource(index);
    return t ? t->GetTexture2D() : nullptr;
}
