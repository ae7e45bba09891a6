// blank.fx: a screen quad of black whose opacity is "blanking" (0 transparent .. 1 black): the
// fades to and from black of the menus and the intro.
float blanking = 0;
float time;
texture oTexture;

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

pixelshader psBlank {
    in vec2 vUv;
    out vec4 te_FragColor;

    void main()
    {
        te_FragColor = vec4(0.0, 0.0, 0.0, clamp(blanking, 0.0, 1.0));
    }
}

technique Blank { pass P0 { VertexShader = vsScreen; PixelShader = psBlank; ZEnable = false; ZWriteEnable = false; CullMode = None; AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; } }
