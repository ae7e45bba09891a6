// The profiler's overlay on the unit quad (corners at +-0.5): "OverlayBackground" darkens the
// whole screen in "color"; "ProfilerBar" stretches the quad into a bar "size" pixels large whose
// left end sits at "position" (the row's centre line), on a screen "screenSize" pixels large.
float4 color = {0, 0, 0, 0.5};
float4 screenSize = {1280, 720, 0, 0};
float4 position;
float4 size;

vertexshader vsBackground {
    in vec3 te_Position;
    void main()
    {
        gl_Position = vec4(te_Position.xy * 2.0, 0.0, 1.0);
    }
}

vertexshader vsBar {
    in vec3 te_Position;
    void main()
    {
        // Pixels, y down: x from the left end, y about the row's centre line.
        vec2 pixel = vec2(position.x + (te_Position.x + 0.5) * size.x, position.y - te_Position.y * size.y);
        vec2 screen = max(screenSize.xy, vec2(1.0));
        gl_Position = vec4(pixel.x / screen.x * 2.0 - 1.0, 1.0 - pixel.y / screen.y * 2.0, 0.0, 1.0);
    }
}

pixelshader psColor {
    out vec4 te_FragColor;
    void main()
    {
        te_FragColor = color;
    }
}

technique OverlayBackground { pass P0 { VertexShader = vsBackground; PixelShader = psColor; ZEnable = false; ZWriteEnable = false; CullMode = None; AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; } }
technique ProfilerBar { pass P0 { VertexShader = vsBar; PixelShader = psColor; ZEnable = false; ZWriteEnable = false; CullMode = None; AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; } }
