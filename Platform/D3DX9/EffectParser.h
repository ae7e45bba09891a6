// The project's effect file format (.fx), parsed into a description that the effect object
// compiles. An effect keeps the model the engine drives: named parameters, samplers that read
// texture parameters, and techniques of passes whose state assignments set device states; the
// stage bodies are GLSL 3.30.
//
//   // comments: line and block
//   float4x4 mWorldViewProj;                 // parameters: type name [= default];
//   float4 fColor = {1, 0.5, 0, 1};          // bool int float float2 float3 float4 float4x4
//   texture diffuseMapTexture;               // texture (2-D), texture3D, textureCUBE
//   sampler diffuseSampler = sampler_state { Texture = <diffuseMapTexture>; MinFilter = Linear; AddressU = Wrap; };
//   glsl { ...helpers shared by every stage... }
//   vertexshader vsMain { ...GLSL with its in/out declarations and void main()... }
//   pixelshader psMain { ... }
//   technique forwardRenderer { pass P0 { VertexShader = vsMain; PixelShader = psMain; ZEnable = true; } }
//
// Parameters and samplers become uniforms of the same names (a sampler is a GLSL sampler of its
// texture's kind), so stage bodies use them without declaring them.
#pragma once

#include <string>
#include <vector>

enum class EffectParamType
{
    Bool,
    Int,
    Float,
    Float2,
    Float3,
    Float4,
    Float4x4,
    Texture2D,
    Texture3D,
    TextureCube,
};

struct EffectParameter
{
    std::string name;
    EffectParamType type = EffectParamType::Float;
    std::vector<float> defaultValue; ///< as many floats as the type holds (16 for a matrix); empty: zero
};

struct EffectAssignment
{
    std::string key;   ///< as written ("MinFilter", "ZEnable", ...)
    std::string value; ///< as written, without the brackets of <texture>
    int line = 0;
};

struct EffectSampler
{
    std::string name;
    std::string texture; ///< the texture parameter it reads
    std::vector<EffectAssignment> states;
};

struct EffectStage
{
    std::string name;
    bool vertex = true;
    std::string body;
    int line = 0; ///< line of the opening brace, for compiler messages
};

struct EffectPass
{
    std::string name;
    std::vector<EffectAssignment> states; ///< VertexShader and PixelShader among them
};

struct EffectTechnique
{
    std::string name;
    std::vector<EffectPass> passes;
};

struct EffectDescription
{
    std::vector<EffectParameter> parameters;
    std::vector<EffectSampler> samplers;
    std::string shared; ///< the glsl blocks, in order
    std::vector<EffectStage> stages;
    std::vector<EffectTechnique> techniques;

    const EffectStage* FindStage(const std::string& name) const;
    const EffectParameter* FindParameter(const std::string& name) const;
};

/// Parses an effect's text. False with "line N: reason" in error on the first syntax error.
bool ParseEffect(const std::string& text, EffectDescription* out, std::string* error);
