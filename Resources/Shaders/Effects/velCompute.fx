// The screen velocity of every pixel: its world position is rebuilt from the depth with this
// frame's inverse view-projection, then projected with last frame's view-projection; the
// velocity is the move in texture coordinates since then (zero on the far plane).
texture depthMap;
float4x4 mIVP;
float4x4 mPVP;
float4 fHalfPixel;
sampler depthSampler = sampler_state { Texture = <depthMap>; MinFilter = Point; MagFilter = Point; AddressU = Clamp; AddressV = Clamp; };

vertexshader vsQuad {
    in vec3 te_Position;
    in vec2 te_TexCoord0;
    out vec2 vUv;
    void main() { gl_Position = vec4(te_Position.xy, 0.0, 1.0); vUv = te_TexCoord0; }
}
pixelshader psVelocity {
    in vec2 vUv;
    out vec4 te_FragColor;
    void main()
    {
        float depth = texture(depthSampler, vUv).r;
        if (depth >= 1.0)
        {
            te_FragColor = vec4(0.0);
            return;
        }
        vec4 clip = vec4(vUv.x * 2.0 - 1.0, 1.0 - vUv.y * 2.0, depth, 1.0);
        vec4 world = mIVP * clip;
        world /= world.w;
        vec4 previous = mPVP * world;
        previous /= previous.w;
        vec2 previousUv = vec2(previous.x * 0.5 + 0.5, 0.5 - previous.y * 0.5);
        te_FragColor = vec4(vUv - previousUv, 0.0, 1.0);
    }
}
technique Velocity {
    pass P0 { VertexShader = vsQuad; PixelShader = psVelocity; ZEnable = false; ZWriteEnable = false; CullMode = None; }
}
