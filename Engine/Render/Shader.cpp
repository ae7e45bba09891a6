/*
 * Compiles a vertex or pixel shader from a file and keeps the device object with its constant
 * table. Load and Reload call the Compile of the derived class, which runs the shared CompileCode
 * and then creates the device shader from m_code. The outcome is kept in m_state, 1 for loaded and
 * -1 for failed, which decides whether Load or Reload may act next.
 */
#include "Engine/Render/Shader.h"

#include "Engine/Core/FilePath.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Render/RenderDevice.h"
#include "Platform/Win32/MessageBox.h"

namespace
{
const char* const kPixelProfiles[4] = {"ps_1_1", "ps_2_0", "ps_2_a", "ps_3_0"};
const char* const kVertexProfiles[4] = {"vs_1_1", "vs_2_0", "vs_2_a", "vs_3_0"};
} // namespace

teShader::~teShader()
{
    if (m_ownsData && IsLoaded())
        ReleaseData();
    // Also run when nothing is loaded: a compile that failed at the device step still holds m_code
    // and m_constants.
    ReleaseShaderObject();
}

void teShader::ReleaseShaderObject()
{
    if (m_constants)
        m_constants->Release();
    m_constants = nullptr;
    if (m_shaderObject)
        m_shaderObject->Release();
    m_shaderObject = nullptr;
    if (m_code)
        m_code->Release();
    m_code = nullptr;
    // These two alias m_shaderObject and hold no reference of their own, so they are only cleared.
    m_dataBegin = m_dataCursor = nullptr;
    m_size = 0;
}

void teShader::ReleaseData()
{
    if (!IsLoaded())
        return;
    ReleaseShaderObject();
}

void teShader::Load(const std::wstring& path, unsigned profile, const std::string& entryPoint)
{
    if (!CanLoad())
        return;
    m_memoryBacked = m_ownsData = m_com = true;
    m_mark = false;
    Compile(teGetResourceDevice(), path, profile, entryPoint);
    // The name is stored after a failure too, so that Reload can try the same path again.
    SetName(path);
}

void teShader::Reload()
{
    if (m_state != 1 && m_state != -1)
        return;
    // A failed shader has nothing loaded, but may hold the pieces of a half-done compile.
    if (IsLoaded())
        ReleaseData();
    else
        ReleaseShaderObject();
    const wchar_t* name = GetName();
    Compile(teGetResourceDevice(), name ? name : L"", m_profile, m_entryPoint);
}

bool teShader::CompileCode(const std::wstring& path, unsigned profile, const std::string& entryPoint, bool vertex)
{
    if (entryPoint.size() > teShaderMaxEntryPoint)
    {
        WindowManager::ConsolePrintA("Shader entry point longer than 255 characters refused\n");
        m_state = -1;
        return false;
    }
    // Kept before the later checks, so a failed shader still has the settings Reload needs. An
    // over-long name is refused above before it is stored.
    m_entryPoint = entryPoint;
    m_profile = profile;
    if (RefuseUnconfined(teIsContentPathConfined(path, L"Shader")))
        return false;
    // The profile indexes four-entry tables below, so 4 and up must not get past this.
    if (profile > 3)
    {
        WindowManager::ConsolePrintA("Shader profile kind %u is not 0 to 3\n", profile);
        m_state = -1;
        return false;
    }
    const char* profileName = vertex ? kVertexProfiles[profile] : kPixelProfiles[profile];
    ID3DXBuffer* errors = nullptr;
    HRESULT hr = D3DXCompileShaderFromFileW(path.c_str(), nullptr, nullptr, entryPoint.c_str(), profileName, 0, &m_code,
                                            &errors, &m_constants);
    // The buffer can hold warnings from a successful compile as well, so it is printed whatever hr
    // says.
    if (errors)
    {
        WindowManager::ConsolePrintA("%s", static_cast<const char*>(errors->GetBufferPointer()));
        errors->Release();
    }
    if (FAILED(hr))
    {
        MessageBoxW(nullptr, vertex ? L"Invalid Vertex Shader Code" : L"Invalid Pixel Shader Code", L"Error", MB_OK);
        m_state = -1;
        return false;
    }
    return true;
}

bool tePixelShader::Compile(IDirect3DDevice9* device, const std::wstring& path, unsigned profile,
                            const std::string& entryPoint)
{
    if (!CompileCode(path, profile, entryPoint, false))
        return false;
    IDirect3DPixelShader9* shader = nullptr;
    if (!device || FAILED(device->CreatePixelShader(static_cast<const DWORD*>(m_code->GetBufferPointer()), &shader)))
    {
        m_state = -1;
        return false;
    }
    m_shaderObject = shader;
    m_dataBegin = m_dataCursor = shader;
    m_state = 1;
    // Direct3D has its own copy of the byte code once the shader exists.
    m_code->Release();
    m_code = nullptr;
    return true;
}

bool teVertexShader::Compile(IDirect3DDevice9* device, const std::wstring& path, unsigned profile,
                             const std::string& entryPoint)
{
    if (!CompileCode(path, profile, entryPoint, true))
        return false;
    IDirect3DVertexShader9* shader = nullptr;
    if (!device || FAILED(device->CreateVertexShader(static_cast<const DWORD*>(m_code->GetBufferPointer()), &shader)))
    {
        m_state = -1;
        return false;
    }
    m_shaderObject = shader;
    m_dataBegin = m_dataCursor = shader;
    m_state = 1;
    m_code->Release();
    m_code = nullptr;
    return true;
}

// The table writes to the device's constant registers, not into the shader object, so a value
// lasts only until something else writes those registers and is best set right before the draw.
void teShader::SetMatrix(const char* name, const D3DXMATRIX* matrix)
{
    IDirect3DDevice9* device = teGetResourceDevice();
    if (m_constants && device && name)
        m_constants->SetMatrix(device, name, matrix);
}

void teShader::SetBool(const char* name, bool value)
{
    IDirect3DDevice9* device = teGetResourceDevice();
    if (m_constants && device && name)
        m_constants->SetBool(device, name, value ? TRUE : FALSE);
}

void teShader::SetFloat(const char* name, float value)
{
    IDirect3DDevice9* device = teGetResourceDevice();
    if (m_constants && device && name)
        m_constants->SetFloat(device, name, value);
}

int teShader::GetSamplerIndex(const char* name) const
{
    if (!m_constants || !name)
        return -1;
    // The cast turns the unsigned all-ones result for an unknown sampler into -1, the same answer
    // as without a table.
    return static_cast<int>(m_constants->GetSamplerIndex(name));
}
