#include "render3d/fillers.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "math/fixed.h"

namespace render3d {

namespace {

using display::CanvasHeight;
using display::CanvasWidth;

// What a filler interpolates: nothing, one intensity carried as i << 16, or
// u and v carried as t << 12 (16.16 texels from 1/16 texels).
enum class Kind { Flat, Shaded, Affine };

template <Kind K>
constexpr int AttributeCount = K == Kind::Flat ? 0 : (K == Kind::Shaded ? 1 : 2);

// Intensities are whole levels (i << 16); texture coordinates arrive in
// sixteenths (t << 12).
template <Kind K>
constexpr int AttributeShift = K == Kind::Shaded ? 16 : 12;

// Left shift as the show's 32-bit registers do it: bits past 31 are lost.
constexpr std::int32_t Shl(std::int32_t value, int bits) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) << bits);
}

// Truncating division that wraps like the rest of the arithmetic: the one
// quotient out of range, INT32_MIN / -1, wraps to INT32_MIN instead of
// trapping. divisor must not be 0.
constexpr std::int32_t Divide(std::int32_t dividend, std::int32_t divisor) {
    if (divisor == -1) return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(dividend));
    return dividend / divisor;
}

// The ceiling of y / 16: the first pixel row at or below a vertex.
constexpr std::int32_t RowBelow(std::int32_t y) { return (y + 15) >> 4; }

template <Kind K>
struct Vertex {
    std::int32_t x, y;
    std::array<std::int32_t, AttributeCount<K>> t;
};

// Change per pixel row, 16.16, of x and of each attribute along one edge.
template <Kind K>
struct Slopes {
    std::int32_t x = 0;
    std::array<std::int32_t, AttributeCount<K>> t{};
};

template <Kind K>
Slopes<K> EdgeSlopes(const Vertex<K>& from, const Vertex<K>& to) {
    Slopes<K> slopes;
    const std::int32_t dy = to.y - from.y;
    if (dy == 0) return slopes;
    if constexpr (K == Kind::Flat) {
        slopes.x = Divide(Shl(to.x - from.x, 16), dy);
    } else {
        // One division per edge: 1/dy in 20 fractional bits, then products.
        const std::int32_t inv = 1048576 / dy;
        slopes.x = ((to.x - from.x) * inv) >> 4;
        for (int k = 0; k < AttributeCount<K>; ++k) {
            const std::int32_t product = (to.t[k] - from.t[k]) * inv;
            slopes.t[k] = K == Kind::Shaded ? product : product >> 4;
        }
    }
    return slopes;
}

// An edge walked row by row: its values at `row`, and its slopes.
template <Kind K>
struct Edge {
    std::int32_t row;
    std::int32_t x;
    std::array<std::int32_t, AttributeCount<K>> t;
    Slopes<K> slope;
};

// Starts an edge leaving p at the first pixel row below it, moved down by
// the 0..15 sixteenths between the vertex and that row.
template <Kind K>
Edge<K> StartEdge(const Vertex<K>& p, const Slopes<K>& slope) {
    Edge<K> edge{RowBelow(p.y), 0, {}, slope};
    const std::int32_t pre = ((p.y + 15) & ~15) - p.y;
    edge.x = Shl(p.x, 12) + ((pre * slope.x) >> 4);
    for (int k = 0; k < AttributeCount<K>; ++k) {
        edge.t[k] = Shl(p.t[k], AttributeShift<K>) + ((pre * slope.t[k]) >> 4);
    }
    return edge;
}

// Moves an edge to row r in one step: start + (r - start row) x slope wraps
// to exactly what stepping every row in between would give.
template <Kind K>
void AdvanceEdge(Edge<K>& edge, std::int32_t r) {
    const std::int32_t rows = r - edge.row;
    edge.x += rows * edge.slope.x;
    for (int k = 0; k < AttributeCount<K>; ++k) edge.t[k] += rows * edge.slope.t[k];
    edge.row = r;
}

template <Kind K>
void StepEdge(Edge<K>& edge) {
    edge.x += edge.slope.x;
    for (int k = 0; k < AttributeCount<K>; ++k) edge.t[k] += edge.slope.t[k];
    ++edge.row;
}

// One row's span: pixels first .. last - 1 (already clipped to the canvas),
// with the left edge as it stands in this row and firstUnclipped, the
// ceiling of its x before clipping.
struct Span {
    std::uint8_t* row;
    std::int32_t firstUnclipped, first, last;
};

// Draws rows from .. to - 1 of one part between two edges, clipped to the
// canvas. Rows above it are skipped in one step.
template <Kind K, class Paint>
void DrawPart(display::Canvas& canvas, Edge<K>& left, Edge<K>& right, std::int32_t from, std::int32_t to,
              const Paint& paint) {
    const std::int32_t first = std::max(from, std::int32_t{0});
    const std::int32_t last = std::min(to, std::int32_t{CanvasHeight});
    if (first >= last) return;
    AdvanceEdge(left, first);
    AdvanceEdge(right, first);
    for (std::int32_t r = first; r < last; ++r) {
        // Ceilings of the 16.16 edge positions: left inclusive, right exclusive.
        const std::int32_t xl = (left.x + 65535) >> 16;
        const std::int32_t xr = (right.x + 65535) >> 16;
        const std::int32_t clippedLeft = std::max(xl, std::int32_t{0});
        const std::int32_t clippedRight = std::min(xr, std::int32_t{CanvasWidth});
        if (clippedLeft < clippedRight) {
            paint(Span{canvas.data() + r * CanvasWidth, xl, clippedLeft, clippedRight}, left);
        }
        StepEdge(left);
        StepEdge(right);
    }
}

// Per-pixel change of each attribute along x, constant over the triangle.
template <Kind K>
using Gradients = std::array<std::int32_t, AttributeCount<K>>;

// From the span width at B's height between the two edges leaving A.
template <Kind K>
Gradients<K> GradientsFromEdges(std::int32_t heightAB, const Slopes<K>& left, const Slopes<K>& right) {
    Gradients<K> gradients{};
    if constexpr (K != Kind::Flat) {
        using math::FixMul;
        const std::int32_t h = Shl(heightAB, 12);
        const std::int32_t w4 = (FixMul(h, right.x) - FixMul(h, left.x)) >> 2;
        // About 1 / width in 16.16.
        const std::int32_t reciprocal = w4 == 0 ? 1 : Divide(1073741824, w4);
        for (int k = 0; k < AttributeCount<K>; ++k) {
            gradients[k] = FixMul(FixMul(h, right.t[k]) - FixMul(h, left.t[k]), reciprocal);
        }
    }
    return gradients;
}

// No rows between A and B (a flat or nearly flat top): from those two
// vertices directly, `from` being the one the left edge leaves.
template <Kind K>
Gradients<K> GradientsFromTop(const Vertex<K>& from, const Vertex<K>& to) {
    Gradients<K> gradients{};
    if constexpr (K != Kind::Flat) {
        const std::int32_t dx = to.x - from.x;
        const std::int32_t q = dx == 0 ? 1 : 1048576 / dx;
        for (int k = 0; k < AttributeCount<K>; ++k) {
            const std::int32_t dt = to.t[k] - from.t[k];
            if (K == Kind::Shaded) {
                gradients[k] = dt * q;
            } else {
                gradients[k] = dx == 0 ? 1 : (dt * q) >> 4;
            }
        }
    }
    return gradients;
}

// The scan conversion all three fillers share; paint writes one span.
template <Kind K, class Paint>
void ScanTriangle(display::Canvas& canvas, Vertex<K> a, Vertex<K> b, Vertex<K> c, const Paint& paint) {
    // Three conditional swaps: equal y values keep their incoming order.
    if (b.y < a.y) std::swap(a, b);
    if (c.y < b.y) std::swap(b, c);
    if (b.y < a.y) std::swap(a, b);

    const Slopes<K> slopeAB = EdgeSlopes(a, b);
    const Slopes<K> slopeAC = EdgeSlopes(a, c);
    const Slopes<K> slopeBC = EdgeSlopes(b, c);
    const std::int32_t rowA = RowBelow(a.y), rowB = RowBelow(b.y), rowC = RowBelow(c.y);

    Edge<K> ac = StartEdge(a, slopeAC);
    Edge<K> bc = StartEdge(b, slopeBC);
    if (rowB > rowA) {
        Edge<K> ab = StartEdge(a, slopeAB);
        const bool acIsLeft = slopeAB.x > slopeAC.x;
        const Gradients<K> gradients = acIsLeft ? GradientsFromEdges(b.y - a.y, slopeAC, slopeAB)
                                                : GradientsFromEdges(b.y - a.y, slopeAB, slopeAC);
        auto paintSpan = [&](const Span& span, const Edge<K>& left) { paint(span, left, gradients); };
        // BC takes AB's side below B; AC runs on through both parts.
        if (acIsLeft) {
            DrawPart(canvas, ac, ab, rowA, rowB, paintSpan);
            DrawPart(canvas, ac, bc, rowB, rowC, paintSpan);
        } else {
            DrawPart(canvas, ab, ac, rowA, rowB, paintSpan);
            DrawPart(canvas, bc, ac, rowB, rowC, paintSpan);
        }
    } else {
        const bool bcIsLeft = slopeAC.x < slopeBC.x;
        const Gradients<K> gradients = bcIsLeft ? GradientsFromTop(b, a) : GradientsFromTop(a, b);
        auto paintSpan = [&](const Span& span, const Edge<K>& left) { paint(span, left, gradients); };
        if (bcIsLeft) {
            DrawPart(canvas, bc, ac, rowB, rowC, paintSpan);
        } else {
            DrawPart(canvas, ac, bc, rowB, rowC, paintSpan);
        }
    }
}

// Each attribute's value at the span's first drawn pixel: from the left
// edge across the part of a pixel up to the first pixel's corner (the split
// shifts keep the product in 32 bits), then past any clipped pixels.
template <Kind K>
std::array<std::int32_t, AttributeCount<K>> SpanStart(const Span& span, const Edge<K>& left,
                                                      const Gradients<K>& gradients) {
    std::array<std::int32_t, AttributeCount<K>> values{};
    const std::int32_t fraction = (Shl(span.firstUnclipped, 16) - left.x) >> 9;
    for (int k = 0; k < AttributeCount<K>; ++k) {
        values[k] = left.t[k] + ((fraction * gradients[k]) >> 7);
        if (span.firstUnclipped < 0) values[k] += (-span.firstUnclipped) * gradients[k];
    }
    return values;
}

}  // namespace

void FillFlatTriangle(display::Canvas& canvas, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                      std::int32_t x2, std::int32_t y2, std::uint8_t colour) {
    using V = Vertex<Kind::Flat>;
    ScanTriangle<Kind::Flat>(canvas, V{x0, y0, {}}, V{x1, y1, {}}, V{x2, y2, {}},
                             [colour](const Span& span, const Edge<Kind::Flat>&, const Gradients<Kind::Flat>&) {
                                 std::memset(span.row + span.first, colour,
                                             static_cast<std::size_t>(span.last - span.first));
                             });
}

void FillShadedTriangle(display::Canvas& canvas, const display::ColourRamp& ramp, std::int32_t x0,
                        std::int32_t y0, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                        std::int32_t i0, std::int32_t i1, std::int32_t i2) {
    using V = Vertex<Kind::Shaded>;
    ScanTriangle<Kind::Shaded>(
        canvas, V{x0, y0, {i0}}, V{x1, y1, {i1}}, V{x2, y2, {i2}},
        [&ramp](const Span& span, const Edge<Kind::Shaded>& left, const Gradients<Kind::Shaded>& gradients) {
            std::int32_t value = SpanStart(span, left, gradients)[0];
            const std::int32_t step = gradients[0];
            // Values a rounding step past 255 at the edges wrap around the ramp.
            for (std::int32_t x = span.first; x < span.last; ++x) {
                span.row[x] = ramp[(value >> 20) & 15];
                value += step;
            }
        });
}

void FillAffineTriangle(display::Canvas& canvas, TexturePage texture, std::int32_t x0, std::int32_t y0,
                        std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t u0,
                        std::int32_t v0, std::int32_t u1, std::int32_t v1, std::int32_t u2, std::int32_t v2) {
    using V = Vertex<Kind::Affine>;
    ScanTriangle<Kind::Affine>(
        canvas, V{x0, y0, {u0, v0}}, V{x1, y1, {u1, v1}}, V{x2, y2, {u2, v2}},
        [texture](const Span& span, const Edge<Kind::Affine>& left, const Gradients<Kind::Affine>& gradients) {
            auto [u, v] = SpanStart(span, left, gradients);
            const std::int32_t du = gradients[0], dv = gradients[1];
            // u and v wrap at 256 texels each: the page tiles.
            for (std::int32_t x = span.first; x < span.last; ++x) {
                span.row[x] = texture[static_cast<std::size_t>(((v >> 16) & 255) * 256 + ((u >> 16) & 255))];
                u += du;
                v += dv;
            }
        });
}

}  // namespace render3d
