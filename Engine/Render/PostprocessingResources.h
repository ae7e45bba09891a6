// Where tePostprocessing meets the resource manager and its pixel shader. Without a manager, or
// when the shader does not compile, the functions do nothing and the colour matrix is kept on
// the object alone.
#pragma once

#include "Platform/D3DX9/Math.h"

class tePixelShader;
class teVolumetricTexture;
struct IDirect3DVolumeTexture9;

/// Loads "Resources\Shaders\PixelShaders\postprocessing.teps" (ps_2_0, "main") and
/// "Resources\Textures\Volume\Random3D.dds" through the resource manager.
void tePostprocessingLoadResources(tePixelShader** shader, unsigned int* shaderId, teVolumetricTexture** noise,
                                   unsigned int* noiseId, IDirect3DVolumeTexture9** noiseTexture);
void tePostprocessingShaderSetBool(tePixelShader* shader, const char* name, bool value);
void tePostprocessingShaderSetFloat(tePixelShader* shader, const char* name, float value);
void tePostprocessingShaderSetMatrix(tePixelShader* shader, const char* name, const D3DXMATRIX* value);
