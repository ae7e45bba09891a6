// teEffect: an effect file (.fx, the format in the README) on the device: its valid techniques
// in file order, the current technique and its passes, and parameters set by name. Almost
// everything is drawn through one:
//   SetTechnique (optional); Begin; for each pass below GetPassCount: BeginPass, set parameters,
//   CommitChanges where they changed inside the pass, draw, EndPass; End.
// Every operation does nothing on an effect that is not loaded, so a missing or broken effect
// draws nothing rather than crashing.
#pragma once

#include <string>
#include <vector>

#include "Engine/Render/ILostReset.h"
#include "Engine/Render/Resource.h"
#include "Platform/D3DX9/D3DX9.h"

class teEffect : public Resource, public teILostReset
{
public:
    /// Registers with the renderer's lost/reset list when a renderer exists.
    teEffect();
    /// Releases the effect when its data is owned; unregisters when a renderer exists.
    ~teEffect() override;

    /// Only when loaded: releases the effect object and forgets its techniques.
    void ReleaseData() override;
    /// Only in state 0, 2 or -1: CreateFromFile with the flags; name := path; owns its data.
    void Load(const std::wstring& path, DWORD flags);
    /// As Load with flags 0, the owns-data byte left as it is.
    void LoadFromFile(const std::wstring& path, bool fileMode) override;
    /// As LoadFromFile with name as the effect file's path (the data is not used); size stored.
    void LoadFromMemory(const std::wstring& name, void* data, unsigned size, bool ownsData, bool fileMode) override;
    /// 0, or -1 after the "Effect Error" box ("Effect %s does not exist" or "Error when creating
    /// effect %s"); the compiler's messages go to the console.
    virtual int CreateFromFile(const std::wstring& path, DWORD flags);
    /// Collects the valid techniques; the first becomes the default and current one.
    virtual void EnumerateTechniques();

    unsigned GetPassCount() const { return m_passCount; }
    /// Only when loaded and the effect has a valid technique of that name: it becomes current and
    /// the pass count is refreshed. Otherwise nothing changes.
    void SetTechnique(const char* name);
    /// Only when loaded with a current technique: pass index 0, the technique selected, the
    /// effect's Begin (saving the states the passes set), the pass count stored.
    void Begin();
    /// Begins the pass at the pass index (then index + 1); nothing past the last pass.
    void BeginPass();
    void EndPass();
    /// Restores the states that Begin saved.
    void End();
    void CommitChanges();

    void SetFloat(const char* name, float value);
    void SetBool(const char* name, bool value);
    void SetInt(const char* name, int value);
    /// A failure writes "What is this SHIT!!!!\n" to the debugger output.
    void SetMatrix(const char* name, const D3DXMATRIX* matrix);
    void SetTexture(const char* name, IDirect3DBaseTexture9* texture);
    void SetVector(const char* name, const D3DXVECTOR4* vector);
    void SetVector2(const char* name, float x, float y);
    void SetVector3(const char* name, float x, float y, float z);
    void SetTime(float time) { SetFloat("fTime", time); }
    void SetDiffuseMap(IDirect3DBaseTexture9* texture) { SetTexture("diffuseMapTexture", texture); }
    void SetNormalMap(IDirect3DBaseTexture9* texture) { SetTexture("normalMapTexture", texture); }
    void SetSpecularMap(IDirect3DBaseTexture9* texture) { SetTexture("specularMapTexture", texture); }

    /// Only when loaded: ReleaseData, then CreateFromFile with the stored name and flags 0.
    void Reload();
    /// The effect object's own OnLostDevice / OnResetDevice, when it exists.
    void OnLostDevice() override;
    void OnResetDevice() override;

    /// The effect object (borrowed; null unless created).
    ID3DXEffect* GetEffect() const { return m_effect; }
    /// Names of the valid techniques, in file order.
    std::vector<std::string> GetTechniqueNames() const;
    const char* GetCurrentTechnique() const { return m_current; }
    /// The compiler's messages of the last creation (empty when there were none).
    std::string GetErrors() const;

private:
    bool CanLoad() const { return m_state == 0 || m_state == 2 || m_state == -1; }
    bool Ready() const { return IsLoaded() && m_effect; }

    ID3DXBuffer* m_errors = nullptr;        ///< owned
    ID3DXEffect* m_effect = nullptr;        ///< owned
    std::vector<D3DXHANDLE> m_techniques;   ///< handles into m_effect
    unsigned m_passCount = 0;
    int m_passIndex = 0;
    D3DXHANDLE m_default = nullptr;
    D3DXHANDLE m_current = nullptr;
};
