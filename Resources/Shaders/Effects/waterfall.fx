// A refracting waterfall: the scene behind it (sceneTexture, the composited image) is read at the
// fragment's screen position moved along the bent normal, each colour channel by its own index
// of refraction (fIndexOfRefraction times fChromaticAberration), and tinted by the colour
// texture. Volume noise scrolling down with fTime makes the fall move; fScale keeps the noise
// the same size on scaled waterfalls.
float4x4 mWorldViewProj;
float4x4 mWorld;
float fTime;
float3 fScale = {1, 1, 1};
float fIndexOfRefraction = 1.309;
float3 fChromaticAberration = {0.9, 0.8, 0.6};
texture sceneTexture;
texture3D noiseTexture;
texture colorTexture;
sampler sceneSampler = sampler_state { Texture = <sceneTexture>; MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Clamp; AddressV = Clamp; };
sampler noiseSampler = sampler_state { Texture = <noiseTexture>; MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Wrap; AddressV = Wrap; AddressW = Wrap; };
sampler colorSampler = sampler_state { Texture = <colorTexture>; MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Wrap; AddressV = Wrap; };

vertexshader vsWaterfall {
    in vec3 te_Position;
    in vec3 te_Normal;
    in vec2 te_TexCoord0;
    out vec4 vClip;
    out vec3 vNormal;
    out vec3 vNoise;
    out vec2 vUv;
    void main()
    {
        gl_Position = mWorldViewProj * vec4(te_Position, 1.0);
        vClip = gl_Position;
        vNormal = (mWorld * vec4(te_Normal, 0.0)).xyz;
        vNoise = te_Position * fScale * 0.05;
        vUv = te_TexCoord0;
    }
}

pixelshader psWaterfall {
    in vec4 vClip;
    in vec3 vNormal;
    in vec3 vNoise;
    in vec2 vUv;
    out vec4 te_FragColor;
    void main()
    {
        vec3 noise = texture(noiseSampler, vNoise + vec3(0.0, fTime * 0.8, fTime * 0.1)).rgb - 0.5;
        vec3 n = length(vNormal) > 0.0 ? normalize(vNormal) : vec3(0.0, 0.0, -1.0);
        vec2 bend = (n.xy + noise.xy) * 0.05;
        vec2 screen = vClip.w != 0.0 ? vClip.xy / vClip.w * 0.5 + 0.5 : vec2(0.5);
        vec3 eta = fChromaticAberration / max(fIndexOfRefraction, 0.0001);
        vec3 colour;
        colour.r = texture(sceneSampler, screen + bend * (1.0 - eta.r)).r;
        colour.g = texture(sceneSampler, screen + bend * (1.0 - eta.g)).g;
        colour.b = texture(sceneSampler, screen + bend * (1.0 - eta.b)).b;
        vec3 tint = texture(colorSampler, vUv + vec2(0.0, fTime * 0.5)).rgb;
        te_FragColor = vec4(colour * mix(vec3(1.0), tint, 0.35), 1.0);
    }
}

technique ForwardWaterfallShader { pass P0 { VertexShader = vsWaterfall; PixelShader = psWaterfall; ZEnable = true; ZWriteEnable = true; CullMode = None; AlphaBlendEnable = false; } }
