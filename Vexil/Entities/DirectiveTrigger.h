// teDirectiveTrigger: carries the light sphere (the player in form 0) along a polyline of
// horizontal and vertical legs. Entering puts the player's body on point 0 with gravity off;
// each frame the body moves one step toward the next point until the last one is reached or
// passed, then gravity comes back when the player leaves the volume.
//
// The first leg moves Speed units per frame, each later leg Speed x dt units per frame with the
// dt of the frame that began it. A path needs two points to carry anything. The polyline is
// written and read as the level editor's "PathPoints" text.
#pragma once

#include <vector>

#include "Engine/Scene/UseLine.h"
#include "Vexil/Entities/BaseTrigger.h"

/// The entity side of the path: routes the entity's text record to the polyline's writer and
/// reader, whose names it shares.
class vxDirectiveTriggerBase : public baseTrigger
{
public:
    void WriteText(FILE* stream) override { WritePathText(stream); }
    void ReadText(FILE* stream) override { ReadPathText(stream); }

protected:
    virtual void WritePathText(FILE* stream) = 0;
    virtual void ReadPathText(FILE* stream) = 0;
};

class teDirectiveTrigger : public vxDirectiveTriggerBase, public teUseLine
{
public:
    void OnCollision(const teCollisionInfo& info) override;
    /// Exit handling, the move of this frame, then Touched := false and the base update.
    void Update(float dt) override;
    /// Touched, Inside := false; the held body's gravity back on.
    void OnExit() override;
    virtual void SetSpeed(float speed) { m_speed = speed; }
    float GetSpeed() const { return m_speed; }

    std::vector<D3DXVECTOR3>& GetPoints() override { return m_points; }
    /// The first point as given; each later one is lined up with the previous point: when
    /// |dx| > |dy| it takes the previous y (a horizontal leg), otherwise the previous x.
    void AddPoint(const D3DXVECTOR3& point) override;
    using teUseLine::ReadText;
    using teUseLine::WriteText;

    bool IsMoving() const { return m_moving; }
    unsigned GetPointIndex() const { return m_pointIndex; }
    const D3DXVECTOR3& GetStep() const { return m_step; }
    teRigidBody* GetHeldBody() const { return m_heldBody; }

protected:
    void WritePathText(FILE* stream) override { teUseLine::WriteText(stream); }
    void ReadPathText(FILE* stream) override { teUseLine::ReadText(stream); }

private:
    /// Unit vector from a to b times length ((0, 0, 0) when they coincide).
    static D3DXVECTOR3 StepToward(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float length);
    /// The body exactly on the point (state and position copy).
    static void PlaceBody(teRigidBody* body, const D3DXVECTOR3& point);

    float m_speed = 1.f;
    D3DXVECTOR3 m_step{0.f, 0.f, 0.f};
    teRigidBody* m_heldBody = nullptr; ///< borrowed: the player's
    unsigned m_pointIndex = 0;         ///< the point being moved from
    bool m_moving = false;
};
