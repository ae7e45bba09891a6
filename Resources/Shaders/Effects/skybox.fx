// The sky: a cube map seen from the camera. The cube's positions are directions: w = 0 drops the
// world and view translations, so the sky stays around the camera at any distance, and depth is
// pinned to the far plane. deferredSkybox fills the four G-buffer targets (far depth, a neutral
// normal, the sky as diffuse, no specular); the diffuse alpha 0 marks the pixel as unlit, so the
// composite shows the sky's colour as it is rather than times a light that never reaches it
// (the lit geometry writes alpha 1). forwardSkybox writes the colour.
float4x4 mWorldViewProjection;
float4x4 mViewProjection;
float4 fCameraPosition;
textureCUBE worldTexture;
sampler worldSampler = sampler_state { Texture = <worldTexture>; MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Clamp; AddressV = Clamp; AddressW = Clamp; };

vertexshader vsDeferred {
    in vec3 te_Position;
    out vec3 vDirection;
    void main()
    {
        vDirection = te_Position;
        vec4 clip = mWorldViewProjection * vec4(te_Position, 0.0);
        gl_Position = clip.xyww;
    }
}

vertexshader vsForward {
    in vec3 te_Position;
    out vec3 vDirection;
    void main()
    {
        vDirection = te_Position;
        vec4 clip = mViewProjection * vec4(te_Position, 0.0);
        gl_Position = clip.xyww;
    }
}

pixelshader psDeferred {
    in vec3 vDirection;
    out vec4 te_FragColor;
    out vec4 te_FragColor1;
    out vec4 te_FragColor2;
    out vec4 te_FragColor3;
    void main()
    {
        te_FragColor = vec4(1.0);
        te_FragColor1 = vec4(0.5, 0.5, 0.5, 0.0);
        te_FragColor2 = vec4(texture(worldSampler, vDirection).rgb, 0.0);
        te_FragColor3 = vec4(0.0);
    }
}

pixelshader psForward {
    in vec3 vDirection;
    out vec4 te_FragColor;
    void main()
    {
        te_FragColor = vec4(texture(worldSampler, vDirection).rgb, 1.0);
    }
}

technique deferredSkybox { pass P0 { VertexShader = vsDeferred; PixelShader = psDeferred; ZEnable = false; ZWriteEnable = false; CullMode = None; AlphaBlendEnable = false; } }
technique forwardSkybox { pass P0 { VertexShader = vsForward; PixelShader = psForward; ZEnable = false; ZWriteEnable = false; CullMode = None; AlphaBlendEnable = false; } }
