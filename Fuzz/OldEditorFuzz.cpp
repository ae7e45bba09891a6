// libFuzzer target for the older editor's level files ("LEDSAVE", a count, then one
// "<x,y,z,kind,p1,...,p7,subKind>" a record). Besides crashes and sanitizer reports, a find is a
// record with a number that is not finite or beyond the range every later int conversion takes.
#include <cstdio>
#include <cstdlib>

#include "Editor/Editor.h"
#include "Fuzz/Checks.h"
#include "Fuzz/FuzzFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnterFolder("old_editor");
    fuzz::WriteFile("old.txt", data, size);
    FILE* file = std::fopen("old.txt", "r");
    if (!file)
        std::abort();
    const std::vector<teEditorRecord> records = teReadEditorRecords(file, L"old.txt");
    std::fclose(file);
    for (const teEditorRecord& r : records)
        fuzz::CheckFinite({r.x, r.y, r.z, r.p1, r.p2, r.p3, r.p4, r.p5, r.p6, r.p7}, teMostEditorMagnitude);
    fuzz::LeaveRun();
    return 0;
}
