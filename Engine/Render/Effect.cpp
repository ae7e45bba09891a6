/*
 * Wraps a D3DX effect: compiles the .fx file, keeps handles to the techniques the device can run
 * and steps through the passes of the current one. CreateFromFile is where the effect object is
 * made; Load, LoadFromFile, LoadFromMemory and Reload go through it, and it calls
 * EnumerateTechniques to pick the first technique. Drawing rests on three shared fields: Begin
 * selects m_current and sets the pass count and index, and BeginPass moves the index on. The
 * handles point into the effect object, so ReleaseData drops both together.
 */
#include "Engine/Render/Effect.h"

#include "Engine/Core/FilePath.h"
#include "Engine/Core/Strings.h"
#include "Engine/Core/WindowManager.h"
#include "Engine/Render/RenderDevice.h"
#include "Engine/Render/Renderer.h"
#include "Platform/Win32/Debug.h"
#include "Platform/Win32/MessageBox.h"
#include "Platform/Win32/WideFormat.h"

teEffect::teEffect()
{
    if (teRenderer* renderer = teGetRenderer())
        renderer->RegisterLostReset(this);
}

teEffect::~teEffect()
{
    // Leaves the renderer's list before anything is released, so a device reset cannot call into
    // an effect that is going away.
    if (teRenderer* renderer = teGetRenderer())
        renderer->UnregisterLostReset(this);
    // ReleaseData sets m_effect to null, so the release below acts only when this step was
    // skipped.
    if (m_ownsData && IsLoaded())
        ReleaseData();
    if (m_effect)
        m_effect->Release();
    if (m_errors)
        m_errors->Release();
}

void teEffect::ReleaseData()
{
    if (!IsLoaded())
        return;
    if (m_effect)
        m_effect->Release();
    m_effect = nullptr;
    // The handles belong to the object just released and would dangle. A pass count of 0 also
    // makes BeginPass do nothing.
    m_techniques.clear();
    m_default = m_current = nullptr;
    m_passCount = 0;
    m_passIndex = 0;
}

void teEffect::Load(const std::wstring& path, DWORD flags)
{
    // An effect in state 1 is turned away here, so a second Load does not replace it.
    if (!CanLoad())
        return;
    m_memoryBacked = m_com = m_ownsData = true;
    m_mark = false;
    CreateFromFile(path, flags);
    SetName(path);
}

void teEffect::LoadFromFile(const std::wstring& path, bool)
{
    if (!CanLoad())
        return;
    m_memoryBacked = m_com = true;
    m_mark = false;
    CreateFromFile(path, 0);
    SetName(path);
}

void teEffect::LoadFromMemory(const std::wstring& name, void*, unsigned size, bool, bool fileMode)
{
    // Neither the data pointer nor the two flags change the result, since LoadFromFile ignores its
    // second parameter. The size is recorded even when the load was refused or failed.
    LoadFromFile(name, fileMode);
    m_size = size;
}

int teEffect::CreateFromFile(const std::wstring& path, DWORD flags)
{
    // The messages belong to the latest attempt. The pointer is cleared before the early returns
    // below, so GetErrors cannot read a released buffer.
    if (m_errors)
        m_errors->Release();
    m_errors = nullptr;
    IDirect3DDevice9* device = teGetResourceDevice();
    if (RefuseUnconfined(teIsContentPathConfined(path, L"Effect")))
        return -1;
    if (!teFileExists(path))
    {
        const std::wstring text = WinFormatW(L"Effect %s does not exist", path.c_str());
        WindowManager::ConsolePrint(L"%s\n", text.c_str());
        MessageBoxW(nullptr, text.c_str(), L"Effect Error", MB_OK);
        m_state = -1;
        return -1;
    }
    ID3DXEffect* effect = nullptr;
    // Without a device the call is skipped and an error code put in its place, so this case takes
    // the same failure path as a compile error.
    HRESULT hr = device ? D3DXCreateEffectFromFileW(device, path.c_str(), nullptr, nullptr, flags, nullptr, &effect,
                                                    &m_errors)
                        : D3DERR_INVALIDCALL;
    // Printed before the result is tested, because the compiler can also leave warnings when it
    // succeeds. %S converts the narrow text for the wide format.
    if (m_errors)
        WindowManager::ConsolePrint(L"%s: %S", path.c_str(), static_cast<const char*>(m_errors->GetBufferPointer()));
    if (FAILED(hr) || !effect)
    {
        const std::wstring text = WinFormatW(L"Error when creating effect %s", path.c_str());
        WindowManager::ConsolePrint(L"%s\n", text.c_str());
        MessageBoxW(nullptr, text.c_str(), L"Effect Error", MB_OK);
        m_state = -1;
        return -1;
    }
    // The old effect goes only once its replacement exists; after a failed compile m_effect still
    // holds the old object.
    if (m_effect)
        m_effect->Release();
    m_effect = effect;
    EnumerateTechniques();
    m_state = 1;
    return 0;
}

void teEffect::EnumerateTechniques()
{
    m_techniques.clear();
    if (!m_effect)
        return;
    D3DXHANDLE technique = nullptr;
    // A null start asks for the first technique that validates on this device; with none, the list
    // stays empty.
    if (FAILED(m_effect->FindNextValidTechnique(nullptr, &technique)) || !technique)
        return;
    m_default = m_current = technique;
    m_techniques.push_back(technique);
    m_effect->SetTechnique(technique);
    // Only the pass count is wanted: the device's state is left alone, so an effect made on the
    // background loader never writes the state the main thread draws with.
    UINT passes = 0;
    if (SUCCEEDED(m_effect->Begin(&passes, D3DXFX_DONOTSAVESTATE)))
    {
        m_passCount = passes;
        m_effect->End();
    }
    D3DXHANDLE next = nullptr;
    // Each search resumes after the technique found last, so file order is kept: with A, B and C
    // in the file and B not valid, the list is A, C. The handle is tested too, so success with a
    // null handle also ends the loop.
    while (SUCCEEDED(m_effect->FindNextValidTechnique(technique, &next)) && next)
    {
        m_techniques.push_back(next);
        technique = next;
    }
}

void teEffect::SetTechnique(const char* name)
{
    if (!Ready() || !name)
        return;
    // Fails before m_current is touched, so an unknown name keeps the earlier technique and its
    // pass count.
    if (FAILED(m_effect->SetTechnique(name)))
        return;
    m_current = m_effect->GetCurrentTechnique();
    // Only the pass count is wanted: the device's state is left alone, so an effect made on the
    // background loader never writes the state the main thread draws with.
    UINT passes = 0;
    if (SUCCEEDED(m_effect->Begin(&passes, D3DXFX_DONOTSAVESTATE)))
    {
        m_passCount = passes;
        m_effect->End();
    }
    m_passIndex = 0;
}

void teEffect::Begin()
{
    if (!Ready() || !m_current)
        return;
    m_passIndex = 0;
    // Selects m_current again, since a caller can change the effect object's own selection through
    // GetEffect.
    if (FAILED(m_effect->SetTechnique(m_current)))
        return;
    UINT passes = 0;
    // A second Begin without End starts again at pass 0.
    m_effect->End();
    if (SUCCEEDED(m_effect->Begin(&passes, 0)))
        m_passCount = passes;
}

void teEffect::BeginPass()
{
    // With two passes, calls at index 0 and 1 begin a pass and a third call does nothing until
    // Begin sets the index back to 0.
    if (!Ready() || m_passIndex < 0 || static_cast<unsigned>(m_passIndex) >= m_passCount)
        return;
    m_effect->BeginPass(static_cast<UINT>(m_passIndex));
    ++m_passIndex;
}

void teEffect::EndPass()
{
    if (Ready())
        m_effect->EndPass();
}

void teEffect::End()
{
    if (Ready())
        m_effect->End();
}

void teEffect::CommitChanges()
{
    if (Ready())
        m_effect->CommitChanges();
}

void teEffect::SetFloat(const char* name, float value)
{
    if (Ready() && name)
        m_effect->SetFloat(name, value);
}

void teEffect::SetBool(const char* name, bool value)
{
    if (Ready() && name)
        m_effect->SetBool(name, value ? TRUE : FALSE);
}

void teEffect::SetInt(const char* name, int value)
{
    if (Ready() && name)
        m_effect->SetInt(name, value);
}

void teEffect::SetMatrix(const char* name, const D3DXMATRIX* matrix)
{
    if (!Ready() || !name)
        return;
    if (FAILED(m_effect->SetMatrix(name, matrix)))
        OutputDebugStringA("What is this SHIT!!!!\n");
}

void teEffect::SetTexture(const char* name, IDirect3DBaseTexture9* texture)
{
    if (Ready() && name)
        m_effect->SetTexture(name, texture);
}

void teEffect::SetVector(const char* name, const D3DXVECTOR4* vector)
{
    if (Ready() && name && vector)
        m_effect->SetVector(name, vector);
}

void teEffect::SetVector2(const char* name, float x, float y)
{
    // An effect vector has four components; the unused ones are sent as 0.
    const D3DXVECTOR4 v(x, y, 0.f, 0.f);
    SetVector(name, &v);
}

void teEffect::SetVector3(const char* name, float x, float y, float z)
{
    const D3DXVECTOR4 v(x, y, z, 0.f);
    SetVector(name, &v);
}

void teEffect::Reload()
{
    if (!IsLoaded())
        return;
    // Must come first: it drops the old handles, and CreateFromFile then collects new ones. The
    // current technique therefore falls back to the first valid one, whatever SetTechnique had
    // chosen.
    ReleaseData();
    const std::wstring path = GetName() ? GetName() : L"";
    CreateFromFile(path, 0);
}

void teEffect::OnLostDevice()
{
    // Tests the object rather than the loaded state, so an effect object that exists is told in
    // any state.
    if (m_effect)
        m_effect->OnLostDevice();
}

void teEffect::OnResetDevice()
{
    if (m_effect)
        m_effect->OnResetDevice();
}

std::vector<std::string> teEffect::GetTechniqueNames() const
{
    std::vector<std::string> names;
    for (D3DXHANDLE handle : m_techniques)
        names.emplace_back(handle);
    return names;
}

std::string teEffect::GetErrors() const
{
    return m_errors ? static_cast<const char*>(m_errors->GetBufferPointer()) : std::string();
}
