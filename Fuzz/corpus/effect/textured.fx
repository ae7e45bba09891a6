// A textured effect with two techniques.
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
    pass P0 { VertexShader = vsMain; PixelShader = psMain; ZEnable = true; CullMode = CCW; Sampler[1] = diffuseSampler; }
    pass { VertexShader = vsMain; PixelShader = psMain; AlphaBlendEnable = true; SrcBlend = SrcAlpha; }
}
technique deferredRendererGPass { pass P0 { VertexShader = vsMain; PixelShader = psMain; } }
