// libFuzzer target for the bonus level's section file: the input is searched for the first
// sections and each is read. Besides crashes and sanitizer reports, a find is a blue or ring
// count that no section can hold (below 0 or above its 256 cells).
#include <cstdio>
#include <cstdlib>

#include "Fuzz/FuzzFolder.h"
#include "Vexil/BlueSphere/BlueSphereSection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnterFolder("sphere_section");
    for (int section = 0; section < 3; ++section)
    {
        FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
        if (!file)
            return 0;
        const vxSphereSectionData read = vxReadSphereSection(file, section);
        std::fclose(file);
        if ((read.hasBlue && (read.blueCount < 0 || read.blueCount > 256)) ||
            (read.hasRings && (read.ringCount < 0 || read.ringCount > 256)) ||
            (!read.hasBlue && read.blueCount != 0) || (!read.hasRings && read.ringCount != 0))
            std::abort();
    }
    fuzz::LeaveRun();
    return 0;
}
