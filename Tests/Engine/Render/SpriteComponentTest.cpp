// The sprite component: its frame clock steps through the sheet's frames and wraps, its quad
// follows the owner, nothing runs without the quad of its mode, the registry makes it for
// CT_SPRITE, and a screen sprite shows the strip of the current frame on the device.
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <cstdint>
#include <memory>

#include "Engine/Render/Effect.h"
#include "Engine/Render/Primitives.h"
#include "Engine/Render/RenderRegistries.h"
#include "Engine/Render/SpriteComponent.h"
#include "Engine/Render/Texture.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/Registries.h"
#include "Tests/Support/RenderFixture.h"

namespace
{
constexpr unsigned kSize = 32;

class SpriteComponentTest : public RenderFixture
{
protected:
    SpriteComponentTest() : RenderFixture(kSize, kSize, {"Shaders/Effects/sprite.fx", "Textures/unknown.png"}) {}

    /// A sheet of four one-pixel frames: red, green, blue, white.
    Resource* FourFrameSheet()
    {
        const uint8_t pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        EXPECT_NE(stbi_write_png("sheet.png", 4, 1, 4, pixels, 16), 0);
        return manager->GetTexture(L"sheet.png", 0, 2);
    }
    /// A component on the owner in the mode, with four frames of a quarter second each.
    teSpriteComponent* Sprite(Entity& owner, int mode)
    {
        auto* sprite = new teSpriteComponent(&owner);
        owner.AddComponent(sprite);
        sprite->mode = mode;
        if (mode == 0)
            sprite->worldQuad = new Quad();
        else
            sprite->screenQuad = new teSSQuad(0.f, 0.f, static_cast<float>(kSize), static_cast<float>(kSize), 7);
        sprite->frameCount = 4;
        sprite->frameTime = 0.25f;
        sprite->uStep = 0.25f;
        sprite->currentFrame = 1;
        return sprite;
    }
};
} // namespace

TEST_F(SpriteComponentTest, FramesStepEveryFrameTimeAndWrapToTheFirst)
{
    Entity owner;
    teSpriteComponent* sprite = Sprite(owner, 0);
    EXPECT_EQ(sprite->GetTypeId(), CT_SPRITE);
    EXPECT_EQ(sprite->name, "Ring");
    ASSERT_NE(sprite->GetEffect(), nullptr);
    struct Step
    {
        float dt;
        uint32_t frame;
        float offset;
    };
    const Step steps[] = {{0.25f, 2, 0.25f}, {0.25f, 3, 0.5f}, {0.1f, 3, 0.5f}, {0.15f, 4, 0.75f}, {0.25f, 1, 0.f}};
    for (const Step& step : steps)
    {
        owner.Update(step.dt);
        EXPECT_EQ(sprite->currentFrame, step.frame);
        EXPECT_FLOAT_EQ(sprite->GetOffsetU(), step.offset);
    }
    EXPECT_NEAR(sprite->GetTimeInFrame(), 0.f, 1e-6f);

    // The quad takes the owner's place, turn and scale.
    owner.SetPosition(2.f, -3.f, 4.f);
    owner.SetScale(2.f, 2.f, 1.f);
    owner.Update(0.f);
    EXPECT_TRUE(*sprite->worldQuad->GetPosition() == D3DXVECTOR3(2.f, -3.f, 4.f));
    EXPECT_TRUE(*sprite->worldQuad->GetScale() == D3DXVECTOR3(2.f, 2.f, 1.f));
    owner.SetPosition(-1.f, 0.f, 0.f); // and again: it keeps following
    owner.Update(0.f);
    EXPECT_TRUE(*sprite->worldQuad->GetPosition() == D3DXVECTOR3(-1.f, 0.f, 0.f));
}

TEST_F(SpriteComponentTest, WithoutTheQuadOfItsModeNothingRuns)
{
    Entity owner;
    auto* sprite = new teSpriteComponent(&owner);
    owner.AddComponent(sprite);
    sprite->frameCount = 4;
    sprite->frameTime = 0.25f;
    sprite->uStep = 0.25f;
    sprite->mode = 1; // a screen sprite with no screen quad
    owner.Update(1.f);
    EXPECT_EQ(sprite->currentFrame, 1u);
    owner.Render();
    sprite->mode = 5; // no such mode
    owner.Update(1.f);
    owner.Render();
    EXPECT_EQ(sprite->currentFrame, 1u);
}

TEST_F(SpriteComponentTest, TheRegistryMakesTheSpriteComponent)
{
    teRegisterRenderClasses();
    Entity owner;
    Component* made = teComponentRegistry::Get().Create(CT_SPRITE, &owner);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<teSpriteComponent*>(made), nullptr);
    delete made;
    Component* render = teComponentRegistry::Get().Create(CT_RENDER, &owner);
    ASSERT_NE(render, nullptr);
    EXPECT_EQ(render->GetTypeId(), CT_RENDER);
    delete render;
}

TEST_F(SpriteComponentTest, AScreenSpriteShowsTheStripOfItsCurrentFrame)
{
    Entity owner;
    teSpriteComponent* sprite = Sprite(owner, 1);
    sprite->spriteSheet = FourFrameSheet();
    ASSERT_NE(sprite->spriteSheet, nullptr);
    ASSERT_TRUE(sprite->GetEffect()->IsLoaded()) << "sprite.fx compiles";
    // The frames' colours, up to the filtering's touch of the neighbouring frame.
    const D3DCOLOR expected[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu, 0xFFFF0000u};
    for (int frame = 0; frame < 5; ++frame)
    {
        SCOPED_TRACE(frame);
        Device()->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.f, 0);
        Device()->BeginScene();
        owner.Render();
        Device()->EndScene();
        const D3DCOLOR got = device->ReadPixel(kSize / 2, kSize / 2);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((expected[frame] >> shift) & 0xFF), 12)
                << std::hex << got;
        owner.Update(0.25f);
    }
}
