// The race's hit glow over the whole screen: the red rim of oTexture, as strong as the lookup
// ramp's alpha at "health" (the share of life lost: 0 shows nothing, 1 the full rim), beating
// faintly with time.
float time;
float health = 0.0;
texture oTexture;
texture healthLookup;
sampler glowSampler = sampler_state { Texture = <oTexture>; MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp; };
sampler lookupSampler = sampler_state { Texture = <healthLookup>; MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp; };

vertexshader vsScreen {
    uniform vec4 te_Viewport;
    in vec4 te_Position;
    in vec2 te_TexCoord0;
    out vec2 vUv;
    void main()
    {
        vec2 ndc = vec2((te_Position.x + 0.5 - te_Viewport.x) / te_Viewport.z * 2.0 - 1.0,
                        1.0 - (te_Position.y + 0.5 - te_Viewport.y) / te_Viewport.w * 2.0);
        gl_Position = vec4(ndc, 0.0, 1.0);
        vUv = te_TexCoord0;
    }
}

pixelshader psHit {
    in vec2 vUv;
    out vec4 te_FragColor;
    void main()
    {
        vec4 texel = texture(glowSampler, vUv);
        float strength = texture(lookupSampler, vec2(clamp(health, 0.0, 1.0), 0.5)).a;
        float beat = 0.85 + 0.15 * sin(time * 6.0);
        te_FragColor = vec4(texel.rgb, texel.a * strength * beat);
    }
}

technique Hit {
    pass P0 { VertexShader = vsScreen; PixelShader = psHit; ZEnable = false; ZWriteEnable = false; CullMode = None; AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; AlphaTestEnable = false; }
}
