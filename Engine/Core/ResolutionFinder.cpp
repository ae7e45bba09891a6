/*
 * Sorts display modes into one bucket per aspect kind and picks from them by width. All
 * constructors end in Build, which leaves each bucket ordered from narrow to wide, and the
 * searches depend on that order. A search walks the kinds downwards and reads a bucket from its
 * wide end. When nothing fits, a computed 800 x 600 mode can stand in, so callers get a filled-in
 * mode even from an empty list.
 */
#include "Engine/Core/ResolutionFinder.h"

#include <algorithm>

#include "Engine/Core/AssertDialog.h"

namespace
{
const int kKindCount = NRF_CUSTOM + 1;

/// The mode used when the adapter offers nothing that fits.
teDisplayMode FallbackMode()
{
    return teResolutionFinder::FitModeToSize(800, 600, NRF_4_3);
}

/// A mode letterboxed to the height that keeps a kind's ratio at its width.
teDisplayMode Letterboxed(const teDisplayMode& mode, UINT usedHeight)
{
    teDisplayMode result;
    result.Width = mode.Width;
    result.Height = mode.Height;
    result.RefreshRate = mode.RefreshRate;
    result.Format = mode.Format;
    result.X = 0;
    // Needs usedHeight <= mode.Height, since the unsigned subtraction would wrap. A 1280 x 1024
    // mode used at 720 lines starts at Y = 152.
    result.Y = static_cast<INT>(static_cast<double>(mode.Height - usedHeight) * 0.5);
    result.UsedWidth = mode.Width;
    result.UsedHeight = usedHeight;
    result.AspectRatio = teClassifyAspect(mode.Width, usedHeight);
    return result;
}
} // namespace

int teClassifyAspect(UINT width, UINT height)
{
    if (height == 0)
        return NRF_CUSTOM;
    // The windows below allow about 0.001 either way: 1366 x 768 (1.7786) counts as 16:9, while
    // 1360 x 768 (1.7708) is custom.
    const float r = static_cast<float>(static_cast<double>(width) / static_cast<double>(height));
    if (r > 1.3323333f && r < 1.3343334f)
        return NRF_4_3;
    if (r > 1.249f && r < 1.251f)
        return NRF_5_4;
    if (r > 1.7767777f && r < 1.7787778f)
        return NRF_16_9;
    if (r > 1.599f && r < 1.601f)
        return NRF_16_10;
    return NRF_CUSTOM;
}

// The factors are float constants; the products are formed in double so that exact ratios come
// out whole (768 at 4:3 is 1024, 1080 at 16:9 is 1920).
UINT teHeightForWidth(UINT width, int kind)
{
    const double w = width;
    switch (kind)
    {
    case NRF_4_3: return static_cast<UINT>(w * 3.0 * double(0.25f));
    case NRF_5_4: return static_cast<UINT>(w * 4.0 * double(0.2f));
    case NRF_16_9: return static_cast<UINT>(w * 9.0 * double(0.0625f));
    case NRF_16_10: return static_cast<UINT>(w * 10.0 * double(0.0625f));
    default: return static_cast<UINT>(kind);
    }
}

UINT teWidthForHeight(UINT height, int kind)
{
    const double h = height;
    switch (kind)
    {
    // As a float, 1/3 lies slightly above its true value, so 768 lines give just over 1024 and
    // truncation loses no pixel. The same holds for 1/9 and 0.1 below.
    case NRF_4_3: return static_cast<UINT>(h * 4.0 * double(0.33333334f));
    case NRF_5_4: return static_cast<UINT>(h * 5.0 * double(0.25f));
    case NRF_16_9: return static_cast<UINT>(h * 16.0 * double(0.11111111f));
    case NRF_16_10: return static_cast<UINT>(h * 16.0 * double(0.1f));
    default: return static_cast<UINT>(kind);
    }
}

std::vector<D3DDISPLAYMODE> teResolutionFinder::AdapterModes(IDirect3D9* d3d)
{
    std::vector<D3DDISPLAYMODE> modes;
    if (!d3d)
        return modes;
    const UINT count = d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8);
    for (UINT i = 0; i < count; ++i)
    {
        D3DDISPLAYMODE mode{};
        if (SUCCEEDED(d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, D3DFMT_X8R8G8B8, i, &mode)))
            modes.push_back(mode);
    }
    return modes;
}

teResolutionFinder::teResolutionFinder(IDirect3DDevice9* device)
{
    IDirect3D9* d3d = nullptr;
    if (device && SUCCEEDED(device->GetDirect3D(&d3d)) && d3d)
    {
        Build(AdapterModes(d3d));
        // Released only after the modes are read, as the enumeration uses this object.
        d3d->Release(); // GetDirect3D took a reference
    }
    else
        Build({});
}

teResolutionFinder::teResolutionFinder(IDirect3D9* d3d)
{
    Build(AdapterModes(d3d));
}

teResolutionFinder::teResolutionFinder(const std::vector<D3DDISPLAYMODE>& adapterModes)
{
    Build(adapterModes);
}

void teResolutionFinder::Build(const std::vector<D3DDISPLAYMODE>& adapterModes)
{
    // Creates all five buckets up front, so indexing by kind is valid even when a kind has no
    // modes.
    m_buckets.assign(kKindCount, Bucket());
    for (const D3DDISPLAYMODE& m : adapterModes)
    {
        teDisplayMode mode;
        mode.Width = m.Width;
        mode.Height = m.Height;
        mode.RefreshRate = m.RefreshRate;
        mode.Format = m.Format;
        mode.UsedWidth = m.Width;
        mode.UsedHeight = m.Height;
        mode.AspectRatio = teClassifyAspect(m.Width, m.Height);
        m_buckets[mode.AspectRatio].push_back(mode);
    }
    // Stable, so modes of equal width stay in adapter order.
    for (Bucket& bucket : m_buckets)
        std::stable_sort(bucket.begin(), bucket.end(),
                         [](const teDisplayMode& a, const teDisplayMode& b) { return a.Width < b.Width; });
}

void teResolutionFinder::KeepRefreshRate(UINT rate)
{
    // Removal keeps the width order but may empty a bucket, which the searches allow for.
    for (Bucket& bucket : m_buckets)
        bucket.erase(std::remove_if(bucket.begin(), bucket.end(),
                                    [rate](const teDisplayMode& m) { return m.RefreshRate != rate; }),
                     bucket.end());
}

const teResolutionFinder::Bucket& teResolutionFinder::EnumerateModes(int format) const
{
    // Static, because the function returns a reference that must outlive the call.
    static const Bucket empty;
    const bool valid = format >= 0 && format <= NRF_CUSTOM;
    teAssertSite("Source/ResolutionFinder", 197, "teResolutionFinder::EnumerateModes", valid, "format <= NRF_CUSTOM",
                 "Invalid Resolution Format");
    return valid ? m_buckets[format] : empty;
}

teDisplayMode teResolutionFinder::FindClosestResolutionTo(UINT width, UINT height, bool keepAspect) const
{
    int kind = teClassifyAspect(width, height);
    // An exact match is returned whole, without letterboxing, whatever keepAspect says.
    for (const teDisplayMode& mode : m_buckets[kind])
        if (mode.Width == width && mode.Height == height)
            return mode;
    // The custom bucket serves exact matches only. A request for 1700 x 1000 starts at 16:10,
    // skips 1920 x 1200 as too wide and takes 1680 x 1050 if present.
    if (kind == NRF_CUSTOM)
        kind = NRF_16_10;

    for (int k = kind; k >= 0; --k)
    {
        const Bucket& bucket = m_buckets[k];
        for (auto it = bucket.rbegin(); it != bucket.rend(); ++it)
        {
            // Only the width is compared, so the chosen mode may be taller than asked.
            if (it->Width > width)
                continue;
            if (!keepAspect)
                return *it;
            const UINT usedHeight = teHeightForWidth(it->Width, k);
            // A mode too short for the ratio has no room for bars, and this check also protects
            // the subtraction in Letterboxed.
            if (usedHeight > it->Height)
                continue;
            return Letterboxed(*it, usedHeight);
        }
    }

    teAssertSite("Source/ResolutionFinder", 322, "teResolutionFinder::FindClosestResolutionTo", false, "arFound",
                 "No compatible resolution found on this system");
    // The narrowest 4:3 mode may still be wider than the request.
    return m_buckets[NRF_4_3].empty() ? FallbackMode() : m_buckets[NRF_4_3].front();
}

teDisplayMode teResolutionFinder::GetLargestMode() const
{
    // Kind goes before size: a 1280 x 800 mode wins over 1920 x 1080.
    for (int k = NRF_16_10; k >= NRF_4_3; --k)
        if (!m_buckets[k].empty())
            return m_buckets[k].back();
    return FallbackMode();
}

teDisplayMode teResolutionFinder::FitModeToSize(UINT width, UINT height, int kind)
{
    teDisplayMode mode;
    mode.Width = width;
    // The cap keeps the offset below from wrapping. At 16:9, a 1000 x 1000 window gives a height
    // of 562 and Y = 219, while 1920 x 600 is capped at 600 and classified as custom.
    mode.Height = std::min(teHeightForWidth(width, kind), height);
    mode.RefreshRate = 60;
    mode.Format = D3DFMT_X8R8G8B8;
    mode.X = 0;
    mode.Y = static_cast<INT>(static_cast<double>(height - mode.Height) * 0.5);
    mode.UsedWidth = width;
    // Height is already the fitted height here, whereas Letterboxed keeps the full mode height
    // beside the used one.
    mode.UsedHeight = mode.Height;
    mode.AspectRatio = teClassifyAspect(width, mode.Height);
    return mode;
}
