// A directional light over the whole screen: Lambert light into target 0 and a Blinn-Phong
// highlight (scaled by the specular map's r) plus the environment's reflection (scaled by its g)
// into target 1. Pixels on the far plane (nothing drawn) get no light.
texture positionRenderTarget;
texture normalRenderTarget;
texture diffuseRenderTarget;
texture specularRenderTarget;
textureCUBE envTexture;
float4 fHalfPixel;
float4 fLightColor;
float4 fCameraPosition;
float4 fLightDirection;
float4x4 mInverseViewProjection;
sampler positionSampler = sampler_state { Texture = <positionRenderTarget>; MinFilter = Point; MagFilter = Point; AddressU = Clamp; AddressV = Clamp; };
sampler normalSampler = sampler_state { Texture = <normalRenderTarget>; MinFilter = Point; MagFilter = Point; AddressU = Clamp; AddressV = Clamp; };
sampler specularSampler = sampler_state { Texture = <specularRenderTarget>; MinFilter = Point; MagFilter = Point; AddressU = Clamp; AddressV = Clamp; };
sampler envSampler = sampler_state { Texture = <envTexture>; MinFilter = Linear; MagFilter = Linear; };

vertexshader vsQuad {
    in vec3 te_Position;
    in vec2 te_TexCoord0;
    out vec2 vUv;
    void main() { gl_Position = vec4(te_Position.xy, 0.0, 1.0); vUv = te_TexCoord0; }
}
pixelshader psDirectional {
    in vec2 vUv;
    out vec4 te_FragColor;
    out vec4 te_FragColor1;
    void main()
    {
        float depth = texture(positionSampler, vUv).r;
        vec3 n = texture(normalSampler, vUv).xyz * 2.0 - 1.0;
        if (depth >= 1.0 || dot(n, n) < 0.01 || dot(fLightDirection.xyz, fLightDirection.xyz) <= 0.0)
        {
            te_FragColor = vec4(0.0);
            te_FragColor1 = vec4(0.0);
            return;
        }
        n = normalize(n);
        vec4 world = mInverseViewProjection * vec4(vUv.x * 2.0 - 1.0, 1.0 - vUv.y * 2.0, depth, 1.0);
        world /= world.w;
        vec3 toLight = -normalize(fLightDirection.xyz);
        vec3 toEye = normalize(fCameraPosition.xyz - world.xyz);
        float lambert = max(dot(n, toLight), 0.0);
        vec4 specular = texture(specularSampler, vUv);
        float highlight = lambert > 0.0 ? pow(max(dot(n, normalize(toLight + toEye)), 0.0), 32.0) : 0.0;
        vec3 reflected = texture(envSampler, reflect(-toEye, n)).rgb * specular.g;
        te_FragColor = vec4(fLightColor.rgb * lambert, 1.0);
        te_FragColor1 = vec4(fLightColor.rgb * highlight * specular.r + reflected, 1.0);
    }
}
technique Directional {
    pass P0 { VertexShader = vsQuad; PixelShader = psDirectional; ZEnable = false; ZWriteEnable = false; CullMode = None; }
}
