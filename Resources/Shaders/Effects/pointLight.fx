// A point light drawn as its sphere volume: every covered pixel rebuilds its world position from
// the depth and gets Lambert light fading linearly to 0 at fLightRadius (times the intensity)
// into target 0, a Blinn-Phong highlight into target 1. The volume is drawn at fReachDepth, the
// deepest stored depth within the light's reach, and keeps only pixels no deeper: the scene behind
// the light gets nothing from it and is not shaded.
texture positionRenderTarget;
texture normalRenderTarget;
texture diffuseRenderTarget;
texture specularRenderTarget;
float4 fHalfPixel;
float4 fLightColor;
float4 fCameraPosition;
float4 fLightPosition;
float fLightRadius;
float fLightIntensity;
float fReachDepth;
float4x4 mInverseViewProjection;
float4x4 mWorldViewProj;
sampler positionSampler = sampler_state { Texture = <positionRenderTarget>; MinFilter = Point; MagFilter = Point; AddressU = Clamp; AddressV = Clamp; };
sampler normalSampler = sampler_state { Texture = <normalRenderTarget>; MinFilter = Point; MagFilter = Point; AddressU = Clamp; AddressV = Clamp; };
sampler specularSampler = sampler_state { Texture = <specularRenderTarget>; MinFilter = Point; MagFilter = Point; AddressU = Clamp; AddressV = Clamp; };

vertexshader vsVolume {
    in vec3 te_Position;
    out vec4 vClip;
    void main()
    {
        gl_Position = mWorldViewProj * vec4(te_Position, 1.0);
        vClip = gl_Position;
        gl_Position.z = fReachDepth * gl_Position.w;
    }
}
pixelshader psPoint {
    in vec4 vClip;
    out vec4 te_FragColor;
    out vec4 te_FragColor1;
    void main()
    {
        vec2 ndc = vClip.xy / vClip.w;
        vec2 uv = vec2(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5);
        float depth = texture(positionSampler, uv).r;
        vec3 n = texture(normalSampler, uv).xyz * 2.0 - 1.0;
        if (depth >= 1.0 || dot(n, n) < 0.01 || fLightRadius <= 0.0)
        {
            te_FragColor = vec4(0.0);
            te_FragColor1 = vec4(0.0);
            return;
        }
        n = normalize(n);
        vec4 world = mInverseViewProjection * vec4(ndc.x, ndc.y, depth, 1.0);
        world /= world.w;
        vec3 offset = fLightPosition.xyz - world.xyz;
        float distance = length(offset);
        float falloff = clamp(1.0 - distance / fLightRadius, 0.0, 1.0) * fLightIntensity;
        vec3 toLight = distance > 0.0 ? offset / distance : n;
        vec3 toEye = normalize(fCameraPosition.xyz - world.xyz);
        float lambert = max(dot(n, toLight), 0.0);
        float highlight = lambert > 0.0 ? pow(max(dot(n, normalize(toLight + toEye)), 0.0), 32.0) : 0.0;
        te_FragColor = vec4(fLightColor.rgb * lambert * falloff, 1.0);
        te_FragColor1 = vec4(fLightColor.rgb * highlight * falloff * texture(specularSampler, uv).r, 1.0);
    }
}
technique PointLight {
    pass P0 { VertexShader = vsVolume; PixelShader = psPoint; ZEnable = true; ZFunc = GreaterEqual; ZWriteEnable = false; }
}
