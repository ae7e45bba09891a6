// Tests that draw need a device (Mesa's llvmpipe under SDL_VIDEODRIVER=offscreen). Where none can
// be made they skip on a developer's machine; under CI=true a missing device is a failure, so a
// broken GL stack cannot pass as a run of skips.
#pragma once

#include <gtest/gtest.h>

/// True when CI=true is in the environment.
bool teDeviceRequired();

/// Ends the test that found no device: skipped, or failed under CI=true. The reason is streamed
/// after it, as after GTEST_SKIP(): `TE_SKIP_WITHOUT_DEVICE() << "no GL device";`
#define TE_SKIP_WITHOUT_DEVICE()                                                                              \
    return ::testing::internal::AssertHelper(teDeviceRequired() ? ::testing::TestPartResult::kFatalFailure \
                                                                : ::testing::TestPartResult::kSkip,         \
                                             __FILE__, __LINE__,                                             \
                                             teDeviceRequired() ? "CI=true: the test needs a device" : "") = \
        ::testing::Message()
