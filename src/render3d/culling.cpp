/*
 * Filters a list of projected triangles down to those worth drawing. IsFaceVisible rejects a
 * triangle lying wholly past one canvas edge, wound backwards, or with a vertex too near.
 * CollectVisibleFaces looks up each listed face's three vertex indices in faces and their (x, y,
 * depth) triples in projected, then applies that test.
 */
#include "render3d/culling.h"

#include <algorithm>

#include "display/canvas.h"

namespace render3d {

namespace {

// Projected coordinates are in 1/16 pixel, so a canvas 160 pixels wide gives 2560.
constexpr std::int32_t ScreenWidth = display::CanvasWidth * 16;
constexpr std::int32_t ScreenHeight = display::CanvasHeight * 16;

// Whether triple number index (elements 3i..3i+2) lies inside the span.
bool HoldsTriple(std::span<const std::int32_t> array, std::int32_t index) {
    // The division drops a trailing partial triple: a span of 7 holds triples 0 and 1 only.
    return index >= 0 && static_cast<std::size_t>(index) < array.size() / 3;
}

}  // namespace

int IsFaceVisible(std::int32_t x0, std::int32_t y0, std::int32_t d0, std::int32_t x1, std::int32_t y1,
                  std::int32_t d1, std::int32_t x2, std::int32_t y2, std::int32_t d2) {
    // Each test drops a triangle only when all three vertices lie past the same edge; one
    // straddling an edge passes.
    if (x0 < 0 && x1 < 0 && x2 < 0) return 0;
    if (x0 >= ScreenWidth && x1 >= ScreenWidth && x2 >= ScreenWidth) return 0;
    if (y0 < 0 && y1 < 0 && y2 < 0) return 0;
    if (y0 >= ScreenHeight && y1 >= ScreenHeight && y2 >= ScreenHeight) return 0;
    // Screen y points down, so front faces run clockwise: a negative cross
    // product is a back face. Wrapping 32-bit, like every frame's arithmetic.
    if ((x2 - x0) * (y2 - y1) - (y2 - y0) * (x2 - x1) < 0) return 0;
    if (d0 <= NearLimit || d1 <= NearLimit || d2 <= NearLimit) return 0;
    return 1;
}

int CollectVisibleFaces(std::span<const std::int32_t> list, std::span<const std::int32_t> projected,
                        std::span<const std::int32_t> faces, std::span<std::int32_t> dst, int count) {
    if (count <= 0) return 0;
    const std::size_t n = std::min(static_cast<std::size_t>(count), list.size());
    std::size_t visible = 0;
    // Once dst is full the remaining faces are not examined, so the count never exceeds
    // dst.size().
    for (std::size_t i = 0; i < n && visible < dst.size(); ++i) {
        const std::int32_t f = list[i];
        if (!HoldsTriple(faces, f)) continue;
        const std::int32_t p = faces[3 * f], q = faces[3 * f + 1], r = faces[3 * f + 2];
        if (!HoldsTriple(projected, p) || !HoldsTriple(projected, q) || !HoldsTriple(projected, r)) continue;
        if (IsFaceVisible(projected[3 * p], projected[3 * p + 1], projected[3 * p + 2], projected[3 * q],
                          projected[3 * q + 1], projected[3 * q + 2], projected[3 * r], projected[3 * r + 1],
                          projected[3 * r + 2])) {
            dst[visible++] = f;
        }
    }
    return static_cast<int>(visible);
}

}  // namespace render3d
