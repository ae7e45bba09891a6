// ID3DXBuffer and ID3DXMesh: a mesh is a managed vertex buffer, an index buffer sorted by
// material, and the face range of each material (its subset).
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include "Platform/D3DX9/D3DX9.h"
#include "Platform/D3DX9/XFile.h"
#include "Platform/Win32/Path.h"
#include "Platform/Win32/RefCounted.h"

namespace
{

// A fixed-size block of bytes that starts out zeroed. The vector never changes size after
// construction, so the pointer GetBufferPointer returns stays valid until the last reference goes;
// a buffer of size 0 gives a null pointer.
class Buffer : public teRefCounted<ID3DXBuffer>
{
public:
    explicit Buffer(DWORD size) : m_data(size) {}
    void* GetBufferPointer() override { return m_data.empty() ? nullptr : m_data.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(m_data.size()); }

private:
    std::vector<uint8_t> m_data;
};

// The range one material occupies in the sorted index buffer, together with the span of vertices
// its faces touch. faceStart counts faces in sorted order, not in the order of the source data.
struct Subset
{
    DWORD faceStart = 0;
    DWORD faceCount = 0;
    DWORD vertexMin = 0;
    DWORD vertexCount = 0;
};

// Build fills the device buffers and the CPU-side tables once, and the other methods only read
// them or hand them out. It holds a reference on the device for its whole life, since the buffers
// are made from it.
class Mesh : public teRefCounted<ID3DXMesh>
{
public:
    Mesh(IDirect3DDevice9* device, DWORD options, DWORD fvf) : m_device(device), m_options(options), m_fvf(fvf)
    {
        m_device->AddRef();
    }
    ~Mesh() override
    {
        // The buffers are still null when Build stopped before creating them, so a mesh that
        // failed halfway can be released like any other.
        if (m_vertices)
            m_vertices->Release();
        if (m_indices)
            m_indices->Release();
        m_device->Release();
    }

    /// Creates the buffers from vertex bytes, three indices per face and a material per face.
    HRESULT Build(const void* vertexData, DWORD vertexCount, DWORD stride, const std::vector<uint32_t>& indices,
                  const std::vector<DWORD>& attributes)
    {
        // Checked before anything is created or copied: an index past the last vertex would make
        // the device read outside the vertex buffer, and the vertex ranges worked out below rely
        // on it too.
        for (uint32_t index : indices)
            if (index >= vertexCount)
                return D3DXERR_INVALIDMESH;
        m_vertexCount = vertexCount;
        m_stride = stride;
        // Indices beyond the last whole triple are ignored. The attributes must hold at least this
        // many entries, because the sort reads one for each face.
        const DWORD faces = static_cast<DWORD>(indices.size() / 3);
        // Faces sorted by material keep their order within a material.
        std::vector<DWORD> order(faces);
        std::iota(order.begin(), order.end(), 0);
        // Sorts face numbers rather than faces. With attributes {1, 0, 1, 0}, order becomes {1, 3,
        // 0, 2}: subset 0 then owns sorted faces 0 and 1, and subset 1 owns 2 and 3.
        std::stable_sort(order.begin(), order.end(),
                         [&](DWORD a, DWORD b) { return attributes[a] < attributes[b]; });
        // 65535 vertices still fit 16-bit indices, the highest being 65534; from 65536 on the
        // indices are 32-bit even if the options did not ask for it.
        m_wide = (m_options & D3DXMESH_32BIT) != 0 || vertexCount > 0xFFFF;
        const D3DPOOL pool = D3DPOOL_MANAGED;
        // A size of at least one byte lets a mesh without vertices still have a buffer object,
        // which GetVertexBuffer and the lock methods use without a null check.
        HRESULT hr = m_device->CreateVertexBuffer(std::max<DWORD>(1, vertexCount * stride), 0, m_fvf, pool,
                                                  &m_vertices, nullptr);
        if (FAILED(hr))
            return hr;
        const UINT indexSize = m_wide ? 4 : 2;
        // Room for at least one index, for the same reason as the vertex buffer's minimum.
        hr = m_device->CreateIndexBuffer(std::max<UINT>(indexSize, faces * 3 * indexSize), 0,
                                         m_wide ? D3DFMT_INDEX32 : D3DFMT_INDEX16, pool, &m_indices, nullptr);
        if (FAILED(hr))
            return hr;
        void* data = nullptr;
        if (vertexCount && SUCCEEDED(m_vertices->Lock(0, 0, &data, 0)))
        {
            std::memcpy(data, vertexData, static_cast<size_t>(vertexCount) * stride);
            m_vertices->Unlock();
        }
        m_attributes.resize(faces);
        if (faces && SUCCEEDED(m_indices->Lock(0, 0, &data, 0)))
        {
            for (DWORD f = 0; f < faces; ++f)
            {
                // f is the place in the sorted buffer, source the face in the input. Attribute and
                // indices must both come from source, or faces would be drawn with another face's
                // material.
                const DWORD source = order[f];
                m_attributes[f] = attributes[source];
                for (int k = 0; k < 3; ++k)
                {
                    const uint32_t index = indices[source * 3 + k];
                    if (m_wide)
                        static_cast<uint32_t*>(data)[f * 3 + k] = index;
                    else
                        static_cast<uint16_t*>(data)[f * 3 + k] = static_cast<uint16_t>(index);
                }
            }
            m_indices->Unlock();
        }
        for (DWORD f = 0; f < faces; ++f)
        {
            const DWORD id = m_attributes[f];
            // The table is indexed directly by material id, so ids without faces leave entries
            // with a faceCount of 0. Ids 0 and 3 alone give four entries, of which 1 and 2 are
            // empty.
            if (id >= m_subsets.size())
                m_subsets.resize(id + 1);
            // Taken after the resize, which may move the entries and would leave an earlier
            // reference dangling.
            Subset& s = m_subsets[id];
            // The first face met for an id is the start of its range; counting is enough for the
            // rest, because sorting made the faces of one id contiguous.
            if (s.faceCount == 0)
                s.faceStart = f;
            ++s.faceCount;
        }
        for (Subset& s : m_subsets)
        {
            if (!s.faceCount)
                continue;
            // Starting from the opposite extremes lets the first index set both. Indices 4, 9 and
            // 6 end with lo 4 and hi 9, so vertexMin is 4 and vertexCount is 6.
            DWORD lo = 0xFFFFFFFFu, hi = 0;
            for (DWORD f = s.faceStart; f < s.faceStart + s.faceCount; ++f)
                for (int k = 0; k < 3; ++k)
                {
                    // Reads the caller's indices through order instead of the index buffer, which
                    // is already unlocked here.
                    const uint32_t index = indices[order[f] * 3 + k];
                    lo = std::min<DWORD>(lo, index);
                    hi = std::max<DWORD>(hi, index);
                }
            s.vertexMin = lo;
            s.vertexCount = hi - lo + 1;
        }
        return D3D_OK;
    }

    // Draws with whatever material, texture and transforms the device has; the caller sets those
    // first. The stream, indices and FVF set here stay on the device afterwards.
    HRESULT DrawSubset(DWORD attribId) override
    {
        // An id without faces counts as success, so a caller can loop over every material of a
        // file even if some of them are unused.
        if (attribId >= m_subsets.size() || m_subsets[attribId].faceCount == 0)
            return D3D_OK;
        const Subset& s = m_subsets[attribId];
        m_device->SetStreamSource(0, m_vertices, 0, m_stride);
        m_device->SetIndices(m_indices);
        m_device->SetFVF(m_fvf);
        // The start is given in indices, three to a face: a subset whose faceStart is 2 begins at
        // index 6. The base vertex is 0 because the indices already count from the start of the
        // vertex buffer.
        return m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, s.vertexMin, s.vertexCount, s.faceStart * 3,
                                              s.faceCount);
    }
    DWORD GetNumFaces() override { return static_cast<DWORD>(m_attributes.size()); }
    DWORD GetNumVertices() override { return m_vertexCount; }
    DWORD GetFVF() override { return m_fvf; }
    // Rebuilds the declaration from the FVF bits and writes at most four elements, the end marker
    // included.
    HRESULT GetDeclaration(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) override
    {
        if (!declaration)
            return D3DERR_INVALIDCALL;
        // The FVF order: position, normal, texture coordinates.
        int n = 0;
        // Running byte offset of the next element. A mesh with normals and texture coordinates
        // gets 0, 12 and 24; without normals the texture coordinates would move to 12.
        WORD offset = 0;
        declaration[n++] = {0, offset, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0};
        offset += 12;
        if (m_fvf & D3DFVF_NORMAL)
        {
            declaration[n++] = {0, offset, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0};
            offset += 12;
        }
        // The texture count is a number held in a bit field, not a flag, hence the mask and the
        // comparison. Only the first coordinate set is described.
        if ((m_fvf & D3DFVF_TEXCOUNT_MASK) >= D3DFVF_TEX1)
            declaration[n++] = {0, offset, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0};
        declaration[n] = D3DDECL_END();
        return D3D_OK;
    }
    DWORD GetNumBytesPerVertex() override { return m_stride; }
    DWORD GetOptions() override { return m_options; }
    HRESULT GetDevice(IDirect3DDevice9** device) override
    {
        if (!device)
            return D3DERR_INVALIDCALL;
        // The caller receives a reference of its own and must release it; the same holds for the
        // two buffer getters below.
        m_device->AddRef();
        *device = m_device;
        return D3D_OK;
    }
    HRESULT GetVertexBuffer(IDirect3DVertexBuffer9** vertexBuffer) override
    {
        if (!vertexBuffer)
            return D3DERR_INVALIDCALL;
        m_vertices->AddRef();
        *vertexBuffer = m_vertices;
        return D3D_OK;
    }
    HRESULT GetIndexBuffer(IDirect3DIndexBuffer9** indexBuffer) override
    {
        if (!indexBuffer)
            return D3DERR_INVALIDCALL;
        m_indices->AddRef();
        *indexBuffer = m_indices;
        return D3D_OK;
    }
    // Offset and size 0 lock the whole buffer.
    HRESULT LockVertexBuffer(DWORD flags, void** data) override { return m_vertices->Lock(0, 0, data, flags); }
    HRESULT UnlockVertexBuffer() override { return m_vertices->Unlock(); }
    // The faces appear in material order, with indices of 2 or 4 bytes as m_wide decided.
    HRESULT LockIndexBuffer(DWORD flags, void** data) override { return m_indices->Lock(0, 0, data, flags); }
    HRESULT UnlockIndexBuffer() override { return m_indices->Unlock(); }
    // Hands out the CPU-side array itself, one id per face in sorted order, so there is nothing to
    // undo on unlock. DrawSubset does not read it: it uses m_subsets, which only Build fills.
    HRESULT LockAttributeBuffer(DWORD, DWORD** data) override
    {
        if (!data)
            return D3DERR_INVALIDCALL;
        *data = m_attributes.empty() ? nullptr : m_attributes.data();
        return D3D_OK;
    }
    HRESULT UnlockAttributeBuffer() override { return D3D_OK; }

private:
    IDirect3DDevice9* m_device;
    DWORD m_options;
    DWORD m_fvf;
    DWORD m_stride = 0;
    DWORD m_vertexCount = 0;
    // True when the index buffer holds 32-bit indices.
    bool m_wide = false;
    IDirect3DVertexBuffer9* m_vertices = nullptr;
    IDirect3DIndexBuffer9* m_indices = nullptr;
    std::vector<DWORD> m_attributes;
    std::vector<Subset> m_subsets;
};

/// The materials buffer: the records, then their texture names.
ID3DXBuffer* MakeMaterialBuffer(const std::vector<D3DXMeshMaterialData>& materials)
{
    // The first pass measures the names, each with its terminating zero, so the buffer can be
    // allocated once; the pointers stored in the records would not survive a move.
    size_t names = 0;
    for (const auto& m : materials)
        names += m.textureFilename.empty() ? 0 : m.textureFilename.size() + 1;
    const size_t records = materials.size() * sizeof(D3DXMATERIAL);
    ID3DXBuffer* buffer = nullptr;
    D3DXCreateBuffer(static_cast<DWORD>(std::max<size_t>(1, records + names)), &buffer);
    auto* base = static_cast<uint8_t*>(buffer->GetBufferPointer());
    auto* out = reinterpret_cast<D3DXMATERIAL*>(base);
    // Text begins right behind the last record. Each pTextureFilename points into this same
    // buffer, so the names live exactly as long as it does and are not freed separately.
    char* text = reinterpret_cast<char*>(base + records);
    for (size_t i = 0; i < materials.size(); ++i)
    {
        out[i].MatD3D = materials[i].material;
        out[i].pTextureFilename = nullptr;
        if (!materials[i].textureFilename.empty())
        {
            std::memcpy(text, materials[i].textureFilename.c_str(), materials[i].textureFilename.size() + 1);
            out[i].pTextureFilename = text;
            text += materials[i].textureFilename.size() + 1;
        }
    }
    return buffer;
}

} // namespace

HRESULT D3DXCreateBuffer(DWORD numBytes, ID3DXBuffer** buffer)
{
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = new Buffer(numBytes);
    return D3D_OK;
}

HRESULT D3DXLoadMeshFromXW(LPCWSTR filename, DWORD options, IDirect3DDevice9* device, ID3DXBuffer** adjacency,
                           ID3DXBuffer** materials, ID3DXBuffer** effectInstances, DWORD* numMaterials,
                           ID3DXMesh** mesh)
{
    // The adjacency, materials, effectInstances and numMaterials outputs are optional. They are
    // written only once the mesh is built, so a failed load leaves them untouched.
    if (!filename || !device || !mesh)
        return D3DERR_INVALIDCALL;
    *mesh = nullptr;
    D3DXMeshData data;
    std::string error;
    if (!D3DXReadXFile(WinResolvePath(std::wstring(filename)), &data, &error))
    {
        std::fprintf(stderr, "D3DX: cannot load the mesh: %s\n", error.c_str());
        return D3DXERR_INVALIDDATA;
    }
    // A file without materials gets one grey one, which also keeps size() - 1 below from wrapping
    // around.
    if (data.materials.empty())
    {
        D3DXMeshMaterialData plain;
        plain.material.Diffuse = {0.5f, 0.5f, 0.5f, 1.f};
        plain.material.Ambient = plain.material.Diffuse;
        data.materials.push_back(plain);
    }
    // Clamps ids to the last material: with three materials, 7 becomes 2. This also bounds the
    // subset table, which Build sizes by the highest id.
    for (DWORD& attribute : data.attributes)
        attribute = std::min<DWORD>(attribute, static_cast<DWORD>(data.materials.size() - 1));
    // The FVF has to describe D3DXMeshVertex field by field, since Build copies those structs into
    // the vertex buffer as raw bytes.
    Mesh* built = new Mesh(device, options, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1);
    HRESULT hr = built->Build(data.vertices.data(), static_cast<DWORD>(data.vertices.size()), sizeof(D3DXMeshVertex),
                              data.indices, data.attributes);
    if (FAILED(hr))
    {
        built->Release();
        return hr;
    }
    const DWORD faces = data.FaceCount();
    if (adjacency)
    {
        // Three DWORDs per face, all set to 0xFFFFFFFF, which D3DX uses for an edge without a
        // neighbour; no adjacency is computed. The minimum of 4 bytes gives memset a real pointer
        // for a mesh without faces.
        D3DXCreateBuffer(std::max<DWORD>(4, faces * 3 * 4), adjacency);
        std::memset((*adjacency)->GetBufferPointer(), 0xFF, (*adjacency)->GetBufferSize());
    }
    if (materials)
        *materials = MakeMaterialBuffer(data.materials);
    if (effectInstances)
    {
        // One zeroed record per material: no effect file and no default parameters.
        D3DXCreateBuffer(static_cast<DWORD>(data.materials.size() * sizeof(D3DXEFFECTINSTANCE)), effectInstances);
        std::memset((*effectInstances)->GetBufferPointer(), 0, (*effectInstances)->GetBufferSize());
    }
    if (numMaterials)
        *numMaterials = static_cast<DWORD>(data.materials.size());
    *mesh = built;
    return D3D_OK;
}

// Lays out the top pole, stacks - 1 rings of slices vertices, then the bottom pole. With 4 slices
// and 3 stacks that is 10 vertices (0, 1 to 4, 5 to 8, 9) and 16 faces.
HRESULT D3DXCreateSphere(IDirect3DDevice9* device, FLOAT radius, UINT slices, UINT stacks, ID3DXMesh** mesh,
                         ID3DXBuffer** adjacency)
{
    if (!device || !mesh || radius < 0.f || slices < 2 || stacks < 2)
        return D3DERR_INVALIDCALL;
    *mesh = nullptr;
    struct Vertex
    {
        float x, y, z, nx, ny, nz;
    };
    std::vector<Vertex> vertices;
    vertices.push_back({0.f, 0.f, radius, 0.f, 0.f, 1.f});
    for (UINT stack = 1; stack < stacks; ++stack)
    {
        const float phi = D3DX_PI * static_cast<float>(stack) / static_cast<float>(stacks);
        for (UINT slice = 0; slice < slices; ++slice)
        {
            const float theta = 2.f * D3DX_PI * static_cast<float>(slice) / static_cast<float>(slices);
            // The normal is the unit direction from the centre and the position is that times
            // radius, so normals stay valid for a radius of 0.
            const float nx = std::sin(phi) * std::cos(theta);
            const float ny = std::sin(phi) * std::sin(theta);
            const float nz = std::cos(phi);
            vertices.push_back({nx * radius, ny * radius, nz * radius, nx, ny, nz});
        }
    }
    vertices.push_back({0.f, 0.f, -radius, 0.f, 0.f, -1.f});
    const uint32_t bottom = static_cast<uint32_t>(vertices.size() - 1);
    std::vector<uint32_t> indices;
    // Vertex number of a ring point; stack runs from 1 because the poles are not rings. The modulo
    // closes the ring: with 4 slices, ring(1, 4) is vertex 1 again.
    auto ring = [slices](UINT stack, UINT slice) { return 1 + (stack - 1) * slices + slice % slices; };
    for (UINT slice = 0; slice < slices; ++slice)
        indices.insert(indices.end(), {0u, static_cast<uint32_t>(ring(1, slice + 1)), static_cast<uint32_t>(ring(1, slice))});
    // Two triangles per quad between neighbouring rings; with 2 stacks there is one ring and this
    // loop adds nothing. The caps and bands all wind the same way, so changing the order in one of
    // them would make culling treat it differently from the rest.
    for (UINT stack = 1; stack + 1 < stacks; ++stack)
        for (UINT slice = 0; slice < slices; ++slice)
        {
            const uint32_t a = ring(stack, slice), b = ring(stack, slice + 1);
            const uint32_t c = ring(stack + 1, slice), d = ring(stack + 1, slice + 1);
            indices.insert(indices.end(), {a, b, c, b, d, c});
        }
    for (UINT slice = 0; slice < slices; ++slice)
        indices.insert(indices.end(), {bottom, static_cast<uint32_t>(ring(stacks - 1, slice)),
                                       static_cast<uint32_t>(ring(stacks - 1, slice + 1))});
    // Every face is in material 0, so DrawSubset(0) draws the whole sphere.
    std::vector<DWORD> attributes(indices.size() / 3, 0);
    Mesh* built = new Mesh(device, D3DXMESH_MANAGED, D3DFVF_XYZ | D3DFVF_NORMAL);
    HRESULT hr = built->Build(vertices.data(), static_cast<DWORD>(vertices.size()), sizeof(Vertex), indices, attributes);
    if (FAILED(hr))
    {
        built->Release();
        return hr;
    }
    if (adjacency)
    {
        D3DXCreateBuffer(static_cast<DWORD>(indices.size() * 4), adjacency);
        std::memset((*adjacency)->GetBufferPointer(), 0xFF, (*adjacency)->GetBufferSize());
    }
    *mesh = built;
    return D3D_OK;
}
