// The ice enemy's aura: the general particle with a shimmer over gTime.
//
// One point per particle record. The vertex stage moves the record to
// start + velocity x age + gAcceleration x age^2 (in the emitter's space, then through
// gWorldTransform), fades its colour from the start colour to the end colour by age / lifetime
// and sizes the sprite by its distance and gViewportHeight. The pixel stage multiplies the colour
// by the emitter's gColorMask (red, green, blue, alpha). "Blend" adds the sprites up, "Normal"
// lays them over one another; neither writes depth.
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
        gl_Position = gViewProjection * (gWorldTransform * vec4(local, 1.0));
        vColor = mix(te_Color0, te_Color1, t);
        vColor.a *= 0.8 + 0.2 * sin(gTime * 6.0 + te_Position.x * 3.0);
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
