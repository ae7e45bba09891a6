#include "Platform/D3DX9/XFile.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>

namespace
{

constexpr unsigned kImportFlags = aiProcess_Triangulate | aiProcess_JoinIdenticalVertices | aiProcess_GenNormals |
                                  aiProcess_PreTransformVertices | aiProcess_ConvertToLeftHanded |
                                  aiProcess_SortByPType | aiProcess_FindInvalidData | aiProcess_ValidateDataStructure;
constexpr size_t kMaxVertices = 1u << 24;

D3DCOLORVALUE Color(const aiMaterial* m, const char* key, unsigned type, unsigned index, float alpha)
{
    aiColor4D c(0.f, 0.f, 0.f, alpha);
    if (m->Get(key, type, index, c) != AI_SUCCESS)
        c = aiColor4D(0.f, 0.f, 0.f, alpha);
    return D3DCOLORVALUE{c.r, c.g, c.b, alpha};
}

bool Convert(const aiScene* scene, D3DXMeshData* out, std::string* error)
{
    if (!scene || !scene->mRootNode)
    {
        if (error && error->empty())
            *error = "the file holds no mesh";
        return false;
    }
    *out = D3DXMeshData();
    for (unsigned i = 0; i < scene->mNumMaterials; ++i)
    {
        const aiMaterial* m = scene->mMaterials[i];
        D3DXMeshMaterialData data;
        float opacity = 1.f;
        m->Get(AI_MATKEY_OPACITY, opacity);
        data.material.Diffuse = Color(m, AI_MATKEY_COLOR_DIFFUSE, opacity);
        data.material.Ambient = Color(m, AI_MATKEY_COLOR_AMBIENT, 1.f);
        data.material.Specular = Color(m, AI_MATKEY_COLOR_SPECULAR, 1.f);
        data.material.Emissive = Color(m, AI_MATKEY_COLOR_EMISSIVE, 1.f);
        float power = 0.f;
        m->Get(AI_MATKEY_SHININESS, power);
        data.material.Power = power;
        aiString texture;
        if (m->GetTexture(aiTextureType_DIFFUSE, 0, &texture) == AI_SUCCESS)
            data.textureFilename = texture.C_Str();
        out->materials.push_back(data);
    }

    // Subsets in material order: faces of material 0 first, then 1, and so on.
    std::vector<const aiMesh*> meshes(scene->mMeshes, scene->mMeshes + scene->mNumMeshes);
    std::stable_sort(meshes.begin(), meshes.end(),
                     [](const aiMesh* a, const aiMesh* b) { return a->mMaterialIndex < b->mMaterialIndex; });
    for (const aiMesh* mesh : meshes)
    {
        if (!(mesh->mPrimitiveTypes & aiPrimitiveType_TRIANGLE))
            continue;
        if (out->vertices.size() + mesh->mNumVertices > kMaxVertices)
        {
            if (error)
                *error = "the mesh has too many vertices";
            return false;
        }
        const uint32_t base = static_cast<uint32_t>(out->vertices.size());
        for (unsigned v = 0; v < mesh->mNumVertices; ++v)
        {
            D3DXMeshVertex vertex{};
            vertex.x = mesh->mVertices[v].x;
            vertex.y = mesh->mVertices[v].y;
            vertex.z = mesh->mVertices[v].z;
            if (mesh->mNormals)
            {
                vertex.nx = mesh->mNormals[v].x;
                vertex.ny = mesh->mNormals[v].y;
                vertex.nz = mesh->mNormals[v].z;
            }
            if (mesh->mTextureCoords[0])
            {
                vertex.u = mesh->mTextureCoords[0][v].x;
                vertex.v = mesh->mTextureCoords[0][v].y;
            }
            out->vertices.push_back(vertex);
        }
        for (unsigned f = 0; f < mesh->mNumFaces; ++f)
        {
            const aiFace& face = mesh->mFaces[f];
            if (face.mNumIndices != 3)
                continue;
            for (int k = 0; k < 3; ++k)
                out->indices.push_back(base + face.mIndices[k]);
            out->attributes.push_back(mesh->mMaterialIndex);
        }
    }
    if (out->materials.empty())
    {
        D3DXMeshMaterialData grey;
        grey.material.Diffuse = D3DCOLORVALUE{0.5f, 0.5f, 0.5f, 1.f};
        grey.material.Ambient = grey.material.Diffuse;
        out->materials.push_back(grey);
    }
    if (out->indices.empty())
    {
        if (error)
            *error = "the file holds no triangles";
        return false;
    }
    return true;
}

bool Implausible(std::string* error)
{
    if (error)
        *error = "the file declares more items than it holds";
    return false;
}

// A .x file states each list's length before the list. assimp trusts these counts and allocates
// for them before reading, so a count that the file cannot possibly hold (more items than it has
// bytes) is refused here first. In text every whole number outside quotes and comments is such a candidate,
// whatever separator, blank or comment follows it (assimp accepts them all). The binary and
// compressed forms are refused: there assimp reads counts from wherever its reading has got to,
// so no walk over the tokens can tell which bytes it will take for a length.
bool PlausibleCounts(const char* text, size_t size, std::string* error)
{
    if (size < 16 || (std::string(text, 8) != "xof 0302" && std::string(text, 8) != "xof 0303"))
        return true;
    if (std::string(text + 8, 3) != "txt")
    {
        if (error)
            *error = "only text .x files are read";
        return false;
    }
    const auto partOfWord = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
    };
    bool quoted = false;
    for (size_t i = 16; i < size; ++i)
    {
        if (text[i] == '"')
            quoted = !quoted;
        if (!quoted && (text[i] == '#' || (text[i] == '/' && i + 1 < size && text[i + 1] == '/')))
        {
            while (i + 1 < size && text[i + 1] != '\n')
                ++i; // a comment's numbers count nothing
            continue;
        }
        if (quoted || text[i] < '0' || text[i] > '9' || partOfWord(text[i - 1]))
            continue;
        uint64_t value = 0;
        size_t j = i;
        while (j < size && text[j] >= '0' && text[j] <= '9' && value <= size)
            value = value * 10 + static_cast<uint64_t>(text[j++] - '0');
        while (j < size && text[j] >= '0' && text[j] <= '9')
            ++j;
        if (value > size && (j == size || !partOfWord(text[j])))
            return Implausible(error);
        i = j - 1;
    }
    return true;
}

} // namespace

bool D3DXReadXFile(const std::string& nativePath, D3DXMeshData* out, std::string* error)
{
    if (!out)
        return false;
    std::string bytes;
    if (FILE* file = std::fopen(nativePath.c_str(), "rb"))
    {
        char chunk[65536];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
            bytes.append(chunk, n);
        std::fclose(file);
    }
    else
    {
        if (error)
            *error = "the file cannot be opened";
        return false;
    }
    return D3DXReadXFileInMemory(bytes.data(), bytes.size(), out, error);
}

bool D3DXReadXFileInMemory(const void* data, size_t size, D3DXMeshData* out, std::string* error)
{
    if (!out || !data || size == 0)
    {
        if (error)
            *error = "no mesh data";
        return false;
    }
    if (!PlausibleCounts(static_cast<const char*>(data), size, error))
        return false;
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFileFromMemory(data, size, kImportFlags, "x");
    if (!scene && error)
        *error = importer.GetErrorString();
    return Convert(scene, out, error);
}
