// teSpriteComponent (CT_SPRITE): a sprite-sheet animation on a quad that follows its owner. The
// sheet holds its frames side by side; each frame lasts the frame time, the U offset picks the
// frame's strip, and sprite.fx draws the quad of the mode: a world quad (mode 0, through the
// current camera) or a screen quad (mode 1, in pixels). Its creator fills the quad, the mode,
// the frame count, frame time, U step and sheet before the first update; the component owns the
// quad of its mode and shares the effect and the sheet with the resource manager. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Scene/Component.h"

class Quad;
class Resource;
class teEffect;
class teSSQuad;

class teSpriteComponent : public Component
{
public:
    /// The effect "Resources\Shaders\Effects\sprite.fx" (tag 2), referenced; world mode; no quads;
    /// name "Ring". Does not attach itself.
    explicit teSpriteComponent(Entity* owner);
    /// Deletes the quad of the current mode; gives the effect back.
    ~teSpriteComponent() override;

    /// Advances the frame clock (a whole frame time moves to the next frame, after the last back
    /// to the first); then the quad of the mode takes the owner's place, turn and scale when it
    /// is dirty and runs its update. Nothing without the quad of the mode.
    void Update(float dt) override;
    /// The quad of the mode through the effect's "worldSprite" or "screenSprite" technique, with
    /// the frame, its U offset and step, the sheet and (world mode) the owner's world matrix
    /// times the current camera's view-projection.
    void Render() override;

    // Filled by the creator.
    int32_t mode = 0;             ///< 0 world sprite, 1 screen sprite
    Quad* worldQuad = nullptr;    ///< owned in mode 0
    teSSQuad* screenQuad = nullptr; ///< owned in mode 1
    std::string name = "Ring";
    uint32_t frameCount = 0;
    float frameTime = 0.f;        ///< seconds per frame
    float uStep = 0.f;            ///< width of one frame in texture coordinates
    Resource* spriteSheet = nullptr; ///< borrowed from the resource manager
    uint32_t currentFrame = 1;    ///< 1-based

    float GetTimeInFrame() const { return m_timeInFrame; }
    float GetOffsetU() const { return m_offsetU; }
    teEffect* GetEffect() const { return m_effect; }

private:
    /// The quad of the mode as an entity, or null.
    Entity* ModeQuad() const;

    teEffect* m_effect = nullptr; ///< referenced
    float m_timeInFrame = 0.f;
    float m_offsetU = 0.f;
};
