// A test that finds no device skips on a developer's machine and fails under CI=true, so a broken
// GL stack on the CI machine shows as failures, not as a run of skips.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Tests/Support/NoDevice.h"

namespace
{

void MissingDevice()
{
    TE_SKIP_WITHOUT_DEVICE() << "no GL device";
}

/// The result MissingDevice reports with CI set to value (unset when null).
::testing::TestPartResult ReportedWith(const char* value)
{
    const char* before = std::getenv("CI");
    const std::string saved = before ? before : "";
    if (value)
        setenv("CI", value, 1);
    else
        unsetenv("CI");
    ::testing::TestPartResultArray results;
    {
        const ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        MissingDevice();
    }
    if (before)
        setenv("CI", saved.c_str(), 1);
    else
        unsetenv("CI");
    EXPECT_EQ(results.size(), 1);
    return results.size() ? results.GetTestPartResult(0)
                          : ::testing::TestPartResult(::testing::TestPartResult::kSuccess, "", 0, "");
}

TEST(NoDevice, SkipsOnADevelopersMachineAndFailsUnderCi)
{
    const struct
    {
        const char* ci;
        bool fails;
    } cases[] = {{nullptr, false}, {"false", false}, {"1", false}, {"true", true}};
    for (const auto& c : cases)
    {
        const ::testing::TestPartResult result = ReportedWith(c.ci);
        const std::string what = c.ci ? c.ci : "unset";
        EXPECT_EQ(result.fatally_failed(), c.fails) << "CI=" << what;
        EXPECT_EQ(result.skipped(), !c.fails) << "CI=" << what;
        EXPECT_NE(std::string(result.message()).find("no GL device"), std::string::npos) << result.message();
    }
}

} // namespace
