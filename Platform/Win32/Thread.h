// Threads with the Win32 calls the engine makes: CreateThread, WaitForSingleObject, CloseHandle.
// A thread handle is signalled when its procedure has returned.
#pragma once

#include "Platform/Win32/Types.h"

typedef DWORD (*LPTHREAD_START_ROUTINE)(LPVOID parameter);

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define STILL_ACTIVE 0x00000103u
#define CREATE_SUSPENDED 0x00000004u

/// Starts the procedure on a new thread (security, stack size and flags other than running at
/// once are ignored; CREATE_SUSPENDED is refused). Null when the thread cannot be made.
HANDLE CreateThread(void* security, size_t stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creationFlags, LPDWORD threadId);
/// WAIT_OBJECT_0 when the thread has ended within the time (0: only a test; INFINITE: waits),
/// WAIT_TIMEOUT otherwise, WAIT_FAILED for a null or closed handle.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
/// The procedure's result, or STILL_ACTIVE while it runs.
BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode);
/// Closing a running thread's handle detaches it; the thread finishes on its own.
BOOL CloseHandle(HANDLE handle);

/// Whether FlushProcessWriteBuffers reaches every thread here (the kernel's expedited private
/// membarrier; asked once). Where it does not, a lock-free scheme built on it must not be used.
bool WinCanFlushProcessWriteBuffers();
/// Every running thread of the process passes a full memory barrier before this returns (the
/// heavy side of an asymmetric fence). Only this thread's fence where the kernel cannot.
void FlushProcessWriteBuffers();

/// Test seam: the next CreateThread fails (returns null).
void WinFailNextCreateThread();
