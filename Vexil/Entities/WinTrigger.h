// WinTrigger: the goal of a level. A sensor box (collision id 29) under a rising flare of
// particles; every contact with the player (collision id 0) writes 4 (won) into the status word
// of the level state that made it. The level state decides what the value means.
#pragma once

#include "Engine/Scene/Entity.h"
#include "Platform/D3DX9/Math.h"

class WinTrigger : public Entity
{
public:
    /// status is borrowed (the level state's status word). Builds the sensor body (box of the
    /// half size at the position) in the active world's physics world and the flare, which is
    /// added to the active world and attached. The trigger itself is added by its creator.
    WinTrigger(int* status, const D3DXVECTOR2& position, const D3DXVECTOR2& halfSize);
    ~WinTrigger() override;

    void OnCollision(const teCollisionInfo& info) override;

private:
    int* m_status; ///< borrowed
};
