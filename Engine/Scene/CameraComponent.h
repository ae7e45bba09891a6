// Camera components: views attached to an entity.
//
// teCameraComponent moves a camera after its owner's rigid body in the game's side-on view: it
// looks ahead in the direction of motion, eases toward its target and turns slightly with the
// speed. teKolmCameraComponent only holds its owner. Both attach themselves to their owner and
// keep a reference on it for their whole life.
#pragma once

#include "Engine/Scene/Component.h"

class teCameraComponent : public Component
{
public:
    /// Last position (0, 0, 0), no camera; attaches itself to the owner and references it.
    explicit teCameraComponent(Entity* owner);
    /// Releases the owner.
    ~teCameraComponent() override;

    /// Follows the owner's body; nothing without a camera, an owner or a physics component.
    void Update(float dt) override;
    /// Nothing.
    void Render() override;

    /// The camera to move (usually a teBasicCamera); borrowed.
    void SetCamera(Entity* camera) { m_camera = camera; }
    Entity* GetCamera() const { return m_camera; }
    float GetLastX() const { return m_lastX; }
    float GetLastY() const { return m_lastY; }
    float GetLastZ() const { return m_lastZ; }

private:
    float m_lastX = 0.f; ///< the body position used in the previous update
    float m_lastY = 0.f;
    float m_lastZ = 0.f;
    Entity* m_camera = nullptr; ///< borrowed
};

class teKolmCameraComponent : public Component
{
public:
    /// Attaches itself to the owner and references it.
    explicit teKolmCameraComponent(Entity* owner);
    /// Releases the owner.
    ~teKolmCameraComponent() override;

    void Update(float dt) override;
    void Render() override;
};
