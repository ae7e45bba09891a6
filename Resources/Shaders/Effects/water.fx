// A water surface: two layers of volume noise moving over time bend the surface normal, the
// bent normal reflects the sky's cube map, and a Fresnel-like term (fFadeBias + (1 - n.v) ^
// fFadeExp) blends the water colour towards the reflection. deferredRendererGPass fills the four
// G-buffer targets (depth, normal, colour, specular); forwardRenderer writes the colour with the
// water colour's alpha.
float4x4 mWorldViewProj;
float4x4 mWorld;
float4 fWaterColor = {0, 0.3, 0.5, 0.5};
float3 fCameraPosition;
float fWaveSpeed;
float fNoiseSpeed;
float fFadeBias;
float fFadeExp;
float fReflect;
float fTime;
texture3D noiseTexture;
textureCUBE envMapTexture;
texture diffuseMapTexture;
texture normalMapTexture;
texture specularMapTexture;
sampler noiseSampler = sampler_state { Texture = <noiseTexture>; MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Wrap; AddressV = Wrap; AddressW = Wrap; };
sampler envSampler = sampler_state { Texture = <envMapTexture>; MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Clamp; AddressV = Clamp; AddressW = Clamp; };
sampler diffuseSampler = sampler_state { Texture = <diffuseMapTexture>; MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap; };
sampler specularSampler = sampler_state { Texture = <specularMapTexture>; MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap; };

vertexshader vsWater {
    in vec3 te_Position;
    in vec3 te_Normal;
    in vec2 te_TexCoord0;
    out vec3 vWorld;
    out vec3 vNormal;
    out vec2 vUv;
    out vec2 vDepth;
    void main()
    {
        gl_Position = mWorldViewProj * vec4(te_Position, 1.0);
        vWorld = (mWorld * vec4(te_Position, 1.0)).xyz;
        vNormal = (mWorld * vec4(te_Normal, 0.0)).xyz;
        vUv = te_TexCoord0;
        vDepth = gl_Position.zw;
    }
}

glsl {
    // The surface normal bent by two noise layers, and the water's colour seen from the camera.
    vec3 bentNormal(vec3 world, vec3 normal)
    {
        vec3 p = world * 0.01;
        vec3 a = texture(noiseSampler, p + vec3(fTime * fWaveSpeed, 0.0, fTime * fNoiseSpeed)).rgb;
        vec3 b = texture(noiseSampler, p * 2.0 - vec3(0.0, fTime * fNoiseSpeed, fTime * fWaveSpeed)).rgb;
        vec3 n = length(normal) > 0.0 ? normalize(normal) : vec3(0.0, 1.0, 0.0);
        return normalize(n + (a + b - 1.0) * 0.5);
    }
    vec4 waterColour(vec3 world, vec3 n, vec2 uv)
    {
        vec3 toEye = fCameraPosition - world;
        vec3 v = length(toEye) > 0.0 ? normalize(toEye) : vec3(0.0, 1.0, 0.0);
        float fade = clamp(fFadeBias + pow(clamp(1.0 - dot(n, v), 0.0, 1.0), max(fFadeExp, 0.0001)), 0.0, 1.0);
        vec3 sky = texture(envSampler, reflect(-v, n)).rgb * fReflect;
        vec3 base = fWaterColor.rgb * texture(diffuseSampler, uv).rgb;
        return vec4(mix(base, sky, fade), fWaterColor.a);
    }
}

pixelshader psGBuffer {
    in vec3 vWorld;
    in vec3 vNormal;
    in vec2 vUv;
    in vec2 vDepth;
    out vec4 te_FragColor;
    out vec4 te_FragColor1;
    out vec4 te_FragColor2;
    out vec4 te_FragColor3;
    void main()
    {
        vec3 n = bentNormal(vWorld, vNormal);
        te_FragColor = vec4(vDepth.x / vDepth.y, 0.0, 0.0, 1.0);
        te_FragColor1 = vec4(n * 0.5 + 0.5, 1.0);
        te_FragColor2 = vec4(waterColour(vWorld, n, vUv).rgb, 1.0);
        te_FragColor3 = vec4(texture(specularSampler, vUv).rgb, 1.0);
    }
}

pixelshader psForward {
    in vec3 vWorld;
    in vec3 vNormal;
    in vec2 vUv;
    in vec2 vDepth;
    out vec4 te_FragColor;
    void main()
    {
        te_FragColor = waterColour(vWorld, bentNormal(vWorld, vNormal), vUv);
    }
}

technique deferredRendererGPass { pass P0 { VertexShader = vsWater; PixelShader = psGBuffer; ZEnable = true; ZWriteEnable = true; AlphaBlendEnable = false; } }
technique forwardRenderer { pass P0 { VertexShader = vsWater; PixelShader = psForward; ZEnable = true; ZWriteEnable = false; AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; } }
