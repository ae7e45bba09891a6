// teBezierComponent: moves its owner (or the owner's rigid body) along a chain of cubic Bezier
// segments.
//
// The control points are the polyline the level editor draws: 3m + 1 points give m segments that
// share their end points, each run in 4 seconds. The path waits until Start (a moving platform
// starts when the player touches it) and stops itself at the end of its last complete segment.
// The text record is the component tag followed directly by the polyline's own text.
#pragma once

#include <cstdio>
#include <vector>

#include "Engine/Scene/Component.h"
#include "Engine/Scene/UseLine.h"

class teRigidBody;

/// The component side of the path: routes the component's text record to the path's own writer,
/// which keeps it apart from the polyline's writer of the same name.
class teBezierComponentBase : public Component
{
public:
    explicit teBezierComponentBase(Entity* owner) : Component(owner) {}
    void WriteText(FILE* stream) override { WritePathText(stream); }

protected:
    virtual void WritePathText(FILE* stream) = 0;
};

class teBezierComponent : public teBezierComponentBase, public teUseLine
{
public:
    /// Type CT_BEZIER; empty polyline, offset (0, 0, 0), stopped, t 0; takes the body of the
    /// owner's physics component when it has one; attaches itself to the owner.
    explicit teBezierComponent(Entity* owner);
    ~teBezierComponent() override;

    void Start() { m_running = true; }
    void Stop() { m_running = false; }
    bool IsRunning() const { return m_running; }
    void Rewind() { m_t = 0.f; }
    /// t is the segment index plus the fraction along it; a negative (or NaN) value becomes 0.
    void SetProgress(float t);
    float GetProgress() const { return m_t; }
    /// Added to every point of the path.
    void SetOffset(float x, float y, float z);
    teRigidBody* GetBody() const { return m_body; }

    /// While running: a quarter segment per second; places the body (momentum untouched) or the
    /// owner on the path; stops at the end of the last complete segment without moving.
    void Update(float dt) override;
    /// Nothing.
    void Render() override;
    /// Component::ReadText (tag and attachment), then the polyline's points, appended.
    bool ReadText(FILE* stream, int entityId, bool noAttach) override;

    std::vector<D3DXVECTOR3>& GetPoints() override { return m_points; }
    void AddPoint(const D3DXVECTOR3& point) override { m_points.push_back(point); }

protected:
    /// Rewinds the path, then writes the tag and the polyline.
    void WritePathText(FILE* stream) override;

private:
    float m_offsetX = 0.f;
    float m_offsetY = 0.f;
    float m_offsetZ = 0.f;
    bool m_running = false;
    float m_t = 0.f;
    teRigidBody* m_body = nullptr; ///< borrowed from the owner's physics component
};
