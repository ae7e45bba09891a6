// The stack of game states. Only the top state gets input, updates and 2-D drawing. Change, push
// and pop requests are queued and carried out by ApplyPendingChanges after the frame has been
// presented; a change requested while the stack is empty happens at once. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class GameState;

/// Told after every request carried out: what it was ('c' change, 'u' push, 'o' pop) and the
/// state on top afterwards (null for an empty stack). For tracing; it must not make requests.
using teStateTraceHook = void (*)(char request, GameState* top);

class GameStateManager
{
public:
    GameStateManager() = default;
    /// Pops every state (PopAllStatesNow).
    ~GameStateManager();
    GameStateManager(const GameStateManager&) = delete;
    GameStateManager& operator=(const GameStateManager&) = delete;

    /// Empty stack: pushes the state at once (Load, Init, Resume before returning); otherwise
    /// queues a change (every state popped, then the state pushed).
    void ChangeState(GameState* state);
    /// Queues a push.
    void PushState(GameState* state);
    /// Queues a pop.
    void PopState();
    /// The top state, or null for an empty stack.
    GameState* GetCurrentState() const { return m_states.empty() ? nullptr : m_states.back(); }

    /// The top state's operation of the same name; nothing for an empty stack.
    void HandleInput();
    void Update(float dt);
    void Draw();

    /// Carries out the requests in order, including those made while they are carried out (by a
    /// Load or a Resume), then forgets them all.
    void ApplyPendingChanges();

    /// Pauses the old top, appends the state, then Load, Init, Resume. Null is ignored.
    void PushStateNow(GameState* state);
    /// The top's Pause, Free, Unload; removed; the new top's Resume. Nothing for an empty stack.
    void PopStateNow();
    void PopAllStatesNow();
    /// GameState::StopLoading on every state of the stack (before shut-down).
    void StopLoadingAll();

    size_t GetStateCount() const { return m_states.size(); }
    /// The hook every manager tells (null: none). Main thread only.
    static void SetTraceHook(teStateTraceHook hook);
    size_t GetPendingCount() const { return m_requests.size(); }

private:
    enum Operation : int32_t
    {
        OperationChange = 1,
        OperationPush = 2,
        OperationPop = 3,
    };
    struct Request
    {
        GameState* state;
        int32_t operation;
    };

    std::vector<GameState*> m_states; ///< bottom first; borrowed static objects
    std::vector<Request> m_requests;  ///< in the order requested
};

/// The process's state manager (null before GameCore creates it and after shut-down).
GameStateManager* teGetGameStateManager();
void teSetGameStateManager(GameStateManager* manager);
