#pragma once
// Painter's order without comparisons: a byte-wise radix sort (least
// significant byte first) of 32-bit keys taken as unsigned, then reversed,
// so the greatest key (the farthest) comes first and equal keys come out in reverse list order. A
// negative key counts as huge and sorts first. The first scratch list is
// display::SortScratchA(), shared with the load buffer and ScratchScreen.

#include <cstdint>
#include <span>

namespace render3d {

// The most elements one sort orders; a longer list is cut to this.
inline constexpr int SortCapacity = 4096;

// Writes the first count face indices of list to dst far to near, the key
// of face f being (d0 + d1 + d2) / 3 of its projected vertices (wrapping
// sum, truncating division). Returns how many it wrote: count cut to
// SortCapacity and the spans' sizes, less any face whose indices fall
// outside faces or projected (those are dropped). count <= 0 writes nothing.
int SortFacesByDepth(std::span<const std::int32_t> list, std::span<const std::int32_t> projected,
                     std::span<const std::int32_t> faces, std::span<std::int32_t> dst, int count);

// The same for points: the key of point p is its own depth, projected[3p + 2].
int SortPointsByDepth(std::span<const std::int32_t> list, std::span<const std::int32_t> projected,
                      std::span<std::int32_t> dst, int count);

}  // namespace render3d
