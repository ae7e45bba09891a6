#include <gtest/gtest.h>

#include "Platform/D3DX9/EffectParser.h"

namespace
{

const char kEffect[] = R"(// A textured effect with two techniques.
float4x4 mWorldViewProj;
float4 fColor = {1, 0.5, 0, 1};
float fTime = 0.25f;
bool distort = false;
int count = 3;
texture diffuseMapTexture;
textureCUBE envTexture;
sampler diffuseSampler = sampler_state { Texture = <diffuseMapTexture>; MinFilter = Linear; AddressU = Wrap; };
/* shared helpers { with a brace in a comment */
glsl {
    vec4 tint(vec4 c) { return c * fColor; }
}
vertexshader vsMain {
    layout(location = 0) in vec3 inPosition;
    void main() { gl_Position = mWorldViewProj * vec4(inPosition, 1.0); } // } in a comment
}
pixelshader psMain {
    out vec4 outColor;
    void main() { outColor = tint(texture(diffuseSampler, vec2(0.5))); }
}
technique forwardRenderer
{
    pass P0 { VertexShader = vsMain; PixelShader = psMain; ZEnable = true; CullMode = CCW; }
    pass { VertexShader = vsMain; PixelShader = psMain; AlphaBlendEnable = true; SrcBlend = SrcAlpha; }
}
technique deferredRendererGPass { pass P0 { VertexShader = vsMain; PixelShader = psMain; } }
)";

TEST(EffectParser, ReadsParametersSamplersStagesAndTechniques)
{
    EffectDescription fx;
    std::string error;
    ASSERT_TRUE(ParseEffect(kEffect, &fx, &error)) << error;
    ASSERT_EQ(fx.parameters.size(), 7u);
    EXPECT_EQ(fx.parameters[0].type, EffectParamType::Float4x4);
    EXPECT_TRUE(fx.parameters[0].defaultValue.empty());
    EXPECT_EQ(fx.parameters[1].defaultValue, (std::vector<float>{1, 0.5f, 0, 1}));
    EXPECT_EQ(fx.parameters[2].defaultValue, (std::vector<float>{0.25f}));
    EXPECT_EQ(fx.parameters[3].defaultValue, (std::vector<float>{0.f}));
    EXPECT_EQ(fx.FindParameter("envTexture")->type, EffectParamType::TextureCube);
    ASSERT_EQ(fx.samplers.size(), 1u);
    EXPECT_EQ(fx.samplers[0].texture, "diffuseMapTexture");
    EXPECT_EQ(fx.samplers[0].states[1].key, "MinFilter");
    EXPECT_EQ(fx.samplers[0].states[1].value, "Linear");
    ASSERT_EQ(fx.stages.size(), 2u);
    EXPECT_TRUE(fx.stages[0].vertex);
    EXPECT_NE(fx.stages[0].body.find("gl_Position"), std::string::npos);
    EXPECT_NE(fx.stages[0].body.find("// } in a comment"), std::string::npos);
    EXPECT_FALSE(fx.stages[1].vertex);
    EXPECT_NE(fx.shared.find("vec4 tint"), std::string::npos);
    ASSERT_EQ(fx.techniques.size(), 2u);
    EXPECT_EQ(fx.techniques[0].name, "forwardRenderer");
    ASSERT_EQ(fx.techniques[0].passes.size(), 2u);
    EXPECT_EQ(fx.techniques[0].passes[1].name, "P1");
    EXPECT_EQ(fx.techniques[0].passes[0].states[3].key, "CullMode");
    EXPECT_EQ(fx.techniques[0].passes[0].states[3].value, "CCW");
    EXPECT_EQ(fx.techniques[1].name, "deferredRendererGPass");
}

TEST(EffectParser, SyntaxErrorsNameTheirLine)
{
    struct Case
    {
        const char* text;
        const char* start; ///< the error begins with this
    };
    const Case cases[] = {
        {"float x", "line 1: expected ';'"},
        {"\nfloat4 c = {1, 2};", "line 2: parameter 'c' needs 4 values"},
        {"half x;", "line 1: unknown declaration 'half'"},
        {"float x;\nfloat x;", "line 2: parameter 'x' is declared twice"},
        {"vertexshader vs {\n void main() {\n", "line 1: block is never closed"},
        {"technique t { pass p { ZEnable = ; } }", "line 1: an assignment needs a value"},
        {"technique t { draw }", "line 1: expected a pass"},
        {"sampler s = sampler_state { Texture = <nothing>; };", "line 1: sampler 's' reads no texture parameter"},
        {"texture t = 1;", "line 1: a texture has no default"},
        {"pixelshader p {}\npixelshader p {}", "line 2: shader 'p' is defined twice"},
        {"{", "line 1: expected a declaration"},
        {"technique t {", "line 1: technique is never closed"},
        {"technique t { pass p { Sampler[1e30] = s; } }", "line 1: a state index runs from 0 to 255"},
        {"technique t { pass p { Sampler[-1] = s; } }", "line 1: a state index runs from 0 to 255"},
        {"technique t { pass p { Sampler[nan] = s; } }", "line 1: a state index runs from 0 to 255"},
    };
    for (const Case& c : cases)
    {
        EffectDescription fx;
        std::string error;
        EXPECT_FALSE(ParseEffect(c.text, &fx, &error)) << c.text;
        EXPECT_EQ(error.rfind(c.start, 0), 0u) << c.text << " -> " << error;
    }
}

TEST(EffectParser, EmptyAndBinaryTextNeverCrash)
{
    EffectDescription fx;
    std::string error;
    EXPECT_TRUE(ParseEffect("", &fx, &error));
    EXPECT_TRUE(fx.techniques.empty());
    std::string junk(2000, '\0');
    for (size_t i = 0; i < junk.size(); ++i)
        junk[i] = static_cast<char>((i * 37) & 0xFF);
    EXPECT_FALSE(ParseEffect(junk, &fx, &error));
}

// Names are checked against every earlier one through a set: a file of many declarations parses
// at once, and the duplicate at its end is still found (the timing is in Bench/Loaders.cpp).
TEST(EffectParser, ManyDeclarationsKeepTheirChecks)
{
    std::string text;
    const int count = 20000;
    for (int i = 0; i < count; ++i)
        text += "float p" + std::to_string(i) + ";\ntexture t" + std::to_string(i) + ";\n";
    for (int i = 0; i < count; i += 100)
        text += "sampler s" + std::to_string(i) + " = sampler_state { Texture = <t" + std::to_string(i) + ">; };\n";
    EffectDescription fx;
    std::string error;
    ASSERT_TRUE(ParseEffect(text, &fx, &error)) << error;
    EXPECT_EQ(fx.parameters.size(), 2u * count);
    EXPECT_EQ(fx.samplers.size(), static_cast<size_t>(count / 100));
    EXPECT_EQ(fx.samplers.back().texture, "t19900");
    for (const char* tail : {"float p17;", "sampler s = sampler_state { Texture = <p3>; };"})
    {
        EXPECT_FALSE(ParseEffect(text + tail, &fx, &error)) << tail;
        EXPECT_EQ(error.rfind("line " + std::to_string(2 * count + count / 100 + 1) + ": ", 0), 0u) << error;
    }
}

} // namespace
