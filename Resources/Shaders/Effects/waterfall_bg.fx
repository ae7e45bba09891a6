// The glowing backdrop of the intro corridor: a long quad behind the floor whose colour is deep
// blue volume noise drifting with "time", brightest along its middle.
float4x4 gWVP;
float time;
texture3D oTexture;
sampler noiseSampler = sampler_state { Texture = <oTexture>; MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Wrap; AddressV = Wrap; AddressW = Wrap; };

vertexshader vsBackdrop {
    in vec3 te_Position;
    in vec2 te_TexCoord0;
    out vec2 vUv;
    void main()
    {
        gl_Position = gWVP * vec4(te_Position, 1.0);
        vUv = te_TexCoord0;
    }
}

pixelshader psBackdrop {
    in vec2 vUv;
    out vec4 te_FragColor;
    void main()
    {
        float n = texture(noiseSampler, vec3(vUv.x * 400.0 + time * 0.05, vUv.y * 2.0, time * 0.1)).r;
        float band = 1.0 - abs(vUv.y - 0.5) * 2.0;
        vec3 colour = mix(vec3(0.02, 0.04, 0.12), vec3(0.15, 0.35, 0.9), n * band);
        te_FragColor = vec4(colour, 1.0);
    }
}

technique Backdrop { pass P0 { VertexShader = vsBackdrop; PixelShader = psBackdrop; ZEnable = true; ZWriteEnable = true; CullMode = None; } }
