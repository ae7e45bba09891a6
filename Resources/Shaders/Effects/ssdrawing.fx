// Screen-space drawing of a textured screen quad (teSSQuad: pre-transformed vertices in pixels)
// with its texture's alpha: the HUD's bottom panel.
float time;
texture oTexture;
sampler panelSampler = sampler_state { Texture = <oTexture>; MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp; };

vertexshader vsScreen {
    uniform vec4 te_Viewport;
    in vec4 te_Position;
    in vec4 te_Color0;
    in vec2 te_TexCoord0;
    out vec2 vUv;
    out vec4 vColor;
    void main()
    {
        // Pixels with Direct3D 9's pixel centres, relative to the viewport.
        vec2 ndc = vec2((te_Position.x + 0.5 - te_Viewport.x) / te_Viewport.z * 2.0 - 1.0,
                        1.0 - (te_Position.y + 0.5 - te_Viewport.y) / te_Viewport.w * 2.0);
        gl_Position = vec4(ndc, 0.0, 1.0);
        vUv = te_TexCoord0;
        vColor = te_Color0;
    }
}

pixelshader psTextured {
    in vec2 vUv;
    in vec4 vColor;
    out vec4 te_FragColor;
    void main()
    {
        te_FragColor = texture(panelSampler, vUv) * vColor;
    }
}

technique ScreenDrawing {
    pass P0 { VertexShader = vsScreen; PixelShader = psTextured; ZEnable = false; ZWriteEnable = false; CullMode = None; AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; AlphaTestEnable = false; }
}
