// Clears the four G-buffer targets in one full-screen draw: depth to the far plane (1), the
// normal to zero length (0.5, 0.5, 0.5), diffuse and specular to black.
vertexshader vsQuad {
    in vec3 te_Position;
    void main() { gl_Position = vec4(te_Position.xy, 0.0, 1.0); }
}
pixelshader psClear {
    out vec4 te_FragColor;
    out vec4 te_FragColor1;
    out vec4 te_FragColor2;
    out vec4 te_FragColor3;
    void main()
    {
        te_FragColor = vec4(1.0, 0.0, 0.0, 0.0);
        te_FragColor1 = vec4(0.5, 0.5, 0.5, 0.0);
        te_FragColor2 = vec4(0.0, 0.0, 0.0, 0.0);
        te_FragColor3 = vec4(0.0, 0.0, 0.0, 0.0);
    }
}
technique ClearGBuffer {
    pass P0 { VertexShader = vsQuad; PixelShader = psClear; ZEnable = false; ZWriteEnable = false; CullMode = None; AlphaTestEnable = false; }
}
