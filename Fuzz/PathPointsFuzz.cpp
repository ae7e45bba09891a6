// libFuzzer target for path points ("<SizeN,x,y,z,...>", the form paths and rails keep in level
// files). Besides crashes and sanitizer reports, a find is a point that is not finite or beyond
// the reader's range, or points appended by a read that answered false.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Engine/Scene/UseLine.h"
#include "Fuzz/Checks.h"
#include "Fuzz/FuzzFolder.h"

namespace
{
class Path : public teUseLine
{
public:
    std::vector<D3DXVECTOR3>& GetPoints() override { return m_points; }
    void AddPoint(const D3DXVECTOR3& point) override { m_points.push_back(point); }

private:
    std::vector<D3DXVECTOR3> m_points;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::EnterFolder("path_points");
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file)
        return 0;
    Path path;
    // Read as a level file holds them: one path after another until one is refused.
    while (path.GetPoints().size() < static_cast<size_t>(4 * teUseLineMaxPoints))
    {
        const size_t before = path.GetPoints().size();
        const bool read = path.ReadText(file);
        if (!read && path.GetPoints().size() != before)
            std::abort();
        if (!read)
            break;
    }
    std::fclose(file);
    for (const D3DXVECTOR3& p : path.GetPoints())
        fuzz::CheckFinite(p, teUseLineMaxCoordinate);
    fuzz::LeaveRun();
    return 0;
}
