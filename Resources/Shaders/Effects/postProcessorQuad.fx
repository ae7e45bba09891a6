// The final pass: the composited frame through the colour matrix as a row vector (r, g, b, 1)
// times the matrix (GLSL's M * v on a D3DX matrix), so a saturation row of channel weights
// yields grey; film grain scaled by noiseLevel and an optional wobble.
float fTime;
bool distort;
float noiseLevel;
float4x4 colorTransform;
texture renderTarget;
sampler sceneSampler = sampler_state { Texture = <renderTarget>; MinFilter = Point; MagFilter = Point; AddressU = Clamp; AddressV = Clamp; };

vertexshader vsQuad {
    in vec3 te_Position;
    in vec2 te_TexCoord0;
    out vec2 vUv;
    void main() { gl_Position = vec4(te_Position.xy, 0.0, 1.0); vUv = te_TexCoord0; }
}
pixelshader psFinal {
    in vec2 vUv;
    out vec4 te_FragColor;
    void main()
    {
        vec2 uv = vUv;
        if (distort)
            uv += 0.004 * vec2(sin(uv.y * 37.0 + fTime * 50.0), cos(uv.x * 29.0 + fTime * 43.0));
        vec4 color = texture(sceneSampler, uv);
        vec3 graded = (colorTransform * vec4(color.rgb, 1.0)).rgb;
        float grain = fract(sin(dot(uv * 1000.0 + fTime, vec2(12.9898, 78.233))) * 43758.5453) - 0.5;
        te_FragColor = vec4(clamp(graded + grain * noiseLevel, 0.0, 1.0), 1.0);
    }
}
technique PostProcess {
    pass P0 { VertexShader = vsQuad; PixelShader = psFinal; ZEnable = false; ZWriteEnable = false; CullMode = None; AlphaBlendEnable = false; AlphaTestEnable = false; }
}
