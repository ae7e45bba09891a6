/*
 * Keeps the stack of states and turns requests into calls on them. Requests gather in m_requests,
 * and ApplyPendingChanges replays them through PushStateNow, PopStateNow and PopAllStatesNow, so a
 * state can ask for its own removal from its Update and still finish that call. The manager does
 * not delete the states, but its destructor still calls them while popping, so they must outlive
 * it.
 */
#include "Engine/Frame/GameStateManager.h"

#include "Engine/Frame/GameState.h"

namespace
{
GameStateManager* g_stateManager = nullptr;
teStateTraceHook g_traceHook = nullptr;

void Trace(char request, GameState* top)
{
    if (g_traceHook)
        g_traceHook(request, top);
}
} // namespace

void GameStateManager::SetTraceHook(teStateTraceHook hook)
{
    g_traceHook = hook;
}

GameStateManager* teGetGameStateManager()
{
    return g_stateManager;
}

void teSetGameStateManager(GameStateManager* manager)
{
    g_stateManager = manager;
}

GameStateManager::~GameStateManager()
{
    PopAllStatesNow();
}

void GameStateManager::ChangeState(GameState* state)
{
    if (m_states.empty())
    {
        PushStateNow(state);
        Trace('c', GetCurrentState());
    }
    else
        m_requests.push_back(Request{state, OperationChange});
}

void GameStateManager::PushState(GameState* state)
{
    m_requests.push_back(Request{state, OperationPush});
}

void GameStateManager::PopState()
{
    m_requests.push_back(Request{nullptr, OperationPop});
}

void GameStateManager::HandleInput()
{
    if (GameState* top = GetCurrentState())
        top->HandleInput();
}

void GameStateManager::Update(float dt)
{
    if (GameState* top = GetCurrentState())
        top->Update(dt);
}

void GameStateManager::Draw()
{
    if (GameState* top = GetCurrentState())
        top->Draw();
}

void GameStateManager::ApplyPendingChanges()
{
    // The length is read again before each record: a state's Load or Resume may queue more, and
    // those are carried out in this same pass. Records are copied out, as the vector may grow.
    for (size_t i = 0; i < m_requests.size(); ++i)
    {
        Request request = m_requests[i];
        switch (request.operation)
        {
        case OperationChange:
            PopAllStatesNow();
            PushStateNow(request.state);
            break;
        case OperationPush: PushStateNow(request.state); break;
        case OperationPop: PopStateNow(); break;
        default: break;
        }
        // The hook hears of a request even when it changed nothing, such as a push of null or a
        // pop on an empty stack.
        Trace(request.operation == OperationChange ? 'c' : request.operation == OperationPush ? 'u' : 'o',
              GetCurrentState());
    }
    m_requests.clear();
}

void GameStateManager::PushStateNow(GameState* state)
{
    if (!state)
        return;
    if (!m_states.empty())
        m_states.back()->Pause();
    // On the stack before Load, so that GetCurrentState already returns it there and a ChangeState
    // made from Load is queued instead of pushed at once.
    m_states.push_back(state);
    state->Load();
    state->Init();
    state->Resume();
}

void GameStateManager::StopLoadingAll()
{
    for (GameState* state : m_states)
        state->StopLoading();
}

void GameStateManager::PopStateNow()
{
    // A pop with nothing to pop is ignored: the boot state keeps the stack filled from start-up on.
    if (m_states.empty())
        return;
    GameState* top = m_states.back();
    top->Pause();
    top->Free();
    top->Unload();
    m_states.pop_back();
    if (!m_states.empty())
        m_states.back()->Resume();
}

// Each state uncovered on the way down is resumed before it is popped itself. With A below B the
// calls are B Pause, Free, Unload, then A Resume, Pause, Free, Unload.
void GameStateManager::PopAllStatesNow()
{
    while (!m_states.empty())
        PopStateNow();
}
