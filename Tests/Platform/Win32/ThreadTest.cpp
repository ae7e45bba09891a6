// Win32 threads: the handle is signalled when the procedure returns; a zero wait only tests.
#include <gtest/gtest.h>

#include <atomic>

#include "Platform/Win32/Thread.h"

namespace
{
// Shared by the test and its thread; atomic, so the store of true is sure to end the spin in
// WaitsForRelease.
std::atomic<bool> g_release{false};

DWORD WaitsForRelease(LPVOID parameter)
{
    while (!g_release)
    {
    }
    // The parameter comes back as the exit code: 42 travels as a pointer and is read again after
    // the thread ends.
    return static_cast<DWORD>(reinterpret_cast<uintptr_t>(parameter));
}
} // namespace

TEST(ThreadTest, ZeroWaitTestsUntilTheProcedureReturns)
{
    // Reset before the thread starts, or it could return before the zero wait below.
    g_release = false;
    HANDLE thread = CreateThread(nullptr, 0, WaitsForRelease, reinterpret_cast<LPVOID>(42), 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, STILL_ACTIVE);
    g_release = true;
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    // Waiting does not use up a thread's signal, so a second wait succeeds as well.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, 42u);
    EXPECT_TRUE(CloseHandle(thread));
}

TEST(ThreadTest, FailuresAndBadHandles)
{
    WinFailNextCreateThread();
    EXPECT_EQ(CreateThread(nullptr, 0, WaitsForRelease, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
    EXPECT_FALSE(CloseHandle(nullptr));
}
