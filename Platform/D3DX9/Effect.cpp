// ID3DXEffect over the effect format of EffectParser.h, and single shaders with their constant
// tables. Stages become device shaders (GLSL text, see D3D9.h); the device links and binds them
// at the draw. Validation links each pass once through the device's own linker so that a valid
// technique is one that really draws.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "Platform/D3D9/Device.h"
#include "Platform/D3D9/Internal.h"
#include "Platform/D3DX9/EffectRuntime.h"
#include "Platform/D3DX9/FileRead.h"
#include "Platform/Win32/RefCounted.h"

namespace
{

/// Largest effect or shader source: a thousand times the largest the game has.
constexpr uint64_t kMaxEffectFileBytes = 16u << 20;

/// Reads an effect's source: a regular file of at most kMaxEffectFileBytes.
bool ReadText(LPCWSTR path, std::string* text)
{
    return D3DXReadWholeFile(path, kMaxEffectFileBytes, "effect", text);
}

// Hands text over as a zero-terminated buffer the caller releases, so "abc" takes 4 bytes. A null
// errors means the caller wants no messages, and empty text leaves the pointer null instead of
// making an empty buffer.
void PutErrors(const std::string& text, ID3DXBuffer** errors)
{
    if (!errors)
        return;
    *errors = nullptr;
    if (text.empty())
        return;
    D3DXCreateBuffer(static_cast<DWORD>(text.size() + 1), errors);
    std::memcpy((*errors)->GetBufferPointer(), text.c_str(), text.size() + 1);
}

/// The compiler's log of a stage that the device refused (the context is current).
std::string CompileLog(GLenum stage, const std::string& source)
{
    // The device's create call yields only a result code, so the source is compiled once more on a
    // throwaway shader just to read its messages. The array starts zeroed and one byte is held
    // back, so the text is terminated even if nothing is written; a longer log is cut off.
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    char log[4096] = {};
    glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
    glDeleteShader(shader);
    return log;
}

// One pass ready to apply. The shader pointers are plain, so copying or moving a Pass changes no
// reference count; the owning Effect releases them once in its destructor. Both are null when
// either stage failed to build.
struct Pass
{
    std::string name;
    IDirect3DVertexShader9* vertex = nullptr; ///< a reference
    IDirect3DPixelShader9* pixel = nullptr;   ///< a reference
    std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> states;
};

// Kept even when invalid, so that indices follow the order of the source. The address of the
// name's text doubles as the technique's handle, which is why the list must not change once
// handles are out.
struct Technique
{
    std::string name;
    std::vector<Pass> passes;
    bool valid = false;
};

// Filled once by Build, then driven as SetTechnique, Begin, BeginPass, optional CommitChanges,
// EndPass, End. Setters store values in m_params alone; the device sees them at BeginPass or
// CommitChanges. m_current, m_begun and m_pass track how far the sequence has come, and the calls
// from Begin to End return D3DERR_INVALIDCALL when made out of turn.
class Effect : public teRefCounted<ID3DXEffect>
{
public:
    explicit Effect(IDirect3DDevice9* device) : m_device(device) { m_device->AddRef(); }
    ~Effect() override
    {
        // An effect destroyed between Begin and End still has to put back the state it saved and
        // drop the saved references. This runs first, while the device reference is held.
        if (m_begun)
            End();
        for (Technique& t : m_techniques)
            for (Pass& p : t.passes)
            {
                if (p.vertex)
                    p.vertex->Release();
                if (p.pixel)
                    p.pixel->Release();
            }
        m_device->Release();
    }

    /// False only for a description the runtime cannot take at all; invalid techniques are
    /// reported in errors and left out of the valid ones.
    bool Build(const EffectDescription& fx, std::string* errors)
    {
        std::string error;
        // The register layout comes first because StageSource builds each stage's text with it.
        // Failure here is the one case where Build refuses the whole effect.
        if (!m_params.Build(fx, &error))
        {
            *errors += error + "\n";
            return false;
        }
        // The link test and CompileLog call GL directly, so the device's context has to be
        // current. The cast requires the device to be a teD3DDevice.
        static_cast<teD3DDevice*>(m_device)->MakeCurrent();
        std::map<std::string, IUnknown*> compiled; // stage name -> device shader (null: failed)
        // Returns the device shader for a stage name, compiling it on first use and sharing it
        // between passes afterwards. The pointer is borrowed from compiled; a pass that keeps it
        // takes its own reference. On null, why holds the reason.
        auto stageShader = [&](const std::string& name, bool vertex, std::string* why) -> IUnknown* {
            // The kind is checked before the cache is consulted, so a name used for the wrong
            // stage never yields a shader of the other interface. The downcasts from IUnknown
            // below depend on this.
            const EffectStage* stage = fx.FindStage(name);
            if (!stage || stage->vertex != vertex)
            {
                *why = std::string(vertex ? "vertex" : "pixel") + " shader " + name + " does not exist";
                return nullptr;
            }
            // Failures are cached as null too: a stage used by three passes is compiled once and
            // its log is added once, while each use still sets why.
            auto found = compiled.find(name);
            if (found != compiled.end())
            {
                if (!found->second)
                    *why = "shader " + name + " does not compile";
                return found->second;
            }
            const std::string source = m_params.StageSource(fx.shared, *stage);
            IUnknown* shader = nullptr;
            const DWORD* code = reinterpret_cast<const DWORD*>(source.c_str());
            if (vertex)
            {
                IDirect3DVertexShader9* vs = nullptr;
                if (SUCCEEDED(m_device->CreateVertexShader(code, &vs)))
                    shader = vs;
            }
            else
            {
                IDirect3DPixelShader9* ps = nullptr;
                if (SUCCEEDED(m_device->CreatePixelShader(code, &ps)))
                    shader = ps;
            }
            if (!shader)
            {
                *errors += "shader " + name + " (line " + std::to_string(stage->line) + ") does not compile:\n" +
                           CompileLog(vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER, source);
                *why = "shader " + name + " does not compile";
            }
            compiled[name] = shader;
            return shader;
        };
        for (const EffectTechnique& source : fx.techniques)
        {
            Technique t;
            t.name = source.name;
            // A technique without passes is invalid from the start. From here valid can only turn
            // false, and why keeps the last reason found, so the closing message names one problem
            // even if there are several.
            t.valid = !source.passes.empty();
            std::string why = source.passes.empty() ? "it has no pass" : "";
            for (const EffectPass& sourcePass : source.passes)
            {
                Pass p;
                p.name = sourcePass.name;
                std::string vsName, psName;
                for (const EffectAssignment& a : sourcePass.states)
                {
                    if (a.key == "VertexShader")
                        vsName = a.value;
                    else if (a.key == "PixelShader")
                        psName = a.value;
                    else
                    {
                        DWORD code = 0, value = 0;
                        if (!teParseRenderState(a.key, a.value, &code, &value))
                        {
                            t.valid = false;
                            why = "line " + std::to_string(a.line) + ": unknown state " + a.key + " = " + a.value;
                            continue;
                        }
                        p.states.emplace_back(static_cast<D3DRENDERSTATETYPE>(code), value);
                    }
                }
                // Both stages are requested before either is tested, so one run reports the logs
                // of both. If both fail, why ends up with the pixel shader's reason.
                IUnknown* vs = stageShader(vsName, true, &why);
                IUnknown* ps = stageShader(psName, false, &why);
                if (vs && ps)
                {
                    p.vertex = static_cast<IDirect3DVertexShader9*>(vs);
                    p.pixel = static_cast<IDirect3DPixelShader9*>(ps);
                    p.vertex->AddRef();
                    p.pixel->AddRef();
                    // Two stages can each compile and still disagree on what passes between them,
                    // which shows up only at the link. The program serves just this test and is
                    // deleted at once.
                    const GLuint program = teLinkProgram(static_cast<teD3DVertexShader*>(p.vertex)->Name(),
                                                         static_cast<teD3DPixelShader*>(p.pixel)->Name());
                    if (program)
                        glDeleteProgram(program);
                    else
                    {
                        t.valid = false;
                        why = "pass " + p.name + " does not link";
                    }
                }
                else
                    t.valid = false;
                t.passes.push_back(std::move(p));
            }
            if (!t.valid)
                *errors += "technique " + t.name + " is not valid: " + why + "\n";
            m_techniques.push_back(std::move(t));
        }
        // Drops the creation references. A shader used in two passes keeps the two references
        // those took; one whose partner failed in every pass keeps none from here.
        for (auto& entry : compiled)
            if (entry.second)
                entry.second->Release();
        return true;
    }

    HRESULT GetDevice(IDirect3DDevice9** device) override
    {
        if (!device)
            return D3DERR_INVALIDCALL;
        m_device->AddRef();
        *device = m_device;
        return D3D_OK;
    }
    D3DXHANDLE GetTechniqueByName(LPCSTR name) override
    {
        const int index = FindTechnique(name);
        return index < 0 ? nullptr : m_techniques[static_cast<size_t>(index)].name.c_str();
    }
    D3DXHANDLE GetTechnique(UINT index) override
    {
        return index < m_techniques.size() ? m_techniques[index].name.c_str() : nullptr;
    }
    D3DXHANDLE GetParameterByName(D3DXHANDLE parent, LPCSTR name) override
    {
        if (parent)
            return nullptr;
        const int index = m_params.Find(name);
        return index < 0 ? nullptr : m_params.Params()[static_cast<size_t>(index)].name.c_str();
    }
    HRESULT FindNextValidTechnique(D3DXHANDLE technique, D3DXHANDLE* next) override
    {
        if (!next)
            return D3DERR_INVALIDCALL;
        *next = nullptr;
        size_t from = 0;
        if (technique)
        {
            const int index = FindTechnique(technique);
            if (index < 0)
                return D3DERR_INVALIDCALL;
            // The search starts one past the given technique. With validity true, false, true, the
            // handle of the first gives the third, and the handle of the third gives D3D_OK with
            // next left null, which ends the walk. An unknown handle is an error instead.
            from = static_cast<size_t>(index) + 1;
        }
        for (size_t i = from; i < m_techniques.size(); ++i)
            if (m_techniques[i].valid)
            {
                *next = m_techniques[i].name.c_str();
                return D3D_OK;
            }
        return D3D_OK;
    }
    HRESULT ValidateTechnique(D3DXHANDLE technique) override
    {
        const int index = FindTechnique(technique);
        return index >= 0 && m_techniques[static_cast<size_t>(index)].valid ? D3D_OK : D3DERR_INVALIDCALL;
    }
    HRESULT SetTechnique(D3DXHANDLE technique) override
    {
        const int index = FindTechnique(technique);
        // Refusing invalid techniques here is what lets BeginPass use a pass's shaders without
        // testing for null.
        if (index < 0 || !m_techniques[static_cast<size_t>(index)].valid)
            return D3DERR_INVALIDCALL;
        m_current = index;
        return D3D_OK;
    }
    D3DXHANDLE GetCurrentTechnique() override
    {
        return m_current < 0 ? nullptr : m_techniques[static_cast<size_t>(m_current)].name.c_str();
    }

    HRESULT Begin(UINT* passes, DWORD flags) override
    {
        // m_current starts at -1, so a technique must be set before the first Begin. A second
        // Begin without End is refused because it would overwrite the saved state and its
        // references.
        if (m_current < 0 || m_begun)
            return D3DERR_INVALIDCALL;
        const Technique& t = m_techniques[static_cast<size_t>(m_current)];
        m_saved = Saved();
        // With flags 0 the state is saved before a pass can touch it; with D3DXFX_DONOTSAVESTATE
        // the technique's states stay on the device after End. The choice is kept because End
        // takes no flags.
        m_saveState = (flags & D3DXFX_DONOTSAVESTATE) == 0;
        if (m_saveState)
            SaveState(t);
        if (passes)
            *passes = static_cast<UINT>(t.passes.size());
        m_begun = true;
        m_pass = -1;
        return D3D_OK;
    }
    HRESULT BeginPass(UINT pass) override
    {
        if (!m_begun || m_pass >= 0)
            return D3DERR_INVALIDCALL;
        const Technique& t = m_techniques[static_cast<size_t>(m_current)];
        if (pass >= t.passes.size())
            return D3DERR_INVALIDCALL;
        const Pass& p = t.passes[pass];
        m_device->SetVertexShader(p.vertex);
        m_device->SetPixelShader(p.pixel);
        for (const auto& state : p.states)
            m_device->SetRenderState(state.first, state.second);
        // Parameters are applied on every BeginPass, so values set between passes take effect
        // without CommitChanges.
        m_params.BindSamplers(m_device);
        m_params.UploadConstants(m_device);
        m_pass = static_cast<int>(pass);
        return D3D_OK;
    }
    HRESULT CommitChanges() override
    {
        // m_pass is 0 or more only between BeginPass and EndPass, and Begin and End reset it, so
        // this one test also covers m_begun.
        if (m_pass < 0)
            return D3DERR_INVALIDCALL;
        m_params.BindSamplers(m_device);
        m_params.UploadConstants(m_device);
        return D3D_OK;
    }
    HRESULT EndPass() override
    {
        if (m_pass < 0)
            return D3DERR_INVALIDCALL;
        // Only closes the pass: its shaders and states stay on the device until the next pass
        // replaces them or End restores the saved ones.
        m_pass = -1;
        return D3D_OK;
    }
    HRESULT End() override
    {
        if (!m_begun)
            return D3DERR_INVALIDCALL;
        if (m_saveState)
            RestoreState();
        m_begun = false;
        m_pass = -1;
        return D3D_OK;
    }

    HRESULT SetValue(D3DXHANDLE parameter, const void* data, UINT bytes) override
    {
        return m_params.SetValue(parameter, data, bytes);
    }
    HRESULT GetValue(D3DXHANDLE parameter, void* data, UINT bytes) override
    {
        return m_params.GetValue(parameter, data, bytes);
    }
    HRESULT SetFloat(D3DXHANDLE parameter, FLOAT value) override
    {
        return m_params.SetFloats(parameter, &value, 1, false);
    }
    HRESULT GetFloat(D3DXHANDLE parameter, FLOAT* value) override
    {
        return m_params.GetValue(parameter, value, sizeof(float));
    }
    HRESULT SetBool(D3DXHANDLE parameter, BOOL value) override
    {
        // Parameters are set as floats, so a nonzero BOOL such as 5 is passed on as 1.
        const float f = value ? 1.f : 0.f;
        return m_params.SetFloats(parameter, &f, 1, false);
    }
    HRESULT SetInt(D3DXHANDLE parameter, INT value) override
    {
        // A float represents integers exactly up to 2^24; 16777217 becomes 16777216.
        const float f = static_cast<float>(value);
        return m_params.SetFloats(parameter, &f, 1, false);
    }
    HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) override
    {
        return vector ? m_params.SetFloats(parameter, &vector->x, 4, false) : D3DERR_INVALIDCALL;
    }
    HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) override
    {
        return matrix ? m_params.SetFloats(parameter, &matrix->m[0][0], 16, true) : D3DERR_INVALIDCALL;
    }
    HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) override
    {
        return m_params.SetTexture(parameter, texture);
    }
    HRESULT OnLostDevice() override { return D3D_OK; }
    HRESULT OnResetDevice() override { return D3D_OK; }

private:
    // What the device held before Begin. The pointers are counted by hand: SaveState gains a
    // reference from the Get calls and RestoreState releases it after setting the object back.
    struct Saved
    {
        std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> states;
        std::vector<std::pair<std::pair<DWORD, D3DSAMPLERSTATETYPE>, DWORD>> samplerStates;
        std::vector<std::pair<DWORD, IDirect3DBaseTexture9*>> textures; ///< references
        IDirect3DVertexShader9* vertex = nullptr;                        ///< a reference
        IDirect3DPixelShader9* pixel = nullptr;                          ///< a reference
    };

    int FindTechnique(D3DXHANDLE handle) const
    {
        if (!handle)
            return -1;
        // Addresses are compared before text so that a handle finds exactly its own technique: if
        // the first two share a name, the handle of the second gives index 1 here, while the name
        // as a separate string gives index 0 below.
        for (size_t i = 0; i < m_techniques.size(); ++i)
            if (m_techniques[i].name.c_str() == handle)
                return static_cast<int>(i);
        for (size_t i = 0; i < m_techniques.size(); ++i)
            if (m_techniques[i].name == handle)
                return static_cast<int>(i);
        return -1;
    }

    void SaveState(const Technique& t)
    {
        // All passes are covered up front, since End restores once for the whole technique. A
        // state set by several passes is recorded once.
        for (const Pass& p : t.passes)
            for (const auto& state : p.states)
            {
                auto& list = m_saved.states;
                if (std::none_of(list.begin(), list.end(), [&](const auto& s) { return s.first == state.first; }))
                {
                    DWORD value = 0;
                    m_device->GetRenderState(state.first, &value);
                    list.emplace_back(state.first, value);
                }
            }
        // Samplers belong to the effect, not to a technique, so all of them are saved. An empty
        // stage is recorded as null and is emptied again on restore.
        for (const teEffectSampler& s : m_params.Samplers())
        {
            const DWORD stage = static_cast<DWORD>(s.stage);
            IDirect3DBaseTexture9* texture = nullptr;
            m_device->GetTexture(stage, &texture);
            m_saved.textures.emplace_back(stage, texture);
            for (const auto& state : s.states)
            {
                DWORD value = 0;
                m_device->GetSamplerState(stage, state.first, &value);
                m_saved.samplerStates.push_back({{stage, state.first}, value});
            }
        }
        m_device->GetVertexShader(&m_saved.vertex);
        m_device->GetPixelShader(&m_saved.pixel);
    }

    void RestoreState()
    {
        for (const auto& state : m_saved.states)
            m_device->SetRenderState(state.first, state.second);
        for (const auto& state : m_saved.samplerStates)
            m_device->SetSamplerState(state.first.first, state.first.second, state.second);
        for (auto& entry : m_saved.textures)
        {
            // Set first, released second: the saved reference keeps the texture alive until the
            // device has it.
            m_device->SetTexture(entry.first, entry.second);
            if (entry.second)
                entry.second->Release();
        }
        m_device->SetVertexShader(m_saved.vertex);
        m_device->SetPixelShader(m_saved.pixel);
        if (m_saved.vertex)
            m_saved.vertex->Release();
        if (m_saved.pixel)
            m_saved.pixel->Release();
        m_saved = Saved();
    }

    IDirect3DDevice9* m_device; ///< a reference
    teEffectParams m_params;
    std::vector<Technique> m_techniques;
    int m_current = -1;
    bool m_begun = false;
    bool m_saveState = true;
    int m_pass = -1;
    Saved m_saved;
};

/// A compiled stage's constants: the same register layout as in effects, one stage's file.
class ConstantTable : public teRefCounted<ID3DXConstantTable>
{
public:
    // Takes ownership of parameters laid out for the whole source, not just this stage, so
    // register numbers agree with the generated text. vertex picks which constant file Upload
    // writes.
    ConstantTable(std::unique_ptr<teEffectParams> params, bool vertex) : m_params(std::move(params)), m_vertex(vertex)
    {
    }
    D3DXHANDLE GetConstantByName(D3DXHANDLE parent, LPCSTR name) override
    {
        if (parent)
            return nullptr;
        const int index = m_params->Find(name);
        if (index >= 0)
            return m_params->Params()[static_cast<size_t>(index)].name.c_str();
        for (const teEffectSampler& s : m_params->Samplers())
            if (s.name == name)
                return s.name.c_str();
        return nullptr;
    }
    UINT GetSamplerIndex(D3DXHANDLE constant) override
    {
        for (const teEffectSampler& s : m_params->Samplers())
            if (constant && (s.name.c_str() == constant || s.name == constant))
                return static_cast<UINT>(s.stage);
        return static_cast<UINT>(-1);
    }
    HRESULT SetDefaults(IDirect3DDevice9* device) override
    {
        if (!device)
            return D3DERR_INVALIDCALL;
        for (const teEffectParam& p : m_params->Params())
            if (p.registers)
                Upload(device, p);
        return D3D_OK;
    }
    HRESULT SetFloat(IDirect3DDevice9* device, D3DXHANDLE constant, FLOAT value) override
    {
        return Set(device, constant, &value, 1, false);
    }
    HRESULT SetBool(IDirect3DDevice9* device, D3DXHANDLE constant, BOOL value) override
    {
        const float f = value ? 1.f : 0.f;
        return Set(device, constant, &f, 1, false);
    }
    HRESULT SetInt(IDirect3DDevice9* device, D3DXHANDLE constant, INT value) override
    {
        const float f = static_cast<float>(value);
        return Set(device, constant, &f, 1, false);
    }
    HRESULT SetVector(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXVECTOR4* vector) override
    {
        return vector ? Set(device, constant, &vector->x, 4, false) : D3DERR_INVALIDCALL;
    }
    HRESULT SetMatrix(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXMATRIX* matrix) override
    {
        return matrix ? Set(device, constant, &matrix->m[0][0], 16, true) : D3DERR_INVALIDCALL;
    }

private:
    HRESULT Set(IDirect3DDevice9* device, D3DXHANDLE constant, const float* values, int count, bool matrix)
    {
        if (!device)
            return D3DERR_INVALIDCALL;
        // Unlike an effect's setters, this one reaches the device at once. The failure test must
        // stay before Find, whose result for an unknown constant is negative and would become a
        // huge index.
        HRESULT hr = m_params->SetFloats(constant, values, count, matrix);
        if (FAILED(hr))
            return hr;
        Upload(device, m_params->Params()[static_cast<size_t>(m_params->Find(constant))]);
        return D3D_OK;
    }
    void Upload(IDirect3DDevice9* device, const teEffectParam& p) const
    {
        // The count is in registers of four floats, so p.value must hold 4 * count floats: 16 for
        // a matrix of four rows.
        const UINT first = static_cast<UINT>(p.firstRegister);
        const UINT count = static_cast<UINT>(p.registers);
        if (m_vertex)
            device->SetVertexShaderConstantF(first, p.value.data(), count);
        else
            device->SetPixelShaderConstantF(first, p.value.data(), count);
    }

    std::unique_ptr<teEffectParams> m_params;
    bool m_vertex;
};

} // namespace

HRESULT D3DXCreateEffect(IDirect3DDevice9* device, const void* srcData, UINT srcDataLen, const D3DXMACRO*,
                         ID3DXInclude*, DWORD, ID3DXEffectPool*, ID3DXEffect** effect, ID3DXBuffer** compilationErrors)
{
    if (compilationErrors)
        *compilationErrors = nullptr;
    if (!device || !srcData || !effect)
        return D3DERR_INVALIDCALL;
    *effect = nullptr;
    EffectDescription fx;
    std::string error;
    if (!ParseEffect(std::string(static_cast<const char*>(srcData), srcDataLen), &fx, &error))
    {
        PutErrors(error + "\n", compilationErrors);
        return D3DXERR_INVALIDDATA;
    }
    Effect* made = new Effect(device);
    std::string errors;
    if (!made->Build(fx, &errors))
    {
        made->Release();
        PutErrors(errors, compilationErrors);
        return D3DXERR_INVALIDDATA;
    }
    // Messages can accompany success: invalid techniques are described here while the effect is
    // still returned, so callers judge by the result, not by the presence of a buffer.
    PutErrors(errors, compilationErrors);
    *effect = made;
    return D3D_OK;
}

HRESULT D3DXCreateEffectFromFileW(IDirect3DDevice9* device, LPCWSTR srcFile, const D3DXMACRO* defines,
                                  ID3DXInclude* include, DWORD flags, ID3DXEffectPool* pool, ID3DXEffect** effect,
                                  ID3DXBuffer** compilationErrors)
{
    if (compilationErrors)
        *compilationErrors = nullptr;
    std::string text;
    if (!ReadText(srcFile, &text))
        return D3DERR_INVALIDCALL;
    // The size fits a UINT, since ReadText accepts at most 16 MiB.
    return D3DXCreateEffect(device, text.data(), static_cast<UINT>(text.size()), defines, include, flags, pool, effect,
                            compilationErrors);
}

// Works on text alone: it picks one stage from the source and returns its GLSL without a device.
// D3D_OK therefore means the file parsed and the stage was found; errors in the GLSL itself appear
// when the shader is created.
HRESULT D3DXCompileShaderFromFileW(LPCWSTR srcFile, const D3DXMACRO*, ID3DXInclude*, LPCSTR functionName,
                                   LPCSTR profile, DWORD, ID3DXBuffer** shader, ID3DXBuffer** errorMsgs,
                                   ID3DXConstantTable** constantTable)
{
    if (shader)
        *shader = nullptr;
    if (errorMsgs)
        *errorMsgs = nullptr;
    if (constantTable)
        *constantTable = nullptr;
    if (!functionName || !profile)
        return D3DERR_INVALIDCALL;
    // Only the prefix counts: "vs_2_0" and "vs_3_0" behave alike.
    const bool vertex = std::strncmp(profile, "vs_", 3) == 0;
    if (!vertex && std::strncmp(profile, "ps_", 3) != 0)
    {
        PutErrors(std::string("unknown profile ") + profile + "\n", errorMsgs);
        return D3DERR_INVALIDCALL;
    }
    std::string text;
    if (!ReadText(srcFile, &text))
        return D3DERR_INVALIDCALL;
    EffectDescription fx;
    std::string error;
    if (!ParseEffect(text, &fx, &error))
    {
        PutErrors(error + "\n", errorMsgs);
        return D3DXERR_INVALIDDATA;
    }
    const EffectStage* stage = fx.FindStage(functionName);
    if (!stage || stage->vertex != vertex)
    {
        PutErrors(std::string(vertex ? "no vertex shader " : "no pixel shader ") + functionName + "\n", errorMsgs);
        return D3DXERR_INVALIDDATA;
    }
    auto params = std::make_unique<teEffectParams>();
    if (!params->Build(fx, &error))
    {
        PutErrors(error + "\n", errorMsgs);
        return D3DXERR_INVALIDDATA;
    }
    // Must precede the constant table, which takes params away.
    const std::string source = params->StageSource(fx.shared, *stage);
    if (shader)
    {
        D3DXCreateBuffer(static_cast<DWORD>(source.size() + 1), shader);
        std::memcpy((*shader)->GetBufferPointer(), source.c_str(), source.size() + 1);
    }
    if (constantTable)
        *constantTable = new ConstantTable(std::move(params), vertex);
    return D3D_OK;
}
