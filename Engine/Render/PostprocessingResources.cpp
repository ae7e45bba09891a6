/*
 * Fetches the shader and noise volume for the colour grading and forwards its shader parameters.
 * The load function fills five outputs, and the setters accept the null shader that a failed load
 * leaves behind, so callers need no checks of their own.
 */
#include "Engine/Render/PostprocessingResources.h"

#include "Engine/Render/ResourceManager.h"
#include "Engine/Render/Shader.h"
#include "Engine/Render/Texture.h"

void tePostprocessingLoadResources(tePixelShader** shader, unsigned int* shaderId, teVolumetricTexture** noise,
                                   unsigned int* noiseId, IDirect3DVolumeTexture9** noiseTexture)
{
    *shader = nullptr;
    *shaderId = 0;
    *noise = nullptr;
    *noiseId = 0;
    *noiseTexture = nullptr;
    // The outputs were cleared first, so returning here leaves them null and zero rather than
    // unset.
    ResourceManager* manager = teGetResourceManager();
    if (!manager)
        return;
    *shader = manager->GetPixelShader(L"Resources\\Shaders\\PixelShaders\\postprocessing.teps", 1, "main", 2);
    if (*shader)
        *shaderId = static_cast<unsigned int>((*shader)->GetId());
    // A volume file that fails falls back to the 2-D unknown texture, which is no noise volume.
    *noise = dynamic_cast<teVolumetricTexture*>(manager->GetTexture(L"Resources\\Textures\\Volume\\Random3D.dds", 2, 2));
    // Null covers both a missing texture and one of another type; the id and device texture then
    // stay cleared.
    if (*noise)
    {
        *noiseId = static_cast<unsigned int>((*noise)->GetId());
        *noiseTexture = (*noise)->GetVolumeTexture();
    }
}

// A null shader makes this and the two setters below do nothing.
void tePostprocessingShaderSetBool(tePixelShader* shader, const char* name, bool value)
{
    if (shader)
        shader->SetBool(name, value);
}

void tePostprocessingShaderSetFloat(tePixelShader* shader, const char* name, float value)
{
    if (shader)
        shader->SetFloat(name, value);
}

void tePostprocessingShaderSetMatrix(tePixelShader* shader, const char* name, const D3DXMATRIX* value)
{
    if (shader)
        shader->SetMatrix(name, value);
}
