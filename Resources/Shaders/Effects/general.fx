// Meshes and primitives. deferredRendererGPass fills the G-buffer: clip depth z / w, the world
// normal as n * 0.5 + 0.5, the diffuse texture and the specular map (r intensity, g
// reflectivity). forwardRenderer draws the diffuse texture unlit.
float4x4 mWorld;
float4x4 mWorldViewProj;
texture diffuseMapTexture;
texture normalMapTexture;
texture specularMapTexture;
sampler diffuseSampler = sampler_state { Texture = <diffuseMapTexture>; MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap; };
sampler specularSampler = sampler_state { Texture = <specularMapTexture>; MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap; };

vertexshader vsMain {
    in vec3 te_Position;
    in vec3 te_Normal;
    in vec2 te_TexCoord0;
    out vec3 vNormal;
    out vec2 vUv;
    out vec2 vDepth;
    void main()
    {
        gl_Position = mWorldViewProj * vec4(te_Position, 1.0);
        vNormal = (mWorld * vec4(te_Normal, 0.0)).xyz;
        vUv = te_TexCoord0;
        vDepth = gl_Position.zw;
    }
}
pixelshader psGBuffer {
    in vec3 vNormal;
    in vec2 vUv;
    in vec2 vDepth;
    out vec4 te_FragColor;
    out vec4 te_FragColor1;
    out vec4 te_FragColor2;
    out vec4 te_FragColor3;
    void main()
    {
        vec4 diffuse = texture(diffuseSampler, vUv);
        if (diffuse.a <= 1.0 / 255.0)
            discard;
        vec3 n = length(vNormal) > 0.0 ? normalize(vNormal) : vec3(0.0);
        te_FragColor = vec4(vDepth.x / vDepth.y, 0.0, 0.0, 1.0);
        te_FragColor1 = vec4(n * 0.5 + 0.5, 1.0);
        te_FragColor2 = vec4(diffuse.rgb, 1.0);
        te_FragColor3 = vec4(texture(specularSampler, vUv).rgb, 1.0);
    }
}
pixelshader psForward {
    in vec3 vNormal;
    in vec2 vUv;
    in vec2 vDepth;
    out vec4 te_FragColor;
    void main() { te_FragColor = texture(diffuseSampler, vUv); }
}
technique deferredRendererGPass {
    pass P0 { VertexShader = vsMain; PixelShader = psGBuffer; ZEnable = true; ZWriteEnable = true; AlphaBlendEnable = false; }
}
technique forwardRenderer {
    pass P0 { VertexShader = vsMain; PixelShader = psForward; ZEnable = true; ZWriteEnable = true; }
}
