// The player's aura: a glowing ring round the ball that keeps its shape whatever the ball does.
//
// One point per particle record. A particle circles the emitter's centre (the translation of
// gWorldTransform; the ball's roll is left out, so the figure stays upright) on a ring of
// kAuraRadius in the screen's plane, kAuraTurnRate radians per second of its age. The emitter
// keeps its live particles' ages spread over some five seconds (its capacity over its rate),
// which at this rate is three turns: every part of the ring is covered at all times, and the ring
// turns steadily. The sprites are kAuraSpriteScale times the record's size, so they overlap into
// one band; the ball's own mesh (the tank and the orb forms) hides the part behind it. The colour
// fades from the start colour to the end colour by age / lifetime with a slow pulse over gTime,
// and is multiplied by kAuraAlpha (many sprites add up) and by the emitter's gColorMask. "Blend"
// adds the sprites up, "Normal" lays them over one another; neither writes depth. Sprites are
// sized by their distance and gViewportHeight.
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
        const float kAuraRadius = 1.15;
        const float kAuraTurnRate = 4.0;
        const float kAuraSpriteScale = 1.8;
        const float kAuraAlpha = 0.35;
        float age = te_TexCoord2;
        float t = clamp(age / max(te_TexCoord3, 0.0001), 0.0, 1.0);
        vec3 centre = gWorldTransform[3].xyz;
        vec3 ring = kAuraRadius * vec3(cos(age * kAuraTurnRate), sin(age * kAuraTurnRate), 0.0);
        gl_Position = gViewProjection * vec4(centre + ring, 1.0);
        vColor = mix(te_Color0, te_Color1, t);
        vColor.rgb *= 0.85 + 0.15 * sin(gTime * 4.0 + age * 2.0);
        vColor.a *= kAuraAlpha;
        float size = te_TexCoord1 * kAuraSpriteScale;
        gl_PointSize = clamp(size * float(gViewportHeight) / max(gl_Position.w, 0.0001), 1.0, 255.0);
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
