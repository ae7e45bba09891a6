// Display modes. teResolutionFinder collects the primary adapter's modes, sorts them into five
// buckets by aspect ratio (4:3, 5:4, 16:9, 16:10, any other) and answers which mode comes closest
// to a wanted size, letterboxed to keep a ratio. The window manager builds it with the device and
// keeps only the 60 Hz modes; its window procedure uses the aspect helpers to hold 16:9 while the
// window is resized.
//
// Modes come from IDirect3D9 (GetAdapterModeCount / EnumAdapterModes in D3DFMT_X8R8G8B8); tests
// hand the finder a list of adapter modes instead.
#pragma once

#include <vector>

#include "Platform/D3D9/D3D9.h"

/// Aspect kinds, the `format` of the finder's checks.
enum teResolutionFormat
{
    NRF_4_3 = 0,
    NRF_5_4 = 1,
    NRF_16_9 = 2,
    NRF_16_10 = 3,
    NRF_CUSTOM = 4, ///< any other ratio
};

/// A display mode and the area of it that keeps an aspect ratio (a viewport: offset, size, depth).
struct teDisplayMode
{
    UINT Width = 0;       ///< pixels
    UINT Height = 0;      ///< pixels
    UINT RefreshRate = 0; ///< Hz
    D3DFORMAT Format = D3DFMT_X8R8G8B8;
    INT X = 0;            ///< left edge of the used area
    INT Y = 0;            ///< top edge of the used area (the letterbox bar's height)
    UINT UsedWidth = 0;   ///< width of the area that keeps the aspect
    UINT UsedHeight = 0;  ///< height of that area
    float MinZ = 0.0f;
    float MaxZ = 1.0f;
    INT AspectRatio = NRF_CUSTOM; ///< kind of UsedWidth / UsedHeight
};

/// The kind of width / height: 4:3, 5:4, 16:9 (1366 x 768 too), 16:10, else NRF_CUSTOM.
int teClassifyAspect(UINT width, UINT height);
/// The height that gives the kind's ratio at this width, truncated (kinds 0-3; any other kind
/// returns the kind number).
UINT teHeightForWidth(UINT width, int kind);
/// The width that gives the kind's ratio at this height, truncated (kinds 0-3; any other kind
/// returns the kind number).
UINT teWidthForHeight(UINT height, int kind);

class teResolutionFinder
{
public:
    typedef std::vector<teDisplayMode> Bucket;

    /// Enumerates the default adapter's X8R8G8B8 modes through the device's Direct3D object
    /// (released again); a mode whose enumeration fails is left out. The device is not retained.
    explicit teResolutionFinder(IDirect3DDevice9* device);
    /// The same from a Direct3D object (borrowed: not retained, not released).
    explicit teResolutionFinder(IDirect3D9* d3d);
    /// Builds the buckets from a list of adapter modes, in adapter order.
    explicit teResolutionFinder(const std::vector<D3DDISPLAYMODE>& adapterModes);

    /// Removes from every bucket the modes of another refresh rate; the rest keep their order.
    void KeepRefreshRate(UINT rate);
    /// The bucket of a kind, narrowest first. A kind outside 0-4 is asserted and gives an empty
    /// bucket.
    const Bucket& EnumerateModes(int format) const;
    /// The mode closest to width x height: an exact mode of the same kind, else the widest mode
    /// not wider than asked in the kind's bucket or a lower one (16:10 falls back to 16:9, 5:4,
    /// 4:3; any other ratio counts as 16:10), letterboxed to that bucket's ratio with keepAspect.
    /// Nothing found is asserted and gives the narrowest 4:3 mode, or 800 x 600 with none.
    teDisplayMode FindClosestResolutionTo(UINT width, UINT height, bool keepAspect) const;
    /// The widest mode of the highest non-empty bucket of 16:10, 16:9, 5:4, 4:3; 800 x 600 when
    /// all four are empty.
    teDisplayMode GetLargestMode() const;
    /// The mode that shows the kind's ratio inside a window of width x height: full width, the
    /// kind's height (at most height), centred vertically. Uses no finder state.
    static teDisplayMode FitModeToSize(UINT width, UINT height, int kind);

private:
    static std::vector<D3DDISPLAYMODE> AdapterModes(IDirect3D9* d3d);
    void Build(const std::vector<D3DDISPLAYMODE>& adapterModes);

    std::vector<Bucket> m_buckets; ///< five, one per kind in kind order
};
