// teActionComponent: carries a character's actions (movement, jumping, shooting) and ticks them
// every frame.
//
// The actions are the game's own objects; the engine reaches them only through the calls the
// game installs with teSetActionCalls (tick, shoot, delete). Until then actions are held but not
// ticked, shot or deleted.
#pragma once

#include <vector>

#include "Engine/Scene/Component.h"

class teAction;

/// How the engine reaches the game's actions.
struct teActionCalls
{
    void (*update)(teAction* action, float dt) = nullptr;
    /// The value tells nothing to the action; the brains pass 1 or 3.
    void (*shoot)(teAction* action, float value) = nullptr;
    /// Deletes the action (its memory goes back to the pool).
    void (*destroy)(teAction* action) = nullptr;
};

/// Installs the calls (copied); null clears them.
void teSetActionCalls(const teActionCalls* calls);
const teActionCalls& teGetActionCalls();
/// teAction::Shoot through the installed call; nothing without one or without an action.
void teShootAction(teAction* action, float value);

class teActionComponent : public Component
{
public:
    /// Type CT_ACTION, no actions, target := owner; attaches itself to the owner.
    explicit teActionComponent(Entity* owner);
    /// Deletes every action.
    ~teActionComponent() override;

    /// Appends; the component owns the action from now on. Null is ignored.
    void AddAction(teAction* action);
    virtual int GetActionCount() const { return static_cast<int>(m_actions.size()); }
    /// The action when there is exactly one, else null.
    virtual teAction* GetSingleAction() const;
    /// Stored only; borrowed.
    virtual void SetTarget(Entity* target) { m_target = target; }
    Entity* GetTarget() const { return m_target; }

    /// Ticks every action in order.
    void Update(float dt) override;
    void Render() override;

private:
    std::vector<teAction*> m_actions; ///< owned
    Entity* m_target = nullptr;       ///< borrowed; nothing in the engine reads it
};
