// Three level pieces that are neither characters nor pick-ups.
//
// - teTube: a sensor (group 20) through which the player rolls; its front mesh is hidden from the
//   first frame the player touches it until the first frame without a contact.
// - tePlatform: a very heavy solid outline (group 20, read from the platform outline file) that
//   moves along its Bezier path while the light sphere touches it and stops when another form
//   does.
// - teInstructionBoard: a screen-space picture; once started with a show time it disappears when
//   the time is up (removing itself), otherwise it stays on screen.
//
// Group 20 removes enemies that touch it (teEnemy).
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Scene/Entity.h"

class teMesh;
class teSSQuad;

class teTube : public Entity
{
public:
    teTube();
    /// Group 0: hides the front on the first touch; marks the tube entered and touched.
    void OnCollision(const teCollisionInfo& info) override;
    /// Shows the front again once a frame passes without a touch.
    void Update(float dt) override;
    /// Body and front meshes; a sensor body: the corner outline when outline is set, otherwise
    /// a box of half extents (scale x, scale y), at the tube's place and turn, in the active
    /// world's physics world.
    virtual void Build(const std::wstring& bodyMesh, const std::wstring& frontMesh, bool outline);

    teMesh* GetBodyMesh() const { return m_body; }
    teMesh* GetFrontMesh() const { return m_front; }
    bool IsInside() const { return m_inside != 0; }

private:
    teMesh* m_body = nullptr;  ///< owned by the model component
    teMesh* m_front = nullptr; ///< owned by the model component
    uint8_t m_inside = 0;
    uint8_t m_touched = 0;
};

class tePlatform : public Entity
{
public:
    /// The outline every platform uses.
    static const wchar_t* const OutlinePath;

    tePlatform();
    /// Group 0: the light sphere starts the Bezier path, any other form stops it.
    void OnCollision(const teCollisionInfo& info) override;
    /// World matrix, components (the path moves the body), untouched.
    void Update(float dt) override;
    /// The body from the outline (density 1e10, friction 100, group 20, no gravity, never
    /// turns) at the platform's place and turn, then the mesh child; stored position := the
    /// argument. Without an outline file the platform gets no body (console warning).
    virtual void Build(const std::wstring& meshDescription, const D3DXVECTOR3& storedPosition);
    virtual void SetStoredPosition(const D3DXVECTOR3& p) { m_storedPosition = p; }
    virtual D3DXVECTOR3 GetStoredPosition() const { return m_storedPosition; }

private:
    D3DXVECTOR3 m_storedPosition{0.f, 0.f, 0.f};
    uint8_t m_touched = 0;
};

class teInstructionBoard : public Entity
{
public:
    /// Quad index of every board.
    static constexpr int QuadIndex = 48879;

    /// A screen quad of the rectangle (pixels) with the texture.
    teInstructionBoard(const std::wstring& texture, float x, float y, float width, float height);
    /// Deletes the quad.
    ~teInstructionBoard() override;

    /// Components, the quad; a started timed board shows until its time is up, then hides and
    /// removes itself. dt in seconds.
    void Update(float dt) override;
    /// Components; the quad while the board is shown.
    void Render() override;
    void SetTexture(const std::wstring& texture);
    /// Seconds; the board becomes timed.
    void SetShowTime(float seconds)
    {
        m_showTime = seconds;
        m_timed = 1;
    }
    /// Begins the timed countdown.
    void Start()
    {
        m_started = 1;
        m_elapsed = 0.f;
    }

    teSSQuad* GetQuad() const { return m_quad; }
    bool IsStarted() const { return m_started != 0; }
    float GetElapsed() const { return m_elapsed; }

private:
    teSSQuad* m_quad = nullptr; ///< owned
    uint8_t m_started = 0;
    uint8_t m_timed = 0;
    float m_elapsed = 0.f;
    float m_showTime = 0.f;
};
