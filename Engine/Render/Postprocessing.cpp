/*
 * Keeps one matrix per colour adjustment and multiplies them into a single transform for the pixel
 * shader. Setters only write their own matrix and raise a dirty flag, so many changes in a frame
 * cost one product, made in UpdateColorTransform. Update runs that step after advancing the time
 * and sending the noise level.
 */
#include "Engine/Render/Postprocessing.h"

#include <cmath>

#include "Engine/Render/PostprocessingResources.h"

namespace
{
// The weights add up to 1, so with the same s in all three rows each of the first three columns of
// the saturation matrix also adds up to 1.
const float kLuminance[3] = {0.3086f, 0.6094f, 0.082f};
}

tePostprocessing::tePostprocessing() : m_luminance(0.3086f, 0.6094f, 0.082f, 1.0f)
{
    ResetMatrices();
    LoadResources();
    // m_matrixDirty starts true, so this first call builds the product. The shader has to be
    // loaded before it.
    UpdateColorTransform();
    tePostprocessingShaderSetBool(m_pixelShader, "distort", false);
    tePostprocessingShaderSetBool(m_pixelShader, "motionBlur", false);
}

// The shader and the noise texture belong to the resource manager, which frees them.
tePostprocessing::~tePostprocessing() = default;

void tePostprocessing::ResetMatrices()
{
    D3DXMatrixIdentity(&m_final);
    D3DXMatrixIdentity(&m_brightness);
    D3DXMatrixIdentity(&m_contrast);
    D3DXMatrixIdentity(&m_saturation);
    D3DXMatrixIdentity(&m_hueMatrix);
}

void tePostprocessing::LoadResources()
{
    tePostprocessingLoadResources(&m_pixelShader, &m_pixelShaderId, &m_noiseTexture, &m_noiseTextureId,
                                  &m_noiseDeviceTexture);
    m_luminance = D3DXVECTOR4(0.3086f, 0.6094f, 0.082f, 1.0f);
}

void tePostprocessing::Update()
{
    // The step is fixed per call, not per second: 1000 calls add about 1.0 whatever the frame
    // rate.
    m_time += 0.001f;
    tePostprocessingShaderSetFloat(m_pixelShader, "time", m_time);
    tePostprocessingShaderSetFloat(m_pixelShader, "noiseLevel", m_noiseLevel);
    UpdateColorTransform();
}

void tePostprocessing::SetBrightnessR(float value) { m_brightness._11 = value; m_matrixDirty = true; }
void tePostprocessing::SetBrightnessG(float value) { m_brightness._22 = value; m_matrixDirty = true; }
void tePostprocessing::SetBrightnessB(float value) { m_brightness._33 = value; m_matrixDirty = true; }

void tePostprocessing::SetBrightness(float value)
{
    m_brightness._11 = m_brightness._22 = m_brightness._33 = value;
    m_matrixDirty = true;
}

void tePostprocessing::SetContrastR(float value) { m_contrast._14 = value; m_matrixDirty = true; }
void tePostprocessing::SetContrastG(float value) { m_contrast._24 = value; m_matrixDirty = true; }
void tePostprocessing::SetContrastB(float value) { m_contrast._34 = value; m_matrixDirty = true; }

// With s = 1 the row is that of the identity; with s = 0 all three columns hold the weight. For
// row 0 and s = 0.5, w = 0.1543 and the diagonal is 0.6543. The fourth column is left alone.
void tePostprocessing::SetSaturationRow(int row, float s)
{
    const float w = (1.f - s) * kLuminance[row];
    for (int column = 0; column < 3; ++column)
        m_saturation.m[row][column] = w;
    m_saturation.m[row][row] = w + s;
    m_matrixDirty = true;
}

void tePostprocessing::SetSaturationR(float s) { SetSaturationRow(0, s); }
void tePostprocessing::SetSaturationG(float s) { SetSaturationRow(1, s); }
void tePostprocessing::SetSaturationB(float s) { SetSaturationRow(2, s); }

void tePostprocessing::SetSaturation(float s)
{
    for (int row = 0; row < 3; ++row)
        SetSaturationRow(row, s);
}

// The angle is not wrapped, so relative calls keep adding up. Both flags are needed: one rebuilds
// the hue matrix, the other the product that contains it.
bool tePostprocessing::SetHue(float angle, bool absolute)
{
    m_hue = absolute ? angle : m_hue + angle;
    m_hueDirty = true;
    m_matrixDirty = true;
    return true;
}

void tePostprocessing::SetNoiseLevel(float value, bool absolute)
{
    // No dirty flag is raised because Update sends the level on every call.
    m_noiseLevel = absolute ? value : m_noiseLevel + value;
}

D3DXMATRIX* tePostprocessing::GetColorTransform(D3DXMATRIX* out) const
{
    if (out)
        *out = m_final;
    return out;
}

// The hue turns colours about the grey axis (1, 1, 1): the rotation of the normalised quaternion
// (s, s, s, c) with s = sin(angle / 2), c = cos(angle / 2).
void tePostprocessing::BuildHueMatrix()
{
    // Angle 0 gives (0, 0, 0, 1), the identity. Angle pi/2 gives s = c = 0.7071, which normalises
    // to (0.5, 0.5, 0.5, 0.5), a turn of 120 degrees that carries each primary onto another.
    const float s = std::sin(m_hue * 0.5f);
    const float c = std::cos(m_hue * 0.5f);
    D3DXQUATERNION q(s, s, s, c);
    D3DXQuaternionNormalize(&q, &q);
    D3DXMatrixRotationQuaternion(&m_hueMatrix, &q);
}

void tePostprocessing::UpdateColorTransform()
{
    if (m_matrixDirty)
    {
        if (m_hueDirty)
        {
            BuildHueMatrix();
            m_hueDirty = false;
        }
        // The order matters. Contrast is the last factor, so its fourth-column terms are scaled by
        // the ones before it: brightness 2 turns a contrast term of 0.1 into 0.2 when hue and
        // saturation are neutral.
        m_final = m_brightness * m_hueMatrix * m_saturation * m_contrast;
        m_matrixDirty = false;
    }
    tePostprocessingShaderSetMatrix(m_pixelShader, "colorTransform", &m_final);
}
