// The laser beam's second emitter: particles fly as in GeneralParticle.fx and circle the beam's
// axis (x in the emitter's space) as they age, so the beam looks twisted.
//
// Records as GeneralParticle.fx; "Blend" adds the sprites up, "Normal" lays them over one another.
float4x4 gWorldTransform;
float4x4 gViewProjection;
float4 gEyePos;
int gViewportHeight = 720;
float4 gAcceleration;
float gTime;
float4 gColorMask = {1, 1, 1, 1};
texture gTex;
sampler gTexSampler = sampler_state { Texture = <gTex>; MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Clamp; AddressV = Clamp; };

vertexshader vsParticle {
    in vec3 te_Position;
    in vec3 te_TexCoord0;
    in float te_TexCoord1;
    in float te_TexCoord2;
    in float te_TexCoord3;
    in vec4 te_Color0;
    in vec4 te_Color1;
    out vec4 vColor;

    void main()
    {
        float age = te_TexCoord2;
        float t = clamp(age / max(te_TexCoord3, 0.0001), 0.0, 1.0);
        vec3 local = te_Position + te_TexCoord0 * age + gAcceleration.xyz * age * age;
        float turn = age * 25.0;
        local += vec3(0.0, cos(turn), sin(turn)) * 0.35 * t;
        gl_Position = gViewProjection * (gWorldTransform * vec4(local, 1.0));
        vColor = mix(te_Color0, te_Color1, t);

        gl_PointSize = clamp(te_TexCoord1 * float(gViewportHeight) / max(gl_Position.w, 0.0001), 1.0, 255.0);
    }
}

pixelshader psParticle {
    in vec4 vColor;
    out vec4 te_FragColor;

    void main()
    {
        te_FragColor = vColor * gColorMask * texture(gTexSampler, gl_PointCoord);
    }
}

technique Blend {
    pass P0 {
        VertexShader = vsParticle; PixelShader = psParticle;
        ZEnable = true; ZWriteEnable = false; CullMode = None; Lighting = false; PointSpriteEnable = true;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = One; BlendOp = Add;
    }
}

technique Normal {
    pass P0 {
        VertexShader = vsParticle; PixelShader = psParticle;
        ZEnable = true; ZWriteEnable = false; CullMode = None; Lighting = false; PointSpriteEnable = true;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; BlendOp = Add;
    }
}
