// A growing bolt: a ribbon whose points carry the moment they are reached (u) and the moment the
// previous point was reached (v). A fragment shows once fTime has passed its moment; the middle
// lane (black vertex colour) is the hot core and the outer lanes fade out. Noise moving with
// appTime makes the glow flicker. Additive, no depth writes, both faces.
float4x4 mWorldViewProj;
float fTime;
float appTime;
float4 fColor = {0.7294118, 0, 1, 1};
texture3D noiseTexture;
sampler noiseSampler = sampler_state { Texture = <noiseTexture>; MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Wrap; AddressV = Wrap; AddressW = Wrap; };

vertexshader vsArrow {
    in vec3 te_Position;
    in vec3 te_Normal;
    in vec4 te_Color0;
    in vec2 te_TexCoord0;
    out vec3 vNoise;
    out float vEdge;
    out float vMoment;
    void main()
    {
        gl_Position = mWorldViewProj * vec4(te_Position, 1.0);
        vNoise = te_Position * 0.02 + te_Normal * 0.01;
        vEdge = te_Color0.r;
        vMoment = te_TexCoord0.x;
    }
}

pixelshader psArrow {
    in vec3 vNoise;
    in float vEdge;
    in float vMoment;
    out vec4 te_FragColor;
    void main()
    {
        if (vMoment > fTime)
            discard;
        float noise = texture(noiseSampler, vNoise + vec3(0.0, appTime * 0.5, appTime)).r;
        float core = 1.0 - vEdge;
        float glow = clamp(core * core * (0.6 + 0.8 * noise), 0.0, 1.0);
        vec3 colour = mix(fColor.rgb, vec3(1.0), core * core * 0.5) * glow;
        te_FragColor = vec4(colour, glow * fColor.a);
    }
}

technique cur { pass P0 { VertexShader = vsArrow; PixelShader = psArrow; ZEnable = true; ZWriteEnable = false; CullMode = None; AlphaBlendEnable = true; SrcBlend = One; DestBlend = One; } }
