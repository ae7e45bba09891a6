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

// The binary form is a stream of tokens, each a 16-bit code with its data after it. assimp reads a
// list's length from an integer token, an integer list or whatever dword follows an unknown code,
// so every token is walked: an unknown code, a list longer than the rest of the file or an integer
// larger than the file is refused.
bool PlausibleBinaryCounts(const uint8_t* bytes, size_t size, std::string* error)
{
    const size_t floatBytes = std::string(reinterpret_cast<const char*>(bytes) + 12, 4) == "0064" ? 8 : 4;
    auto dword = [&](size_t at) {
        return static_cast<uint64_t>(bytes[at]) | (static_cast<uint64_t>(bytes[at + 1]) << 8) |
               (static_cast<uint64_t>(bytes[at + 2]) << 16) | (static_cast<uint64_t>(bytes[at + 3]) << 24);
    };
    size_t at = 16;
    while (at + 2 <= size)
    {
        const unsigned token = bytes[at] | (bytes[at + 1] << 8);
        at += 2;
        const size_t left = size - at;
        switch (token)
        {
        case 1: // name: length, characters
        case 2: // string: length, characters, terminator
            if (left < 4 || dword(at) > left - 4)
                return Implausible(error);
            at += 4 + static_cast<size_t>(dword(at)) + (token == 2 ? 4 : 0);
            break;
        case 3: // integer
            if (left < 4 || dword(at) > size)
                return Implausible(error);
            at += 4;
            break;
        case 5: // GUID
            at += 16;
            break;
        case 6: // integer list: count, values
        case 7: // float list: count, values
        {
            if (left < 4)
                return Implausible(error);
            const uint64_t count = dword(at);
            const size_t itemBytes = token == 6 ? 4 : floatBytes;
            if (count > (left - 4) / itemBytes)
                return Implausible(error);
            at += 4;
            if (token == 6)
                for (uint64_t i = 0; i < count; ++i, at += 4)
                    if (dword(at) > size)
                        return Implausible(error);
            if (token == 7)
                at += static_cast<size_t>(count) * itemBytes;
            break;
        }
        default: // punctuation (10 to 20), "template" (31) and the type keywords (40 to 52) carry no data
            if (!((token >= 10 && token <= 20) || token == 31 || (token >= 40 && token <= 52)))
            {
                if (error)
                    *error = "the file holds an unknown token";
                return false;
            }
            break;
        }
    }
    return true;
}

// A .x file states each list's length before the list. assimp trusts these counts and allocates
// for them before reading, so a count that the file cannot possibly hold (more items than it has
// bytes) is refused here first.
bool PlausibleCounts(const char* text, size_t size, std::string* error)
{
    if (size < 16 || (std::string(text, 8) != "xof 0302" && std::string(text, 8) != "xof 0303"))
        return true;
    if (std::string(text + 8, 4) == "bin ")
        return PlausibleBinaryCounts(reinterpret_cast<const uint8_t*>(text), size, error);
    if (std::string(text + 8, 3) != "txt")
        return true;
    for (size_t i = 16; i < size; ++i)
    {
        if (text[i] < '0' || text[i] > '9' || (i > 0 && (std::isalnum(static_cast<unsigned char>(text[i - 1])) ||
                                                        text[i - 1] == '.' || text[i - 1] == '-')))
            continue;
        uint64_t value = 0;
        size_t j = i;
        while (j < size && text[j] >= '0' && text[j] <= '9' && value <= size)
            value = value * 10 + static_cast<uint64_t>(text[j++] - '0');
        while (j < size && text[j] >= '0' && text[j] <= '9')
            ++j;
        if (j < size && text[j] == ';' && value > size)
            return Implausible(error);
        i = j;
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
