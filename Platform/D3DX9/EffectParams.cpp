/*
 * Turns an effect description into live parameter and sampler storage, GLSL source and Direct3D 9
 * device calls. Build runs first: it gives each numeric parameter a run of four-float registers,
 * ties samplers to texture parameters and translates their state text through the lookup tables
 * below. The setters then change stored values only, and nothing reaches the device until
 * UploadConstants and BindSamplers run. StageSource must agree with those two, because it writes
 * the same register and stage numbers into the shader text. A register count of zero is what marks
 * a texture parameter throughout.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Platform/D3DX9/EffectRuntime.h"
#include "Platform/Win32/WideFormat.h"

namespace
{

// Scalars and short vectors fill a whole register each, so a lone float still costs four floats of
// storage. The zero for textures is tested as a flag by Build, the setters, StageSource and
// UploadConstants, so a new texture type has to be listed here too.
int RegistersOf(EffectParamType type)
{
    switch (type)
    {
    case EffectParamType::Float4x4: return 4;
    case EffectParamType::Texture2D:
    case EffectParamType::Texture3D:
    case EffectParamType::TextureCube: return 0;
    default: return 1;
    }
}

// Counts the meaningful floats, not the stored ones: a Float3 has 3 here but occupies 4. Textures
// would fall into the default of 1, but Build asks only for types that own registers.
int FloatsOf(EffectParamType type)
{
    switch (type)
    {
    case EffectParamType::Float2: return 2;
    case EffectParamType::Float3: return 3;
    case EffectParamType::Float4: return 4;
    case EffectParamType::Float4x4: return 16;
    default: return 1;
    }
}

struct NamedValue
{
    const char* name;
    DWORD value;
};

// Ignores case and leaves *out untouched on a miss, which lets ParseValue try a number after a
// failed name.
bool Lookup(const NamedValue* table, size_t count, const std::string& text, DWORD* out)
{
    for (size_t i = 0; i < count; ++i)
        if (_stricmp(table[i].name, text.c_str()) == 0)
        {
            *out = table[i].value;
            return true;
        }
    return false;
}

// Base 0 lets the prefix choose the radix: "15" gives 15, "0x0F" also 15, and "010" gives 8.
bool ParseNumber(const std::string& text, DWORD* out)
{
    // An empty string would leave end on the terminator and pass the check below as a valid 0.
    if (text.empty())
        return false;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    // The whole text has to be consumed, so "12abc" fails with end on 'a', and "abc" fails because
    // end never moves.
    if (!end || *end != '\0')
        return false;
    *out = static_cast<DWORD>(v);
    return true;
}

// Selects which table, or plain number parsing, interprets the text of a state.
enum class ValueKind
{
    Bool,
    Number,
    Blend,
    BlendOp,
    Cmp,
    Cull,
    Fill,
    Filter,
    Address,
};

// Only Bool accepts both a name and a number; the other named kinds accept names from their table
// alone, so "SrcBlend = 5" is refused while "ZEnable = 1" passes.
bool ParseValue(ValueKind kind, const std::string& value, DWORD* out)
{
    static const NamedValue bools[] = {{"true", 1}, {"false", 0}};
    static const NamedValue blends[] = {
        {"Zero", D3DBLEND_ZERO},           {"One", D3DBLEND_ONE},
        {"SrcColor", D3DBLEND_SRCCOLOR},   {"InvSrcColor", D3DBLEND_INVSRCCOLOR},
        {"SrcAlpha", D3DBLEND_SRCALPHA},   {"InvSrcAlpha", D3DBLEND_INVSRCALPHA},
        {"DestAlpha", D3DBLEND_DESTALPHA}, {"InvDestAlpha", D3DBLEND_INVDESTALPHA},
        {"DestColor", D3DBLEND_DESTCOLOR}, {"InvDestColor", D3DBLEND_INVDESTCOLOR},
        {"SrcAlphaSat", D3DBLEND_SRCALPHASAT}};
    static const NamedValue ops[] = {{"Add", D3DBLENDOP_ADD},
                                     {"Subtract", D3DBLENDOP_SUBTRACT},
                                     {"RevSubtract", D3DBLENDOP_REVSUBTRACT},
                                     {"Min", D3DBLENDOP_MIN},
                                     {"Max", D3DBLENDOP_MAX}};
    static const NamedValue cmps[] = {{"Never", D3DCMP_NEVER},         {"Less", D3DCMP_LESS},
                                      {"Equal", D3DCMP_EQUAL},         {"LessEqual", D3DCMP_LESSEQUAL},
                                      {"Greater", D3DCMP_GREATER},     {"NotEqual", D3DCMP_NOTEQUAL},
                                      {"GreaterEqual", D3DCMP_GREATEREQUAL}, {"Always", D3DCMP_ALWAYS}};
    static const NamedValue culls[] = {{"None", D3DCULL_NONE}, {"CW", D3DCULL_CW}, {"CCW", D3DCULL_CCW}};
    // The plain numbers equal the D3DFILLMODE values for the same names.
    static const NamedValue fills[] = {{"Point", 1}, {"Wireframe", 2}, {"Solid", 3}};
    static const NamedValue filters[] = {{"None", D3DTEXF_NONE},
                                         {"Point", D3DTEXF_POINT},
                                         {"Linear", D3DTEXF_LINEAR},
                                         {"Anisotropic", D3DTEXF_ANISOTROPIC}};
    static const NamedValue addresses[] = {{"Wrap", D3DTADDRESS_WRAP},
                                           {"Mirror", D3DTADDRESS_MIRROR},
                                           {"Clamp", D3DTADDRESS_CLAMP},
                                           {"Border", D3DTADDRESS_BORDER},
                                           {"MirrorOnce", D3DTADDRESS_MIRRORONCE}};
// Uses value and out from the enclosing function, and needs a real array as its argument, since
// sizeof on a pointer would give a wrong count.
#define TE_LOOKUP(table) Lookup(table, sizeof(table) / sizeof(table[0]), value, out)
    switch (kind)
    {
    case ValueKind::Bool: return TE_LOOKUP(bools) || ParseNumber(value, out);
    case ValueKind::Number: return ParseNumber(value, out);
    case ValueKind::Blend: return TE_LOOKUP(blends);
    case ValueKind::BlendOp: return TE_LOOKUP(ops);
    case ValueKind::Cmp: return TE_LOOKUP(cmps);
    case ValueKind::Cull: return TE_LOOKUP(culls);
    case ValueKind::Fill: return TE_LOOKUP(fills);
    case ValueKind::Filter: return TE_LOOKUP(filters);
    case ValueKind::Address: return TE_LOOKUP(addresses);
    }
#undef TE_LOOKUP
    return false;
}

struct StateKey
{
    const char* key;
    DWORD code;
    ValueKind kind;
};

// Adding a state of an existing kind takes one row. Keys are compared without case and the first
// match wins, so two rows must not differ by case alone.
const StateKey kRenderStates[] = {
    {"ZEnable", D3DRS_ZENABLE, ValueKind::Bool},
    {"ZWriteEnable", D3DRS_ZWRITEENABLE, ValueKind::Bool},
    {"ZFunc", D3DRS_ZFUNC, ValueKind::Cmp},
    {"AlphaBlendEnable", D3DRS_ALPHABLENDENABLE, ValueKind::Bool},
    {"SrcBlend", D3DRS_SRCBLEND, ValueKind::Blend},
    {"DestBlend", D3DRS_DESTBLEND, ValueKind::Blend},
    {"BlendOp", D3DRS_BLENDOP, ValueKind::BlendOp},
    {"SeparateAlphaBlendEnable", D3DRS_SEPARATEALPHABLENDENABLE, ValueKind::Bool},
    {"SrcBlendAlpha", D3DRS_SRCBLENDALPHA, ValueKind::Blend},
    {"DestBlendAlpha", D3DRS_DESTBLENDALPHA, ValueKind::Blend},
    {"BlendOpAlpha", D3DRS_BLENDOPALPHA, ValueKind::BlendOp},
    {"CullMode", D3DRS_CULLMODE, ValueKind::Cull},
    {"FillMode", D3DRS_FILLMODE, ValueKind::Fill},
    {"AlphaTestEnable", D3DRS_ALPHATESTENABLE, ValueKind::Bool},
    {"AlphaRef", D3DRS_ALPHAREF, ValueKind::Number},
    {"AlphaFunc", D3DRS_ALPHAFUNC, ValueKind::Cmp},
    {"StencilEnable", D3DRS_STENCILENABLE, ValueKind::Bool},
    {"ColorWriteEnable", D3DRS_COLORWRITEENABLE, ValueKind::Number},
    {"ScissorTestEnable", D3DRS_SCISSORTESTENABLE, ValueKind::Bool},
    {"Lighting", D3DRS_LIGHTING, ValueKind::Bool},
    {"PointSpriteEnable", D3DRS_POINTSPRITEENABLE, ValueKind::Bool},
};

// Same layout as the render states, but the codes are D3DSAMPLERSTATETYPE values and would mean
// something else if passed to SetRenderState.
const StateKey kSamplerStates[] = {
    {"MinFilter", D3DSAMP_MINFILTER, ValueKind::Filter},   {"MagFilter", D3DSAMP_MAGFILTER, ValueKind::Filter},
    {"MipFilter", D3DSAMP_MIPFILTER, ValueKind::Filter},   {"AddressU", D3DSAMP_ADDRESSU, ValueKind::Address},
    {"AddressV", D3DSAMP_ADDRESSV, ValueKind::Address},    {"AddressW", D3DSAMP_ADDRESSW, ValueKind::Address},
    {"BorderColor", D3DSAMP_BORDERCOLOR, ValueKind::Number}, {"MaxAnisotropy", D3DSAMP_MAXANISOTROPY, ValueKind::Number},
};

// N is deduced from the array, so the loop follows the table size by itself. The code is written
// before the value is parsed, so callers may rely on both outputs only when the result is true.
template <size_t N>
bool ParseState(const StateKey (&table)[N], const std::string& key, const std::string& value, DWORD* code, DWORD* out)
{
    for (const StateKey& entry : table)
        if (_stricmp(entry.key, key.c_str()) == 0)
        {
            *code = entry.code;
            return ParseValue(entry.kind, value, out);
        }
    return false;
}

} // namespace

// False covers an unknown key and an unreadable value alike. Keys that the parser has extended
// with an index, such as "Sampler[3]", match no row and have to be handled by the caller.
bool teParseRenderState(const std::string& key, const std::string& value, DWORD* code, DWORD* out)
{
    return ParseState(kRenderStates, key, value, code, out);
}

bool teParseSamplerState(const std::string& key, const std::string& value, DWORD* code, DWORD* out)
{
    return ParseState(kSamplerStates, key, value, code, out);
}

// Gives back the references that SetTexture took; parameters that never received a texture hold
// null and are skipped.
teEffectParams::~teEffectParams()
{
    for (teEffectParam& p : m_params)
        if (p.texture)
            p.texture->Release();
}

// Appends to the members and starts numbering at the current m_registers, so it expects a fresh
// object. On failure it returns with the entries made so far still in place and a message in
// *error, which must not be null.
bool teEffectParams::Build(const EffectDescription& description, std::string* error)
{
    m_params.reserve(description.parameters.size());
    for (const EffectParameter& source : description.parameters)
    {
        teEffectParam p;
        p.name = source.name;
        p.type = source.type;
        p.registers = RegistersOf(source.type);
        if (p.registers)
        {
            // Registers are handed out in declaration order without gaps. A float4x4, a float3, a
            // texture and a float get registers 0 to 3, 4, none and 5, leaving m_registers at 6.
            p.firstRegister = m_registers;
            m_registers += p.registers;
            p.value.assign(static_cast<size_t>(p.registers) * 4, 0.f);
            // Copies no more than the type holds; the rest stays zero. A float3 default of 1, 2, 3
            // is stored as 1, 2, 3, 0.
            const size_t n = std::min(source.defaultValue.size(), static_cast<size_t>(FloatsOf(source.type)));
            std::copy(source.defaultValue.begin(), source.defaultValue.begin() + static_cast<long>(n), p.value.begin());
        }
        m_params.push_back(std::move(p));
    }
    // UploadConstants sends one block to both stages, and StageSource declares 224 vectors for
    // pixel shaders against 256 for vertex shaders, so the total has to fit the smaller array.
    if (m_registers > kEffectMaxRegisters)
    {
        *error = "the parameters need more than 224 constant registers";
        return false;
    }
    for (const EffectSampler& source : description.samplers)
    {
        teEffectSampler s;
        s.name = source.name;
        s.textureParam = Find(source.texture.c_str());
        // The position in declaration order becomes the device stage, and StageSource builds the
        // uniform name from the same number.
        s.stage = static_cast<int>(m_samplers.size());
        if (s.textureParam < 0 || m_params[static_cast<size_t>(s.textureParam)].registers != 0)
        {
            *error = "sampler " + source.name + " reads no texture parameter";
            return false;
        }
        if (s.stage >= TE_D3D_MAX_SAMPLERS)
        {
            *error = "more than 16 samplers";
            return false;
        }
        for (const EffectAssignment& a : source.states)
        {
            // The texture was already resolved through source.texture, and the sampler state table
            // has no such key, so without this skip the line would be reported as unknown.
            if (_stricmp(a.key.c_str(), "Texture") == 0)
                continue;
            DWORD code = 0, value = 0;
            if (!teParseSamplerState(a.key, a.value, &code, &value))
            {
                *error = "line " + std::to_string(a.line) + ": unknown sampler state " + a.key + " = " + a.value;
                return false;
            }
            s.states.emplace_back(static_cast<D3DSAMPLERSTATETYPE>(code), value);
        }
        m_samplers.push_back(std::move(s));
    }
    return true;
}

// A handle is either the name pointer of a stored parameter or any string spelling its name. The
// first pass compares addresses only, which is cheap; the second compares text. Pointers taken
// from m_params hold only while its elements stay where they are. Returns -1 for null or no match.
int teEffectParams::Find(D3DXHANDLE handle) const
{
    if (!handle)
        return -1;
    for (size_t i = 0; i < m_params.size(); ++i)
        if (m_params[i].name.c_str() == handle)
            return static_cast<int>(i);
    for (size_t i = 0; i < m_params.size(); ++i)
        if (m_params[i].name == handle)
            return static_cast<int>(i);
    return -1;
}

// The matrix flag must agree with the declared type, so a float4x4 cannot be set through a vector
// call or the reverse.
HRESULT teEffectParams::SetFloats(D3DXHANDLE handle, const float* values, int count, bool matrix)
{
    const int index = Find(handle);
    if (index < 0 || !values)
        return D3DERR_INVALIDCALL;
    teEffectParam& p = m_params[static_cast<size_t>(index)];
    if (!p.registers || matrix != (p.type == EffectParamType::Float4x4))
        return D3DERR_INVALIDCALL;
    // Extra input is dropped and a short input leaves the remaining floats as they were. The cap
    // is the register space, so a float3 takes up to 4 values.
    const int n = std::min(count, p.registers * 4);
    std::copy(values, values + n, p.value.begin());
    return D3D_OK;
}

HRESULT teEffectParams::SetTexture(D3DXHANDLE handle, IDirect3DBaseTexture9* texture)
{
    const int index = Find(handle);
    if (index < 0)
        return D3DERR_INVALIDCALL;
    teEffectParam& p = m_params[static_cast<size_t>(index)];
    if (p.registers)
        return D3DERR_INVALIDCALL;
    // The new reference is taken before the old one is dropped; when both are the same object, the
    // opposite order could destroy it in between. Null clears the parameter.
    if (texture)
        texture->AddRef();
    if (p.texture)
        p.texture->Release();
    p.texture = texture;
    return D3D_OK;
}

HRESULT teEffectParams::SetValue(D3DXHANDLE handle, const void* data, UINT bytes)
{
    const int index = Find(handle);
    if (index < 0 || !data)
        return D3DERR_INVALIDCALL;
    teEffectParam& p = m_params[static_cast<size_t>(index)];
    // For a texture, data points to a texture pointer rather than to the texture itself, so at
    // least a pointer's worth of bytes is required.
    if (!p.registers)
        return bytes >= sizeof(void*) ? SetTexture(handle, *static_cast<IDirect3DBaseTexture9* const*>(data))
                                      : D3DERR_INVALIDCALL;
    // Copies raw bytes with no conversion, so the caller supplies floats whatever the declared
    // type is.
    std::memcpy(p.value.data(), data, std::min<size_t>(bytes, p.value.size() * sizeof(float)));
    return D3D_OK;
}

// Copies at most the stored size, full registers included: a float3 can return 16 bytes. Textures
// are refused because they have no value storage.
HRESULT teEffectParams::GetValue(D3DXHANDLE handle, void* data, UINT bytes) const
{
    const int index = Find(handle);
    if (index < 0 || !data)
        return D3DERR_INVALIDCALL;
    const teEffectParam& p = m_params[static_cast<size_t>(index)];
    if (!p.registers)
        return D3DERR_INVALIDCALL;
    std::memcpy(data, p.value.data(), std::min<size_t>(bytes, p.value.size() * sizeof(float)));
    return D3D_OK;
}

// Assembles one complete shader. The #version line has to come first in GLSL, and the uniforms and
// macros precede the shared code and the body so that both can use parameter names directly.
std::string teEffectParams::StageSource(const std::string& shared, const EffectStage& stage) const
{
    const char* file = stage.vertex ? "te_VSConst" : "te_PSConst";
    std::string text = "#version 330 core\n";
    text += std::string("uniform vec4 ") + file + (stage.vertex ? "[256];\n" : "[224];\n");
    for (const teEffectParam& p : m_params)
    {
        if (!p.registers)
            continue;
        // Each parameter becomes a macro over its register. The preprocessor replaces the name
        // wherever it stands as a token, so a local variable or struct field in the shader must
        // not reuse a parameter's name.
        const std::string r = std::string(file) + "[" + std::to_string(p.firstRegister) + "]";
        std::string expr;
        switch (p.type)
        {
        // Values are stored as floats whatever their type, so bool and int are recovered from x by
        // comparison and conversion.
        case EffectParamType::Bool: expr = "(" + r + ".x != 0.0)"; break;
        case EffectParamType::Int: expr = "int(" + r + ".x)"; break;
        case EffectParamType::Float: expr = "(" + r + ".x)"; break;
        case EffectParamType::Float2: expr = "(" + r + ".xy)"; break;
        case EffectParamType::Float3: expr = "(" + r + ".xyz)"; break;
        case EffectParamType::Float4: expr = "(" + r + ")"; break;
        case EffectParamType::Float4x4:
        {
            // GLSL takes the four vectors as columns, so the first register becomes column 0. At
            // firstRegister 4 in a vertex shader the text is mat4(te_VSConst[4], te_VSConst[5],
            // te_VSConst[6], te_VSConst[7]).
            expr = "mat4(";
            for (int k = 0; k < 4; ++k)
                expr += std::string(k ? ", " : "") + file + "[" + std::to_string(p.firstRegister + k) + "]";
            expr += ")";
            break;
        }
        default: break;
        }
        text += "#define " + p.name + " " + expr + "\n";
    }
    for (const teEffectSampler& s : m_samplers)
    {
        const EffectParamType type = m_params[static_cast<size_t>(s.textureParam)].type;
        const char* kind = type == EffectParamType::Texture3D     ? "sampler3D"
                           : type == EffectParamType::TextureCube ? "samplerCube"
                                                                  : "sampler2D";
        const std::string unit = "te_Sampler" + std::to_string(s.stage);
        text += std::string("uniform ") + kind + " " + unit + ";\n#define " + s.name + " " + unit + "\n";
    }
    text += shared;
    // Restarts line numbering so that compiler messages about the body refer to lines of the
    // effect text instead of this generated string.
    text += "\n#line " + std::to_string(stage.line) + "\n";
    text += stage.body;
    text += "\n";
    return text;
}

// Rebuilds the whole block on each call and sends it to both stages from register 0, overwriting
// whatever the device held in that range.
void teEffectParams::UploadConstants(IDirect3DDevice9* device) const
{
    if (!m_registers)
        return;
    std::vector<float> block(static_cast<size_t>(m_registers) * 4, 0.f);
    // Offsets count floats, four to a register: a parameter at register 5 starts at element 20.
    for (const teEffectParam& p : m_params)
        if (p.registers)
            std::copy(p.value.begin(), p.value.end(), block.begin() + p.firstRegister * 4);
    device->SetVertexShaderConstantF(0, block.data(), static_cast<UINT>(m_registers));
    device->SetPixelShaderConstantF(0, block.data(), static_cast<UINT>(m_registers));
}

// A parameter without a texture binds null and so clears its stage. Sampler states the effect
// doesn't list are left as the device has them.
void teEffectParams::BindSamplers(IDirect3DDevice9* device) const
{
    for (const teEffectSampler& s : m_samplers)
    {
        const DWORD stage = static_cast<DWORD>(s.stage);
        device->SetTexture(stage, m_params[static_cast<size_t>(s.textureParam)].texture);
        for (const auto& state : s.states)
            device->SetSamplerState(stage, state.first, state.second);
    }
}
