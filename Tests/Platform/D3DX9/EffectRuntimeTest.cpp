// ID3DXEffect and the shader compiler on a real device: valid techniques, parameters reaching
// the draw, saved and restored states, errors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Platform/D3DX9/D3DX9.h"
#include "Tests/Support/NoDevice.h"
#include "Tests/Support/TempDir.h"
#include "Tests/Support/TestDevice.h"

namespace
{

// A quad in clip space moved by mWorldViewProj and coloured by fColor; "broken" does not compile.
const char kEffect[] = R"(
float4x4 mWorldViewProj;
float4 fColor = {1, 0, 0, 1};
bool useColor = true;
vertexshader vsQuad {
    in vec3 te_Position;
    void main() { gl_Position = mWorldViewProj * vec4(te_Position, 1.0); }
}
pixelshader psColor {
    out vec4 te_FragColor;
    void main() { te_FragColor = useColor ? fColor : vec4(1.0); }
}
pixelshader psBroken {
    out vec4 te_FragColor;
    void main() { te_FragColor = undefinedThing * 2.0 }
}
technique broken { pass P0 { VertexShader = vsQuad; PixelShader = psBroken; } }
technique good { pass P0 { VertexShader = vsQuad; PixelShader = psColor; CullMode = None; ZEnable = false; } }
)";

// Three packed floats, 12 bytes, which is the layout D3DFVF_XYZ describes. sizeof(Vertex) is
// passed as the stride of each draw, so a new field here also needs a matching change to the FVF.
struct Vertex
{
    float x, y, z;
};

// The left half of the screen, as a strip.
const Vertex kLeftHalf[4] = {{-1, 1, 0.5f}, {0, 1, 0.5f}, {-1, -1, 0.5f}, {0, -1, 0.5f}};

class EffectRuntime : public ::testing::Test
{
protected:
    // The test bodies use device.Get() without a check of their own, so a missing device has to be
    // caught here.
    void SetUp() override
    {
        if (!device.Get())
            TE_SKIP_WITHOUT_DEVICE() << "no GL device";
    }

    // Hands the caller the one reference to the effect, or null when the text does not load. The
    // result code is dropped, so callers judge by the pointer. errors is written just when the
    // compiler returned messages and otherwise keeps its old contents, which is why a test that
    // calls this repeatedly clears the string in between.
    ID3DXEffect* Create(const char* text, std::string* errors)
    {
        ID3DXEffect* effect = nullptr;
        ID3DXBuffer* messages = nullptr;
        D3DXCreateEffect(device.Get(), text, static_cast<UINT>(std::strlen(text)), nullptr, nullptr, 0, nullptr,
                         &effect, &messages);
        // Tested apart from effect, since messages can accompany a usable effect: kEffect loads
        // while its broken technique is reported.
        if (messages)
        {
            *errors = static_cast<const char*>(messages->GetBufferPointer());
            // The string holds its own copy by now; the pointer from GetBufferPointer is good only
            // as long as the buffer lives.
            messages->Release();
        }
        return effect;
    }

    TestDevice device;
};

TEST_F(EffectRuntime, OnlyTechniquesThatCompileAreValidAndTheOthersAreReported)
{
    std::string errors;
    ID3DXEffect* effect = Create(kEffect, &errors);
    ASSERT_NE(effect, nullptr) << errors;
    EXPECT_NE(errors.find("technique broken is not valid"), std::string::npos) << errors;
    EXPECT_NE(errors.find("psBroken"), std::string::npos) << errors;
    // second starts as a non-null dummy, so finding null in it later proves that the call wrote
    // the end marker.
    D3DXHANDLE first = nullptr, second = reinterpret_cast<D3DXHANDLE>(1);
    // A null start handle searches from the beginning. "broken" stands first in the text and has
    // to be passed over, so the first hit is "good".
    ASSERT_EQ(effect->FindNextValidTechnique(nullptr, &first), D3D_OK);
    ASSERT_NE(first, nullptr);
    // Reads the handle as a C string, so this holds as long as technique handles point at their
    // names.
    EXPECT_STREQ(first, "good");
    EXPECT_EQ(effect->FindNextValidTechnique(first, &second), D3D_OK);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(effect->SetTechnique("broken"), D3D_OK);
    EXPECT_NE(effect->SetTechnique("absent"), D3D_OK);
    // Neither refused SetTechnique may select anything, and loading the effect must not have
    // chosen a technique by itself.
    EXPECT_EQ(effect->GetCurrentTechnique(), nullptr);
    EXPECT_EQ(effect->SetTechnique(first), D3D_OK);
    EXPECT_EQ(effect->GetCurrentTechnique(), first);
    effect->Release();
}

TEST_F(EffectRuntime, ParametersSetBeforeBeginReachTheDraw)
{
    std::string errors;
    ID3DXEffect* effect = Create(kEffect, &errors);
    ASSERT_NE(effect, nullptr) << errors;
    ASSERT_EQ(effect->SetTechnique("good"), D3D_OK);
    // Row-vector convention: a translation by +1 in x moves the left half to the right half.
    D3DXMATRIX move;
    // D3DX keeps the translation in the fourth row, while the shader multiplies the matrix by a
    // column vector. The quad moves only if that row arrives in GLSL as the last column. Its x
    // range then goes from -1..0 to 0..1.
    D3DXMatrixTranslation(&move, 1.f, 0.f, 0.f);
    const D3DXVECTOR4 green(0.f, 1.f, 0.f, 1.f);
    EXPECT_EQ(effect->SetMatrix("mWorldViewProj", &move), D3D_OK);
    EXPECT_EQ(effect->SetVector("fColor", &green), D3D_OK);
    // fColor is a float4 and takes no matrix, and "nothing" is not declared. The refused call must
    // leave fColor alone, because the pixel check below still expects green.
    EXPECT_NE(effect->SetMatrix("fColor", &move), D3D_OK);
    EXPECT_NE(effect->SetFloat("nothing", 1.f), D3D_OK);

    IDirect3DDevice9* d = device.Get();
    // The strip winds clockwise on screen, so this mode would cull it. The quad therefore appears
    // only if the pass applies its CullMode = None, and the value differs from the pass's so that
    // the check after End can see it restored.
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.f, 0);
    d->SetFVF(D3DFVF_XYZ);
    UINT passes = 0;
    ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(passes, 1u);
    ASSERT_EQ(effect->BeginPass(0), D3D_OK);
    EXPECT_EQ(d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, kLeftHalf, sizeof(Vertex)), D3D_OK);
    EXPECT_EQ(effect->EndPass(), D3D_OK);
    EXPECT_EQ(effect->End(), D3D_OK);
    // The mask drops the alpha byte. The first sample lies in the half the quad moved to, the
    // second in the half it left, which must still be black from Clear.
    EXPECT_EQ(device.ReadPixel(48, 32) & 0x00FFFFFFu, 0x0000FF00u);
    EXPECT_EQ(device.ReadPixel(16, 32) & 0x00FFFFFFu, 0u);

    // End gave back the states the pass set.
    DWORD cull = 0;
    d->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_CW));
    // A non-null dummy again: null afterwards means that the device reported no pixel shader
    // bound.
    IDirect3DPixelShader9* shader = reinterpret_cast<IDirect3DPixelShader9*>(1);
    d->GetPixelShader(&shader);
    EXPECT_EQ(shader, nullptr);

    // A change inside the pass reaches the next draw through CommitChanges.
    D3DXMatrixIdentity(&move);
    const D3DXVECTOR4 blue(0.f, 0.f, 1.f, 1.f);
    // The target is not cleared before this second draw, so the green half from the first one
    // stays for the last check.
    ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(effect->BeginPass(0), D3D_OK);
    effect->SetMatrix("mWorldViewProj", &move);
    effect->SetVector("fColor", &blue);
    EXPECT_EQ(effect->CommitChanges(), D3D_OK);
    d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, kLeftHalf, sizeof(Vertex));
    effect->EndPass();
    effect->End();
    // Blue on the left needs both changes, the identity matrix and the new colour. Green on the
    // right shows that the quad no longer covers that half.
    EXPECT_EQ(device.ReadPixel(16, 32) & 0x00FFFFFFu, 0x000000FFu);
    EXPECT_EQ(device.ReadPixel(48, 32) & 0x00FFFFFFu, 0x0000FF00u);
    effect->Release();
}

// The order matters: the effect lets go of its device resources in OnLostDevice, the device is
// reset, and OnResetDevice makes the effect usable again before Begin.
TEST_F(EffectRuntime, EffectsDrawAfterADeviceReset)
{
    std::string errors;
    ID3DXEffect* effect = Create(kEffect, &errors);
    ASSERT_NE(effect, nullptr) << errors;
    ASSERT_EQ(effect->SetTechnique("good"), D3D_OK);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // Set before the loss and not repeated after it, so the draw also shows that technique and
    // parameter values survive a reset.
    effect->SetMatrix("mWorldViewProj", &identity);
    EXPECT_EQ(effect->OnLostDevice(), D3D_OK);
    ASSERT_EQ(device.LoseAndReset(), D3D_OK);
    EXPECT_EQ(effect->OnResetDevice(), D3D_OK);
    IDirect3DDevice9* d = device.Get();
    d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.f, 0);
    // A reset puts device states back to their defaults, so the vertex format is set after it.
    d->SetFVF(D3DFVF_XYZ);
    UINT passes = 0;
    ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
    effect->BeginPass(0);
    d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, kLeftHalf, sizeof(Vertex));
    effect->EndPass();
    effect->End();
    EXPECT_EQ(device.ReadPixel(16, 32) & 0x00FFFFFFu, 0x00FF0000u); // the default colour
    effect->Release();
}

TEST_F(EffectRuntime, MalformedEffectsGiveErrorsAndNoEffect)
{
    const char* const cases[] = {
        "float4 a = {1, 2;\n",                                              // syntax
        "technique t { pass { VertexShader = missing; PixelShader = x; } }", // no stages: loads, nothing valid
        "texture t; sampler s = sampler_state { Texture = <t>; MinFilter = Fuzzy; };",
    };
    std::string errors;
    EXPECT_EQ(Create(cases[0], &errors), nullptr);
    EXPECT_NE(errors.find("line"), std::string::npos) << errors;

    errors.clear();
    // Unknown shader names do not stop the load; they make the technique invalid, so an effect
    // comes back that has nothing to run.
    ID3DXEffect* effect = Create(cases[1], &errors);
    ASSERT_NE(effect, nullptr);
    D3DXHANDLE next = nullptr;
    effect->FindNextValidTechnique(nullptr, &next);
    EXPECT_EQ(next, nullptr);
    UINT passes = 0;
    // No technique is selected, so Begin has to fail, and BeginPass without a successful Begin as
    // well.
    EXPECT_NE(effect->Begin(&passes, 0), D3D_OK);
    EXPECT_NE(effect->BeginPass(0), D3D_OK);
    effect->Release();

    // Create leaves the string untouched when there are no messages, so old text could otherwise
    // satisfy the search below.
    errors.clear();
    EXPECT_EQ(Create(cases[2], &errors), nullptr);
    EXPECT_NE(errors.find("Fuzzy"), std::string::npos) << errors;
}

TEST_F(EffectRuntime, ShaderFilesCompileToAStageWithConstants)
{
    const std::string path = std::string(TE_SOURCE_DIR) + "/Resources/Shaders/PixelShaders/postprocessing.teps";
    // Widens each char by itself, which needs an ASCII path.
    const std::wstring wide(path.begin(), path.end());
    ID3DXBuffer* code = nullptr;
    ID3DXConstantTable* constants = nullptr;
    ASSERT_EQ(D3DXCompileShaderFromFileW(wide.c_str(), nullptr, nullptr, "main", "ps_2_0", 0, &code, nullptr,
                                         &constants),
              D3D_OK);
    IDirect3DPixelShader9* shader = nullptr;
    // The compiled buffer goes to the device as it is, so the compiler's output must be in the
    // form CreatePixelShader reads.
    EXPECT_EQ(device.Get()->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader), D3D_OK);
    for (const char* name : {"colorTransform", "time", "noiseLevel", "distort", "motionBlur"})
        EXPECT_NE(constants->GetConstantByName(nullptr, name), nullptr) << name;
    EXPECT_EQ(constants->SetFloat(device.Get(), "time", 0.5f), D3D_OK);
    EXPECT_NE(constants->SetFloat(device.Get(), "absent", 0.5f), D3D_OK);
    // Pins the sampler's index, the stage its texture has to be bound to.
    EXPECT_EQ(constants->GetSamplerIndex("noiseSampler"), 2u);
    if (shader)
        shader->Release();
    code->Release();
    constants->Release();

    ID3DXBuffer* errors = nullptr;
    // The same source under a vertex profile must fail and, as an error buffer was asked for,
    // explain itself there.
    EXPECT_NE(D3DXCompileShaderFromFileW(wide.c_str(), nullptr, nullptr, "main", "vs_2_0", 0, &code, &errors, nullptr),
              D3D_OK);
    ASSERT_NE(errors, nullptr);
    errors->Release();
    // A missing entry point fails too, here with no buffer to receive the message.
    EXPECT_NE(D3DXCompileShaderFromFileW(wide.c_str(), nullptr, nullptr, "other", "ps_2_0", 0, &code, nullptr, nullptr),
              D3D_OK);
}

} // namespace
