// The D3DX 9 helpers the engine calls, over the device of Platform/D3D9: texture loading and saving
// (on the decoders of Image.h), .x meshes (on XFile.h), spheres, and the effect and shader
// runtime (on EffectParser.h). The maths and the bounds are in Math.h.
//
// Textures: D3DX_DEFAULT sizes round up to a power of two and D3DX_DEFAULT (or 0) levels make the
// full chain; D3DFMT_UNKNOWN and D3DFMT_FROM_FILE keep the decoded format (8-bit files decode to
// A8R8G8B8). The colour key (0xAARRGGBB, 0 for none) turns matching texels transparent black.
//
// Effects and shaders (formats in the README, "Content formats"):
// - Every non-texture parameter owns consecutive constant registers (one per vector, four rows
//   per matrix, ints and bools in .x), uploaded to both stages' constant files at BeginPass and
//   CommitChanges. A D3DX matrix goes up row by row and reads in GLSL as mat4(row0..row3), so
//   GLSL `M * v` is D3DX `v * M`.
// - Each sampler takes the next texture stage, its states applied at BeginPass.
// - A technique is valid when every pass's stages compile and link on the device; compile and
//   link messages go to the errors buffer of D3DXCreateEffectFromFileW.
// - Parameters may be set at any time; Begin(…, 0) saves every render state, sampler state,
//   texture and shader the technique's passes set, and End restores them.
// - Handles (D3DXHANDLE) are names or the handles the effect hands out.
//
// Everything here runs on the thread of the device's GL context.
#pragma once

#include <string>

#include "Platform/D3D9/D3D9.h"
#include "Platform/D3DX9/Math.h"

#define D3DX_DEFAULT ((UINT)-1)
/// ID3DXEffect::Begin flag: the device state is neither saved at Begin nor restored at End.
#define D3DXFX_DONOTSAVESTATE (1u << 0)
#define D3DX_DEFAULT_NONPOW2 ((UINT)-2)
#define D3DX_FROM_FILE ((UINT)-3)
#define D3DFMT_FROM_FILE ((D3DFORMAT)-3)

#define D3DX_FILTER_NONE 0x1u
#define D3DX_FILTER_POINT 0x2u
#define D3DX_FILTER_LINEAR 0x3u
#define D3DX_FILTER_TRIANGLE 0x4u
#define D3DX_FILTER_BOX 0x5u

#define D3DXERR_INVALIDDATA MAKE_D3DHRESULT(2905)
#define D3DXERR_INVALIDMESH MAKE_D3DHRESULT(2901)

#define D3DXMESH_32BIT 0x001u
#define D3DXMESH_VB_MANAGED 0x010u
#define D3DXMESH_IB_MANAGED 0x200u
#define D3DXMESH_MANAGED 0x220u
#define MAX_FVF_DECL_SIZE 65

typedef const char* D3DXHANDLE;

enum D3DXIMAGE_FILEFORMAT
{
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
    D3DXIFF_DDS = 4,
};

struct D3DXIMAGE_INFO
{
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT MipLevels;
    D3DFORMAT Format;
    D3DRESOURCETYPE ResourceType;
    D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

struct PALETTEENTRY
{
    BYTE peRed, peGreen, peBlue, peFlags;
};

struct D3DXMACRO
{
    LPCSTR Name;
    LPCSTR Definition;
};
struct ID3DXInclude;
struct ID3DXEffectPool;

struct D3DXMATERIAL
{
    D3DMATERIAL9 MatD3D;
    LPSTR pTextureFilename; ///< null when the material has no texture
};

struct D3DXEFFECTINSTANCE
{
    LPSTR pEffectFilename;
    DWORD NumDefaults;
    void* pDefaults;
};

struct ID3DXBuffer : public IUnknown
{
    virtual void* GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;
};

HRESULT D3DXCreateBuffer(DWORD numBytes, ID3DXBuffer** buffer);

struct ID3DXMesh : public IUnknown
{
    /// Binds the mesh's buffers and FVF and draws the faces of the subset (material index).
    virtual HRESULT DrawSubset(DWORD attribId) = 0;
    virtual DWORD GetNumFaces() = 0;
    virtual DWORD GetNumVertices() = 0;
    virtual DWORD GetFVF() = 0;
    /// Fills at most MAX_FVF_DECL_SIZE elements, the last one D3DDECL_END.
    virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) = 0;
    virtual DWORD GetNumBytesPerVertex() = 0;
    virtual DWORD GetOptions() = 0;
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    /// New references the caller releases.
    virtual HRESULT GetVertexBuffer(IDirect3DVertexBuffer9** vertexBuffer) = 0;
    virtual HRESULT GetIndexBuffer(IDirect3DIndexBuffer9** indexBuffer) = 0;
    virtual HRESULT LockVertexBuffer(DWORD flags, void** data) = 0;
    virtual HRESULT UnlockVertexBuffer() = 0;
    virtual HRESULT LockIndexBuffer(DWORD flags, void** data) = 0;
    virtual HRESULT UnlockIndexBuffer() = 0;
    /// One material index per face (a borrowed pointer, valid while the mesh lives).
    virtual HRESULT LockAttributeBuffer(DWORD flags, DWORD** data) = 0;
    virtual HRESULT UnlockAttributeBuffer() = 0;
};

/// Loads a .x file. materials receives numMaterials D3DXMATERIAL records (names stored in the
/// same buffer); adjacency holds 3 DWORDs per face (0xFFFFFFFF: no adjacency is computed);
/// effectInstances one empty record per material. Any output pointer may be null.
HRESULT D3DXLoadMeshFromXW(LPCWSTR filename, DWORD options, IDirect3DDevice9* device, ID3DXBuffer** adjacency,
                           ID3DXBuffer** materials, ID3DXBuffer** effectInstances, DWORD* numMaterials,
                           ID3DXMesh** mesh);
/// A sphere about the origin, poles on the z axis: 2 + slices (stacks - 1) vertices and
/// 2 slices (stacks - 1) faces, FVF D3DFVF_XYZ | D3DFVF_NORMAL.
HRESULT D3DXCreateSphere(IDirect3DDevice9* device, FLOAT radius, UINT slices, UINT stacks, ID3DXMesh** mesh,
                         ID3DXBuffer** adjacency);

HRESULT D3DXGetImageInfoFromFileW(LPCWSTR srcFile, D3DXIMAGE_INFO* srcInfo);
HRESULT D3DXCreateTextureFromFileW(IDirect3DDevice9* device, LPCWSTR srcFile, IDirect3DTexture9** texture);
HRESULT D3DXCreateTextureFromFileExW(IDirect3DDevice9* device, LPCWSTR srcFile, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                     DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                     PALETTEENTRY* palette, IDirect3DTexture9** texture);
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* srcData, UINT srcDataSize,
                                            UINT width, UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                            IDirect3DTexture9** texture);
HRESULT D3DXCreateCubeTextureFromFileExW(IDirect3DDevice9* device, LPCWSTR srcFile, UINT size, UINT mipLevels,
                                         DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                         D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                         IDirect3DCubeTexture9** cubeTexture);
HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* srcData, UINT srcDataSize,
                                                UINT size, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                                D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                                D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                                IDirect3DCubeTexture9** cubeTexture);
HRESULT D3DXCreateVolumeTextureFromFileExW(IDirect3DDevice9* device, LPCWSTR srcFile, UINT width, UINT height,
                                           UINT depth, UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                           DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                           D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                           IDirect3DVolumeTexture9** volumeTexture);
HRESULT D3DXCreateVolumeTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* srcData, UINT srcDataSize,
                                                  UINT width, UINT height, UINT depth, UINT mipLevels, DWORD usage,
                                                  D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                                  D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                                  IDirect3DVolumeTexture9** volumeTexture);
/// Only D3DXIFF_TGA. Render targets are read back through the device; A8R8G8B8, X8R8G8B8, R32F,
/// G32R32F and A16B16G16R16F surfaces are written as 32-bit BGRA (float channels clamped to 0..1).
HRESULT D3DXSaveSurfaceToFileW(LPCWSTR destFile, D3DXIMAGE_FILEFORMAT destFormat, IDirect3DSurface9* srcSurface,
                               const PALETTEENTRY* srcPalette, const RECT* srcRect);

struct ID3DXConstantTable : public IUnknown
{
    /// The constant of that name (parent must be null), or null.
    virtual D3DXHANDLE GetConstantByName(D3DXHANDLE parent, LPCSTR name) = 0;
    /// The texture stage of a sampler constant, or -1.
    virtual UINT GetSamplerIndex(D3DXHANDLE constant) = 0;
    virtual HRESULT SetDefaults(IDirect3DDevice9* device) = 0;
    virtual HRESULT SetFloat(IDirect3DDevice9* device, D3DXHANDLE constant, FLOAT value) = 0;
    virtual HRESULT SetBool(IDirect3DDevice9* device, D3DXHANDLE constant, BOOL value) = 0;
    virtual HRESULT SetInt(IDirect3DDevice9* device, D3DXHANDLE constant, INT value) = 0;
    virtual HRESULT SetVector(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXVECTOR4* vector) = 0;
    virtual HRESULT SetMatrix(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXMATRIX* matrix) = 0;
};

/// Compiles the stage named function of a shader file (.tevs/.teps) for a "vs_*" or "ps_*"
/// profile: shader receives the GLSL text for CreateVertexShader / CreatePixelShader, errors the
/// messages (either may be null).
HRESULT D3DXCompileShaderFromFileW(LPCWSTR srcFile, const D3DXMACRO* defines, ID3DXInclude* include,
                                   LPCSTR functionName, LPCSTR profile, DWORD flags, ID3DXBuffer** shader,
                                   ID3DXBuffer** errorMsgs, ID3DXConstantTable** constantTable);

struct ID3DXEffect : public IUnknown
{
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    virtual D3DXHANDLE GetTechniqueByName(LPCSTR name) = 0;
    virtual D3DXHANDLE GetTechnique(UINT index) = 0;
    virtual D3DXHANDLE GetParameterByName(D3DXHANDLE parent, LPCSTR name) = 0;
    /// The first valid technique after technique (null: from the start); next is null at the end.
    virtual HRESULT FindNextValidTechnique(D3DXHANDLE technique, D3DXHANDLE* next) = 0;
    virtual HRESULT ValidateTechnique(D3DXHANDLE technique) = 0;
    /// D3DERR_INVALIDCALL for an unknown or invalid technique (the current one stays).
    virtual HRESULT SetTechnique(D3DXHANDLE technique) = 0;
    virtual D3DXHANDLE GetCurrentTechnique() = 0;
    virtual HRESULT Begin(UINT* passes, DWORD flags) = 0;
    virtual HRESULT BeginPass(UINT pass) = 0;
    /// Uploads the parameters changed since BeginPass (inside a pass).
    virtual HRESULT CommitChanges() = 0;
    virtual HRESULT EndPass() = 0;
    virtual HRESULT End() = 0;

    virtual HRESULT SetValue(D3DXHANDLE parameter, const void* data, UINT bytes) = 0;
    virtual HRESULT GetValue(D3DXHANDLE parameter, void* data, UINT bytes) = 0;
    virtual HRESULT SetFloat(D3DXHANDLE parameter, FLOAT value) = 0;
    virtual HRESULT GetFloat(D3DXHANDLE parameter, FLOAT* value) = 0;
    virtual HRESULT SetBool(D3DXHANDLE parameter, BOOL value) = 0;
    virtual HRESULT SetInt(D3DXHANDLE parameter, INT value) = 0;
    virtual HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) = 0;
    virtual HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) = 0;
    /// Holds a reference to the texture until replaced or the effect goes.
    virtual HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) = 0;

    /// Nothing the effect holds lives in the default pool: both only return D3D_OK.
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;
};

HRESULT D3DXCreateEffectFromFileW(IDirect3DDevice9* device, LPCWSTR srcFile, const D3DXMACRO* defines,
                                  ID3DXInclude* include, DWORD flags, ID3DXEffectPool* pool, ID3DXEffect** effect,
                                  ID3DXBuffer** compilationErrors);
/// The same from the effect's text in memory.
HRESULT D3DXCreateEffect(IDirect3DDevice9* device, const void* srcData, UINT srcDataLen, const D3DXMACRO* defines,
                         ID3DXInclude* include, DWORD flags, ID3DXEffectPool* pool, ID3DXEffect** effect,
                         ID3DXBuffer** compilationErrors);
