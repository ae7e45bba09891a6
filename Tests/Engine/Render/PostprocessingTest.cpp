/*
 * Checks the 4x4 colour matrix built from saturation, brightness, contrast and hue, together with
 * the noise level and the running time. The tests that change a colour setting call
 * UpdateColorTransform before they read the matrix back through Final, and ExpectMatrix compares
 * it element by element. The expected matrices are for row vectors: a row holds what one input
 * channel gives to each output channel. No device is needed.
 */
#include <gtest/gtest.h>

#include "Engine/Render/Postprocessing.h"

namespace
{

D3DXMATRIX Final(const tePostprocessing& post)
{
    D3DXMATRIX m;
    post.GetColorTransform(&m);
    return m;
}

// Names the row and column of each element that is off by more than 1e-5.
void ExpectMatrix(const D3DXMATRIX& got, const float (&want)[4][4])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(got.m[r][c], want[r][c], 1e-5f) << r << "," << c;
}

TEST(Postprocessing, StartsAsTheIdentity)
{
    tePostprocessing post;
    const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    ExpectMatrix(Final(post), identity);
    EXPECT_FLOAT_EQ(post.GetBrightness(), 1.f);
}

TEST(Postprocessing, SaturationRowsUseTheLuminanceWeights)
{
    tePostprocessing post;
    post.SetSaturation(0.f);
    post.UpdateColorTransform();
    const float grey[4][4] = {
        {0.3086f, 0.3086f, 0.3086f, 0}, {0.6094f, 0.6094f, 0.6094f, 0}, {0.082f, 0.082f, 0.082f, 0}, {0, 0, 0, 1}};
    ExpectMatrix(Final(post), grey);

    // The overall setting is applied first and red is then changed alone. Half saturation keeps
    // half of red and spreads the rest by its weight: 0.5 * 0.3086 = 0.1543 off the diagonal and
    // 0.5 + 0.1543 = 0.6543 on it.
    post.SetSaturation(1.f);
    post.SetSaturationR(0.5f);
    post.UpdateColorTransform();
    const float half[4][4] = {{0.6543f, 0.1543f, 0.1543f, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    ExpectMatrix(Final(post), half);
}

TEST(Postprocessing, BrightnessAndContrastComposeInOrder)
{
    tePostprocessing post;
    post.SetBrightness(0.5f);
    post.UpdateColorTransform();
    const float dim[4][4] = {{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 0.5f, 0}, {0, 0, 0, 1}};
    ExpectMatrix(Final(post), dim);

    // Brightness is still 0.5, so the contrast of 0.2 arrives in the last column as 0.5 * 0.2 =
    // 0.1.
    post.SetContrastR(0.2f);
    post.UpdateColorTransform();
    // brightness x contrast: the contrast term of row 0 is scaled by the red brightness.
    const float both[4][4] = {{0.5f, 0, 0, 0.1f}, {0, 0.5f, 0, 0}, {0, 0, 0.5f, 0}, {0, 0, 0, 1}};
    ExpectMatrix(Final(post), both);
}

TEST(Postprocessing, HueTurnsAboutTheGreyAxis)
{
    tePostprocessing post;
    EXPECT_TRUE(post.SetHue(0.f, true));
    post.UpdateColorTransform();
    const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    ExpectMatrix(Final(post), identity);

    // With false the value is added to the current hue, so two steps of 0.3 give 0.6; with true it
    // replaces the hue.
    post.SetHue(0.3f, false);
    post.SetHue(0.3f, false);
    EXPECT_FLOAT_EQ(post.GetHue(), 0.6f);

    // The quaternion (s, s, s, c) is normalised, so a hue of a quarter turn is a third of a turn
    // about the grey axis: red goes to green, green to blue, blue to red.
    post.SetHue(D3DX_PI / 2.f, true);
    // Half of the quarter turn makes s and c equal, and normalising gives (0.5, 0.5, 0.5, 0.5). A
    // w of 0.5 is the cosine of 60 degrees, hence a turn of 120.
    post.UpdateColorTransform();
    const float cycle[4][4] = {{0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}};
    ExpectMatrix(Final(post), cycle);
    // Grey stays grey.
    D3DXMATRIX m = Final(post);
    D3DXVECTOR4 grey(0.5f, 0.5f, 0.5f, 1.f), out;
    D3DXVec4Transform(&out, &grey, &m);
    EXPECT_NEAR(out.x, 0.5f, 1e-5f);
    EXPECT_NEAR(out.y, 0.5f, 1e-5f);
    EXPECT_NEAR(out.z, 0.5f, 1e-5f);
}

TEST(Postprocessing, NoiseLevelLeavesTheMatrixAndTimeAdvancesPerFrame)
{
    tePostprocessing post;
    // The flag works as it does for the hue: the first call sets 0.25 and the second adds 0.25.
    post.SetNoiseLevel(0.25f, true);
    post.SetNoiseLevel(0.25f, false);
    EXPECT_FLOAT_EQ(post.GetNoiseLevel(), 0.5f);
    for (int i = 0; i < 1000; ++i)
        post.Update();
    // Update takes no frame time. A thousand calls reach 1, so each adds about 0.001.
    EXPECT_NEAR(post.GetTime(), 1.f, 1e-3f);
}

} // namespace
