// The lit image: diffuse x light + reflection. A diffuse alpha below 0.5 marks an unlit pixel
// (the sky): its diffuse shows as it is. With motion blur the result is averaged along the
// pixel's screen velocity.
texture diffuseMap;
texture lightMap;
texture reflMap;
texture velMap;
float4 fHalfPixel;
sampler diffuseSampler = sampler_state { Texture = <diffuseMap>; MinFilter = Point; MagFilter = Point; AddressU = Clamp; AddressV = Clamp; };
sampler lightSampler = sampler_state { Texture = <lightMap>; MinFilter = Point; MagFilter = Point; AddressU = Clamp; AddressV = Clamp; };
sampler reflSampler = sampler_state { Texture = <reflMap>; MinFilter = Point; MagFilter = Point; AddressU = Clamp; AddressV = Clamp; };
sampler velSampler = sampler_state { Texture = <velMap>; MinFilter = Point; MagFilter = Point; AddressU = Clamp; AddressV = Clamp; };

glsl {
    vec3 LitColor(vec2 uv)
    {
        vec4 diffuse = texture(diffuseSampler, uv);
        vec3 light = diffuse.a < 0.5 ? vec3(1.0) : texture(lightSampler, uv).rgb;
        return diffuse.rgb * light + texture(reflSampler, uv).rgb;
    }
}
vertexshader vsQuad {
    in vec3 te_Position;
    in vec2 te_TexCoord0;
    out vec2 vUv;
    void main() { gl_Position = vec4(te_Position.xy, 0.0, 1.0); vUv = te_TexCoord0; }
}
pixelshader psNoBlur {
    in vec2 vUv;
    out vec4 te_FragColor;
    void main() { te_FragColor = vec4(LitColor(vUv), 1.0); }
}
pixelshader psBlur {
    in vec2 vUv;
    out vec4 te_FragColor;
    void main()
    {
        const int kSamples = 8;
        vec2 velocity = texture(velSampler, vUv).rg;
        vec3 sum = vec3(0.0);
        for (int i = 0; i < kSamples; ++i)
            sum += LitColor(vUv - velocity * (float(i) / float(kSamples - 1)));
        te_FragColor = vec4(sum / float(kSamples), 1.0);
    }
}
technique CompositeNoMotionBlur {
    pass P0 { VertexShader = vsQuad; PixelShader = psNoBlur; ZEnable = false; ZWriteEnable = false; CullMode = None; AlphaBlendEnable = false; }
}
technique CompositeMotionBlur {
    pass P0 { VertexShader = vsQuad; PixelShader = psBlur; ZEnable = false; ZWriteEnable = false; CullMode = None; AlphaBlendEnable = false; }
}
