// The race's health bar over the whole screen: the bar of oTexture (from u 0.3 to 0.7 of the
// picture) filled from the left up to "health" (0 empty .. 1 full), coloured by the lookup ramp at
// the life that is left (red, yellow, green) and shimmering with the moving noise volume; the
// emptied part stays faintly visible so the bar's extent shows.
float time;
float health = 1.0;
texture oTexture;
texture healthLookup;
texture3D noiseTexture;
sampler barSampler = sampler_state { Texture = <oTexture>; MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp; };
sampler lookupSampler = sampler_state { Texture = <healthLookup>; MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp; };
sampler noiseSampler = sampler_state { Texture = <noiseTexture>; MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Wrap; AddressV = Wrap; AddressW = Wrap; };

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

pixelshader psBar {
    in vec2 vUv;
    out vec4 te_FragColor;
    void main()
    {
        vec4 texel = texture(barSampler, vUv);
        float life = clamp(health, 0.0, 1.0);
        float along = clamp((vUv.x - 0.3) / 0.4, 0.0, 1.0);
        float filled = step(along, life);
        vec3 colour = texture(lookupSampler, vec2(life, 0.5)).rgb;
        float shimmer = texture(noiseSampler, vec3(vUv * vec2(8.0, 2.0), time * 0.25)).r;
        vec3 lit = texel.rgb * colour * (0.8 + 0.4 * shimmer);
        te_FragColor = vec4(mix(texel.rgb * 0.3, lit, filled), texel.a * mix(0.35, 1.0, filled));
    }
}

technique HealthBar {
    pass P0 { VertexShader = vsScreen; PixelShader = psBar; ZEnable = false; ZWriteEnable = false; CullMode = None; AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; AlphaTestEnable = false; }
}
