// The main menu's lower waterfall band: glowing red, like lava.
// Drawn on a screen quad: "uvOffset" scrolls the falling water (the menus move it when they hand
// over to one another), "time" makes it flow, "oTexture" is the noise volume.
float uvOffset = 0.3;
float time;
texture3D oTexture;
sampler noiseSampler = sampler_state { Texture = <oTexture>; MinFilter = Linear; MagFilter = Linear; AddressU = Wrap; AddressV = Wrap; AddressW = Wrap; };

vertexshader vsScreen {
    in vec4 te_Position;
    in vec2 te_TexCoord0;
    out vec2 vUv;
    uniform vec4 te_Viewport;

    void main()
    {
        // Pre-transformed pixels (Direct3D 9 pixel centres) to clip space, y down.
        vUv = te_TexCoord0;
        gl_Position = vec4((te_Position.x + 0.5 - te_Viewport.x) / te_Viewport.z * 2.0 - 1.0,
                           1.0 - (te_Position.y + 0.5 - te_Viewport.y) / te_Viewport.w * 2.0, 0.0, 1.0);
    }
}

pixelshader psWaterfall {
    in vec2 vUv;
    out vec4 te_FragColor;

    void main()
    {
        vec2 uv = vec2(vUv.x, vUv.y + uvOffset);
        // Long vertical streaks: the noise stretched along y and pulled down with time.
        float streak = texture(noiseSampler, vec3(uv.x * 6.0, uv.y * 0.35 - time * 0.25, time * 0.03)).r;
        float fine = texture(noiseSampler, vec3(uv.x * 23.0, uv.y * 1.2 - time * 0.9, 0.5)).g;
        float water = smoothstep(0.35, 0.95, streak * 0.7 + fine * 0.45);
        vec3 colour = mix(vec3(0.30, 0.02, 0.0), vec3(1.0, 0.65, 0.15), water);
        // Thin at the top of the quad, full below.
        float fadeIn = smoothstep(0.0, 0.25, vUv.y);
        te_FragColor = vec4(colour, (0.06 + 0.30 * water) * fadeIn);
    }
}

technique Waterfall { pass P0 { VertexShader = vsScreen; PixelShader = psWaterfall; ZEnable = false; ZWriteEnable = false; CullMode = None; AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; } }
