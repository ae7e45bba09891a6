// Win32 threads over std::thread. A handle owns a shared record that the thread marks when its
// procedure returns, so waiting never needs the thread object itself.
#include "Platform/Win32/Thread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
// The handle and the running thread each hold this record through a shared_ptr, so it lives until
// the later of the two lets go. The fields done and exitCode are read and written only under lock.
struct ThreadState
{
    std::mutex lock;
    std::condition_variable ended;
    // Waits test this flag rather than the notification itself, so a spurious wakeup, or a thread
    // that ended before the wait began, is handled correctly.
    bool done = false;
    DWORD exitCode = STILL_ACTIVE;
};

struct ThreadHandle
{
    std::shared_ptr<ThreadState> state;
    std::thread thread;
};

std::atomic<bool> g_failNext{false};
} // namespace

HANDLE CreateThread(void*, size_t, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD creationFlags,
                    LPDWORD threadId)
{
    // The exchange comes last in the condition, so a call refused for a null procedure or
    // CREATE_SUSPENDED does not use up the requested failure.
    if (!start || (creationFlags & CREATE_SUSPENDED) || g_failNext.exchange(false))
        return nullptr;
    auto* handle = new ThreadHandle;
    handle->state = std::make_shared<ThreadState>();
    std::shared_ptr<ThreadState> state = handle->state;
    try
    {
        // The lambda captures its own copy of state, since CloseHandle may delete the handle while
        // the procedure is still running. The exit code and done are set under one lock, so
        // whoever sees done also sees the final code.
        handle->thread = std::thread([state, start, parameter]() {
            DWORD code = start(parameter);
            std::lock_guard<std::mutex> lock(state->lock);
            state->exitCode = code;
            state->done = true;
            state->ended.notify_all();
        });
    }
    catch (const std::exception&)
    {
        // The std::thread constructor throws when no thread can be started. The handle then holds
        // no joinable thread and can be deleted directly.
        delete handle;
        return nullptr;
    }
    if (threadId)
        *threadId = static_cast<DWORD>(std::hash<std::thread::id>()(handle->thread.get_id()));
    return handle;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    if (!handle || handle == INVALID_HANDLE_VALUE)
        return WAIT_FAILED;
    auto* h = static_cast<ThreadHandle*>(handle);
    std::unique_lock<std::mutex> lock(h->state->lock);
    if (milliseconds == INFINITE)
        h->state->ended.wait(lock, [&] { return h->state->done; });
    else
        h->state->ended.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return h->state->done; });
    // The lock is held again after either wait, so this reads the state as it is now, whether the
    // wait ended by notification or by timeout.
    return h->state->done ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode)
{
    if (!handle || !exitCode)
        return FALSE;
    auto* h = static_cast<ThreadHandle*>(handle);
    // The code is STILL_ACTIVE (0x103) until the thread stores its result, so a procedure that
    // itself returns 0x103 looks as if it were still running.
    std::lock_guard<std::mutex> lock(h->state->lock);
    *exitCode = h->state->exitCode;
    return TRUE;
}

BOOL CloseHandle(HANDLE handle)
{
    if (!handle || handle == INVALID_HANDLE_VALUE)
        return FALSE;
    auto* h = static_cast<ThreadHandle*>(handle);
    bool done;
    {
        // The inner scope releases the lock before the delete below, which may drop the last
        // reference to the record and destroy the mutex.
        std::lock_guard<std::mutex> lock(h->state->lock);
        done = h->state->done;
    }
    // A std::thread that is still joinable when destroyed terminates the process, so one of the
    // two must happen. With done set, join waits only for the thread's last few steps; otherwise
    // detaching keeps this call from blocking.
    if (done)
        h->thread.join();
    else
        h->thread.detach();
    delete h;
    return TRUE;
}

void WinFailNextCreateThread()
{
    g_failNext = true;
}

bool WinCanFlushProcessWriteBuffers()
{
    // The kernel accepts the expedited command only from a process that has registered for it, so
    // the one-time query also registers. FlushProcessWriteBuffers gets that registration by
    // calling this first.
    static const bool available = [] {
        const long commands = syscall(SYS_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
        if (commands < 0 || !(commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED))
            return false;
        return syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
    }();
    return available;
}

void FlushProcessWriteBuffers()
{
    if (WinCanFlushProcessWriteBuffers())
        syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
    std::atomic_thread_fence(std::memory_order_seq_cst);
}
