// Single GPU programs: a vertex or pixel shader compiled from a shader file (.tevs / .teps, the
// format in the README) with a profile, and its constant table. The post-processing pass and
// the GUI draw with pixel shaders.
#pragma once

#include <string>

#include "Engine/Render/Resource.h"
#include "Platform/D3DX9/D3DX9.h"

/// Longest entry-point name, in characters.
constexpr size_t teShaderMaxEntryPoint = 255;

class teShader : public Resource
{
public:
    /// Releases the data when it is owned.
    ~teShader() override;
    /// Only when loaded: releases the constant table and the device shader.
    void ReleaseData() override;
    /// Profile kind 0 to 3 ("*_1_1", "*_2_0", "*_2_a", "*_3_0"). False with state -1 on failure.
    virtual bool Compile(IDirect3DDevice9* device, const std::wstring& path, unsigned profile,
                         const std::string& entryPoint) = 0;
    /// Only in state 0, 2 or -1: Compile on the current device; name := path. Test IsLoaded.
    virtual void Load(const std::wstring& path, unsigned profile, const std::string& entryPoint);
    /// Only in state 1 or -1: ReleaseData, then Compile again with the stored settings.
    virtual void Reload();

    /// The constant setters do nothing without a constant table (a shader that did not compile).
    void SetMatrix(const char* name, const D3DXMATRIX* matrix);
    void SetBool(const char* name, bool value);
    void SetFloat(const char* name, float value);
    /// The texture stage of a sampler of the shader, or -1.
    int GetSamplerIndex(const char* name) const;
    unsigned GetProfile() const { return m_profile; }
    const std::string& GetEntryPoint() const { return m_entryPoint; }

protected:
    /// Steps shared by both kinds: the profile string, compiling, the "Error" box on failure.
    bool CompileCode(const std::wstring& path, unsigned profile, const std::string& entryPoint, bool vertex);
    bool CanLoad() const { return m_state == 0 || m_state == 2 || m_state == -1; }
    void ReleaseShaderObject();

    ID3DXBuffer* m_code = nullptr;             ///< owned until the device shader exists
    unsigned m_profile = 0;
    std::string m_entryPoint;
    ID3DXConstantTable* m_constants = nullptr; ///< owned
    IUnknown* m_shaderObject = nullptr;        ///< owned: the device shader
};

class tePixelShader : public teShader
{
public:
    bool Compile(IDirect3DDevice9* device, const std::wstring& path, unsigned profile,
                 const std::string& entryPoint) override;
    /// The device shader (borrowed; null unless loaded).
    IDirect3DPixelShader9* GetShader() const { return static_cast<IDirect3DPixelShader9*>(m_shaderObject); }
};

class teVertexShader : public teShader
{
public:
    bool Compile(IDirect3DDevice9* device, const std::wstring& path, unsigned profile,
                 const std::string& entryPoint) override;
    IDirect3DVertexShader9* GetShader() const { return static_cast<IDirect3DVertexShader9*>(m_shaderObject); }
};
