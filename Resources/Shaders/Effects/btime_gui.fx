// The HUD's bullet-time bar: the texture revealed from the bottom up to "btime" (0 empty .. 1 full: the energy left);
// the emptied part stays faintly visible so the bar's extent shows.
float time;
float btime = 1.0;
texture oTexture;
sampler barSampler = sampler_state { Texture = <oTexture>; MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp; };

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

pixelshader psFill {
    in vec2 vUv;
    out vec4 te_FragColor;
    void main()
    {
        vec4 texel = texture(barSampler, vUv);
        float filled = step(1.0 - clamp(btime, 0.0, 1.0), vUv.y);
        te_FragColor = vec4(texel.rgb * mix(0.25, 1.0, filled), texel.a * mix(0.35, 1.0, filled));
    }
}

technique BulletTimeBar {
    pass P0 { VertexShader = vsScreen; PixelShader = psFill; ZEnable = false; ZWriteEnable = false; CullMode = None; AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; AlphaTestEnable = false; }
}
