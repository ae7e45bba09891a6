// libFuzzer target for the effect file parser: the input is an effect's text. A find is any crash
// or sanitizer report, a failure without its "line N: " reason, or a description that breaks the
// parser's own rules (duplicate names, samplers that read no texture parameter, defaults of the
// wrong length).
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "Platform/D3DX9/EffectParser.h"

namespace
{
size_t Floats(EffectParamType type)
{
    switch (type)
    {
    case EffectParamType::Float2: return 2;
    case EffectParamType::Float3: return 3;
    case EffectParamType::Float4: return 4;
    case EffectParamType::Float4x4: return 16;
    case EffectParamType::Texture2D:
    case EffectParamType::Texture3D:
    case EffectParamType::TextureCube: return 0;
    default: return 1;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    EffectDescription fx;
    std::string error;
    if (!ParseEffect(text, &fx, &error))
    {
        if (error.compare(0, 5, "line ") != 0)
            std::abort();
        return 0;
    }
    std::set<std::string> names;
    for (const EffectParameter& p : fx.parameters)
        if (!names.insert(p.name).second || (!p.defaultValue.empty() && p.defaultValue.size() != Floats(p.type)))
            std::abort();
    for (const EffectSampler& s : fx.samplers)
    {
        const EffectParameter* texture = fx.FindParameter(s.texture);
        if (!texture || Floats(texture->type) != 0)
            std::abort();
    }
    std::set<std::string> stages;
    for (const EffectStage& s : fx.stages)
        if (!stages.insert(s.name).second)
            std::abort();
    return 0;
}
