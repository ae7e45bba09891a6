/*
 * Only the exact text "true" counts, so an unset variable or "1" means skipping.
 */
#include "Tests/Support/NoDevice.h"

#include <cstdlib>
#include <cstring>

bool teDeviceRequired()
{
    const char* ci = std::getenv("CI");
    return ci && std::strcmp(ci, "true") == 0;
}
