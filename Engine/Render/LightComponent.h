// Light components: a point light that goes with an entity.
//
// Each light component creates a white point light (intensity 1, radius 1) and hands it to the
// active world as a light entity; the world owns it from then on. The component only points at
// it and, when it goes, asks the active world to remove it (the world's garbage collection then
// deletes it). teLightComponent keeps the light at an offset from its owner,
// teRotatingLightComponent circles it around that point in the x/z plane and teHighLightComponent
// keeps it above its owner, shown only while a watched entity is near.
#pragma once

#include "Engine/Scene/Component.h"

class tePointLight;

class teLightComponent : public Component
{
public:
    /// Type CT_LIGHT; stores the owner without attaching itself; creates the light and adds it
    /// to the active world as a light (no light without an active world).
    explicit teLightComponent(Entity* owner);
    /// Queues the light's removal from the active world.
    ~teLightComponent() override;

    void SetOffset(float x, float y, float z);
    /// light position := owner position + offset.
    void Update(float dt) override;
    /// Nothing: the world draws the light.
    void Render() override;

    tePointLight* GetLight() const { return m_light; }

protected:
    tePointLight* m_light = nullptr; ///< owned by the world
    float m_offsetX = 0.f;
    float m_offsetY = 0.f;
    float m_offsetZ = 0.f;
};

class teRotatingLightComponent : public teLightComponent
{
public:
    /// As the light component, type CT_ROTATINGLIGHT, radius 0, speed 1 rad/s, phase 0.
    explicit teRotatingLightComponent(Entity* owner);
    ~teRotatingLightComponent() override;

    void SetRadius(float radius) { m_radius = radius; }
    /// Radians per second.
    void SetSpeed(float speed) { m_speed = speed; }
    /// Radians.
    void SetPhase(float phase) { m_phase = phase; }
    /// Advances the clock and places the light on its circle around owner + offset.
    void Update(float dt) override;

private:
    float m_radius = 0.f;
    float m_speed = 1.f;
    float m_phase = 0.f;
    float m_elapsed = 0.f;
};

class teHighLightComponent : public Component
{
public:
    /// Type CT_LIGHT; does not attach itself; creates its light as the light component does.
    explicit teHighLightComponent(Entity* owner);
    /// Queues the light's removal from the active world.
    ~teHighLightComponent() override;

    /// The entity whose distance switches the light; borrowed.
    void SetWatchedEntity(Entity* entity) { m_watched = entity; }
    /// The light is shown while the watched entity is at most r away.
    void SetRadius(float r) { m_squaredRadius = r * r; }
    /// Keeps the light 10 above the owner and shows or hides it by the watched entity's distance.
    void Update(float dt) override;
    void Render() override;

    tePointLight* GetLight() const { return m_light; }

private:
    tePointLight* m_light = nullptr; ///< owned by the world
    Entity* m_watched = nullptr;     ///< borrowed
    float m_squaredRadius = 0.f;
};
