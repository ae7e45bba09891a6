// What effects and single shaders share (internal to Platform/D3DX9): the parameter block with
// its constant registers and texture stages, and the GLSL text of a stage around its body.
#pragma once

#include <string>
#include <vector>

#include "Platform/D3DX9/D3DX9.h"
#include "Platform/D3DX9/EffectParser.h"

/// Constant registers both stages offer (te_PSConst has 224).
constexpr int kEffectMaxRegisters = 224;

struct teEffectParam
{
    std::string name;
    EffectParamType type = EffectParamType::Float;
    int firstRegister = -1;      ///< -1 for textures
    int registers = 0;
    std::vector<float> value;    ///< registers * 4 floats
    IDirect3DBaseTexture9* texture = nullptr; ///< a reference
};

struct teEffectSampler
{
    std::string name;
    int textureParam = -1;
    int stage = 0;
    std::vector<std::pair<D3DSAMPLERSTATETYPE, DWORD>> states;
};

/// The parameters and samplers of a description, with registers and stages assigned.
class teEffectParams
{
public:
    ~teEffectParams();
    /// False with the reason in error for too many registers or an unknown sampler state.
    bool Build(const EffectDescription& description, std::string* error);

    /// The parameter a handle names (one of the names handed out, or a name), or -1.
    int Find(D3DXHANDLE handle) const;
    HRESULT SetFloats(D3DXHANDLE handle, const float* values, int count, bool matrix);
    HRESULT SetTexture(D3DXHANDLE handle, IDirect3DBaseTexture9* texture);
    HRESULT SetValue(D3DXHANDLE handle, const void* data, UINT bytes);
    HRESULT GetValue(D3DXHANDLE handle, void* data, UINT bytes) const;

    /// The GLSL 3.30 text of a stage: register and sampler macros, the shared code, the body.
    std::string StageSource(const std::string& shared, const EffectStage& stage) const;

    /// Uploads every register to the constant files of both stages.
    void UploadConstants(IDirect3DDevice9* device) const;
    /// Binds each sampler's texture and states on its stage.
    void BindSamplers(IDirect3DDevice9* device) const;

    const std::vector<teEffectParam>& Params() const { return m_params; }
    const std::vector<teEffectSampler>& Samplers() const { return m_samplers; }
    int RegisterCount() const { return m_registers; }

private:
    std::vector<teEffectParam> m_params;
    std::vector<teEffectSampler> m_samplers;
    int m_registers = 0;
};

/// The state code and value of a pass's (render) or a sampler's state assignment ("true", "CCW",
/// "SrcAlpha", "0x0F", "3"); false for an unknown key or value.
bool teParseRenderState(const std::string& key, const std::string& value, DWORD* code, DWORD* out);
bool teParseSamplerState(const std::string& key, const std::string& value, DWORD* code, DWORD* out);
