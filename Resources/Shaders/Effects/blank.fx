// A screen quad (pre-transformed pixels) drawn with its texture faded by "blanking": 1 shows the
// texture as it is, 0 leaves nothing. The covers and cards of the intro, the credits and the
// menus fade through it. "screenSize" is the target's size in pixels, set by whoever draws.
float blanking = 1;
float4 screenSize = {1280, 720, 0, 0};
texture oTexture;
sampler oSampler = sampler_state { Texture = <oTexture>; MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Clamp; AddressV = Clamp; };

vertexshader vsScreen {
    in vec4 te_Position;
    in vec2 te_TexCoord0;
    out vec2 vUv;
    void main()
    {
        vec2 screen = max(screenSize.xy, vec2(1.0));
        gl_Position = vec4((te_Position.x + 0.5) / screen.x * 2.0 - 1.0, 1.0 - (te_Position.y + 0.5) / screen.y * 2.0, 0.0, 1.0);
        vUv = te_TexCoord0;
    }
}

pixelshader psBlank {
    in vec2 vUv;
    out vec4 te_FragColor;
    void main()
    {
        vec4 texel = texture(oSampler, vUv);
        te_FragColor = vec4(texel.rgb, texel.a * clamp(blanking, 0.0, 1.0));
    }
}

technique Blank { pass P0 { VertexShader = vsScreen; PixelShader = psBlank; ZEnable = false; ZWriteEnable = false; CullMode = None; AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; } }
