// sprite.fx: one frame of a horizontal sprite sheet on a quad. The sheet holds its frames side by
// side; frame n (1-based) shows the strip from fOffsetU to fOffsetU + fDeltaU. "worldSprite"
// draws a world quad (teQuad) with mWorldViewProj, "screenSprite" a screen quad (teSSQuad,
// pre-transformed pixels). Both blend by the sheet's alpha.
int iCurrentFrame;
float fOffsetU;
float fDeltaU = 1;
float4x4 mWorldViewProj;
texture spriteSheet;
sampler sheetSampler = sampler_state { Texture = <spriteSheet>; MinFilter = Linear; MagFilter = Linear; AddressU = Clamp; AddressV = Clamp; };

vertexshader vsWorld {
    in vec3 te_Position;
    in vec2 te_TexCoord0;
    out vec2 vUv;
    void main()
    {
        gl_Position = mWorldViewProj * vec4(te_Position, 1.0);
        vUv = vec2(fOffsetU + te_TexCoord0.x * fDeltaU, te_TexCoord0.y);
    }
}

vertexshader vsScreen {
    uniform vec4 te_Viewport;
    in vec4 te_Position;
    in vec2 te_TexCoord0;
    out vec2 vUv;
    void main()
    {
        // Pixels with Direct3D 9's pixel centres, relative to the viewport.
        gl_Position = vec4((te_Position.x + 0.5 - te_Viewport.x) / te_Viewport.z * 2.0 - 1.0,
                           1.0 - (te_Position.y + 0.5 - te_Viewport.y) / te_Viewport.w * 2.0, 0.0, 1.0);
        vUv = vec2(fOffsetU + te_TexCoord0.x * fDeltaU, te_TexCoord0.y);
    }
}

pixelshader psSprite {
    in vec2 vUv;
    out vec4 te_FragColor;
    void main()
    {
        te_FragColor = texture(sheetSampler, vUv);
    }
}

technique worldSprite {
    pass P0 { VertexShader = vsWorld; PixelShader = psSprite; ZEnable = true; ZWriteEnable = false; CullMode = None; AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; AlphaTestEnable = false; }
}

technique screenSprite {
    pass P0 { VertexShader = vsScreen; PixelShader = psSprite; ZEnable = false; ZWriteEnable = false; CullMode = None; AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; AlphaTestEnable = false; }
}
