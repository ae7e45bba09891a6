#include "Engine/Render/PostprocessingResources.h"

void tePostprocessingLoadResources(tePixelShader** shader, unsigned int* shaderId, teVolumetricTexture** noise,
                                   unsigned int* noiseId, IDirect3DVolumeTexture9** noiseTexture)
{
    *shader = nullptr;
    *shaderId = 0;
    *noise = nullptr;
    *noiseId = 0;
    *noiseTexture = nullptr;
}

void tePostprocessingShaderSetBool(tePixelShader*, const char*, bool) {}
void tePostprocessingShaderSetFloat(tePixelShader*, const char*, float) {}
void tePostprocessingShaderSetMatrix(tePixelShader*, const char*, const D3DXMATRIX*) {}
