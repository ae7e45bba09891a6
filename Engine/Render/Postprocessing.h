// Colour grading of the final image: a 4 x 4 colour matrix composed of per-channel brightness, a
// hue rotation about the grey axis, per-channel saturation and a per-channel contrast term, plus a
// film-grain level and a running time. The screen viewport owns one, advances it once per frame
// and hands the matrix and the grain to the final full-screen pass; the tuning server and the
// game's states change the values while the game runs.
#pragma once

#include "Platform/D3DX9/Math.h"

class tePixelShader;
class teVolumetricTexture;
struct IDirect3DVolumeTexture9;

class tePostprocessing
{
public:
    tePostprocessing();
    virtual ~tePostprocessing();
    /// Once per frame: time += 0.001, the shader's "time" and "noiseLevel", then UpdateColorTransform.
    virtual void Update();
    /// Does nothing; the final pass calls it before drawing.
    virtual void Prepare() {}

    void SetBrightnessR(float value);
    void SetBrightnessG(float value);
    void SetBrightnessB(float value);
    void SetBrightness(float value);
    void SetContrastR(float value);
    void SetContrastG(float value);
    void SetContrastB(float value);
    /// Row 0 := (w + s, w, w) with w = (1 - s) * 0.3086; G and B likewise with 0.6094 and 0.082.
    void SetSaturationR(float s);
    void SetSaturationG(float s);
    void SetSaturationB(float s);
    void SetSaturation(float s);
    /// Radians; absolute sets the angle, otherwise adds to it. Returns true.
    bool SetHue(float angle, bool absolute);
    /// Absolute sets the grain level, otherwise adds to it; the colour matrix stays as it is.
    void SetNoiseLevel(float value, bool absolute);

    float GetBrightness() const { return m_brightness._11; }
    float GetHue() const { return m_hue; }
    float GetNoiseLevel() const { return m_noiseLevel; }
    float GetTime() const { return m_time; }
    /// Copies the final colour matrix into out and returns out.
    D3DXMATRIX* GetColorTransform(D3DXMATRIX* out) const;
    /// The pixel shader of the final pass (owned by the resource manager; may be null).
    tePixelShader* GetPixelShader() const { return m_pixelShader; }

    /// Recomputes the final matrix when a value changed (brightness x hue x saturation x contrast)
    /// and hands it to the shader's "colorTransform".
    void UpdateColorTransform();

private:
    void ResetMatrices();
    void LoadResources();
    void BuildHueMatrix();
    void SetSaturationRow(int row, float s);

    tePixelShader* m_pixelShader = nullptr; ///< borrowed from the resource manager
    unsigned int m_pixelShaderId = 0;
    D3DXMATRIX m_final;
    D3DXMATRIX m_brightness;
    D3DXMATRIX m_contrast;
    D3DXMATRIX m_saturation;
    D3DXMATRIX m_hueMatrix;
    float m_hue = 0.f;
    bool m_hueDirty = false;
    float m_noiseLevel = 0.f;
    D3DXVECTOR4 m_luminance;
    teVolumetricTexture* m_noiseTexture = nullptr; ///< borrowed from the resource manager
    unsigned int m_noiseTextureId = 0;
    IDirect3DVolumeTexture9* m_noiseDeviceTexture = nullptr;
    bool m_matrixDirty = true;
    float m_time = 0.f;
};
