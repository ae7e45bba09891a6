/*
 * Most setters append one text line to the shared log, made of the call's name and its main
 * arguments, and answer D3D_OK. Render, sampler and stage states, transforms and the viewport are
 * also stored in public members, which tests can read directly and of which GetRenderState reads
 * the first. Calls picks lines out of the log by name, so the text formats here are what tests
 * match against. The creation calls null their output and return an error.
 */
#include "FakeDevice.h"

#include <cstdarg>
#include <cstdio>

namespace
{
// The attribute makes the compiler check the arguments against the format; it sits on a separate
// declaration because GCC refuses it after the declarator of a definition.
std::string Line(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Line(const char* format, ...)
{
    char buffer[160];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts longer text at 159 characters and still ends it with a zero, so a line cannot
    // overrun the buffer.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}
} // namespace

HRESULT FakeSurface::GetDesc(D3DSURFACE_DESC* desc)
{
    *desc = {};
    // Fields not set below stay zero from the clearing above.
    desc->Format = D3DFMT_X8R8G8B8;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Width = m_width;
    desc->Height = m_height;
    return D3D_OK;
}

std::vector<std::string> FakeDevice::Calls(const std::string& name) const
{
    std::vector<std::string> found;
    // The space after the name keeps "SetTexture" from matching "SetTextureStageState 0 1 4"; the
    // equality test catches lines without arguments, such as "BeginScene".
    for (const std::string& line : log)
        if (line.compare(0, name.size() + 1, name + " ") == 0 || line == name)
            found.push_back(line);
    return found;
}

HRESULT FakeDevice::BeginScene()
{
    log.push_back("BeginScene");
    return D3D_OK;
}

HRESULT FakeDevice::EndScene()
{
    log.push_back("EndScene");
    return D3D_OK;
}

HRESULT FakeDevice::Clear(DWORD count, const D3DRECT*, DWORD flags, D3DCOLOR color, float z, DWORD)
{
    // Flags and colour are in hex: flags 3, colour 0xFF000000 and depth 1 give "Clear 0 0x3
    // 0xff000000 1". The rectangles and the stencil value are left out.
    log.push_back(Line("Clear %u %#x %#x %g", count, flags, color, z));
    return D3D_OK;
}

HRESULT FakeDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    renderStates[state] = value;
    log.push_back(Line("SetRenderState %d %u", static_cast<int>(state), value));
    return D3D_OK;
}

HRESULT FakeDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    // Looks up with find, so reading adds no entry; a state never set reads as 0, not as
    // Direct3D's default.
    auto found = renderStates.find(state);
    *value = found == renderStates.end() ? 0 : found->second;
    return D3D_OK;
}

HRESULT FakeDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    samplerStates[{sampler, static_cast<int>(type)}] = value;
    log.push_back(Line("SetSamplerState %u %d %u", sampler, static_cast<int>(type), value));
    return D3D_OK;
}

HRESULT FakeDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    stageStates[{stage, static_cast<int>(type)}] = value;
    log.push_back(Line("SetTextureStageState %u %d %u", stage, static_cast<int>(type), value));
    return D3D_OK;
}

HRESULT FakeDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    // The matrix is copied, and its values are found only here, since the log line holds just the
    // state number.
    transforms[state] = *matrix;
    log.push_back(Line("SetTransform %d", static_cast<int>(state)));
    return D3D_OK;
}

HRESULT FakeDevice::SetViewport(const D3DVIEWPORT9* value)
{
    viewport = *value;
    log.push_back(Line("SetViewport %u %u %u %u", value->X, value->Y, value->Width, value->Height));
    return D3D_OK;
}

HRESULT FakeDevice::SetMaterial(const D3DMATERIAL9* material)
{
    log.push_back(Line("SetMaterial %p", static_cast<const void*>(material)));
    return D3D_OK;
}

HRESULT FakeDevice::GetRenderTarget(DWORD index, IDirect3DSurface9** target)
{
    if (index != 0)
    {
        *target = nullptr;
        return D3DERR_NOTFOUND;
    }
    // The caller gets its own reference, as in Direct3D, and must release it. The back buffer is
    // returned whatever SetRenderTarget was given.
    backBuffer.AddRef();
    *target = &backBuffer;
    return D3D_OK;
}

HRESULT FakeDevice::SetRenderTarget(DWORD index, IDirect3DSurface9* target)
{
    // The target is named by role, not address, so tests can compare whole lines such as
    // "SetRenderTarget 1 null". It is neither kept nor referenced.
    log.push_back(Line("SetRenderTarget %u %s", index, target == &backBuffer ? "back" : target ? "other" : "null"));
    return D3D_OK;
}

HRESULT FakeDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    log.push_back(Line("SetTexture %u %p", stage, static_cast<void*>(texture)));
    return D3D_OK;
}

HRESULT FakeDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
{
    log.push_back(Line("SetStreamSource %u %p %u %u", stream, static_cast<void*>(buffer), offset, stride));
    return D3D_OK;
}

HRESULT FakeDevice::SetIndices(IDirect3DIndexBuffer9* buffer)
{
    log.push_back(Line("SetIndices %p", static_cast<void*>(buffer)));
    return D3D_OK;
}

HRESULT FakeDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration)
{
    log.push_back(Line("SetVertexDeclaration %p", static_cast<void*>(declaration)));
    return D3D_OK;
}

HRESULT FakeDevice::SetVertexShader(IDirect3DVertexShader9* shader)
{
    log.push_back(Line("SetVertexShader %p", static_cast<void*>(shader)));
    return D3D_OK;
}

HRESULT FakeDevice::SetPixelShader(IDirect3DPixelShader9* shader)
{
    log.push_back(Line("SetPixelShader %p", static_cast<void*>(shader)));
    return D3D_OK;
}

HRESULT FakeDevice::CreateTexture(UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DTexture9** texture, HANDLE*)
{
    *texture = nullptr;
    // The attempt is logged before it fails, so Calls("CreateTexture") counts the tries.
    log.push_back("CreateTexture");
    return D3DERR_OUTOFVIDEOMEMORY;
}

HRESULT FakeDevice::CreateVertexBuffer(UINT, DWORD, DWORD, D3DPOOL, IDirect3DVertexBuffer9** buffer, HANDLE*)
{
    *buffer = nullptr;
    return D3DERR_OUTOFVIDEOMEMORY;
}

HRESULT FakeDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9*, IDirect3DVertexDeclaration9** declaration)
{
    *declaration = nullptr;
    return D3DERR_INVALIDCALL;
}
