#include "render3d/depth_correct_filler.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "display/canvas.h"

namespace render3d {

namespace {

using display::CanvasHeight;
using display::CanvasWidth;

// floor(x + 0.5) as an int, like RoundToInt, for any double: a value past
// the int range (or NaN, from an absurd triangle) gives INT32_MIN, as the
// processor's own conversion does, instead of undefined behaviour.
std::int32_t RoundToIndex(double x) {
    const double rounded = std::floor(x + 0.5);
    if (rounded >= -2147483648.0 && rounded < 2147483648.0) return static_cast<std::int32_t>(rounded);
    return INT32_MIN;
}

struct Vertex {
    double x, y, iz, uz, vz;
};

// x, 1/depth, u/depth, v/depth: what is interpolated along an edge.
struct EdgeValues {
    double x, iz, uz, vz;
};

EdgeValues Gradients(const Vertex& from, const Vertex& to) {
    const double dy = to.y - from.y;
    // A flat edge draws no row of its own; its gradients are never stepped.
    if (dy == 0.0) return {1.0, 1.0, 1.0, 1.0};
    return {(to.x - from.x) / dy, (to.iz - from.iz) / dy, (to.uz - from.uz) / dy, (to.vz - from.vz) / dy};
}

EdgeValues StartAt(const Vertex& p, const EdgeValues& g, double pre) {
    return {p.x + pre * g.x, p.iz + pre * g.iz, p.uz + pre * g.uz, p.vz + pre * g.vz};
}

void Step(EdgeValues& e, const EdgeValues& g) {
    e.x += g.x;
    e.iz += g.iz;
    e.uz += g.uz;
    e.vz += g.vz;
}

// The rows from .. to - 1 between two edges; rows above the canvas still
// step the edges, one row at a time, so every drawn row sees exactly the
// sums it would have anyway. Rows past the canvas's bottom are not walked.
void DrawRows(display::Canvas& canvas, TexturePage texture, EdgeValues& left, const EdgeValues& leftGradients,
              EdgeValues& right, const EdgeValues& rightGradients, double from, double to) {
    const double last = std::min(to, static_cast<double>(CanvasHeight));
    for (double r = from; r < last; r += 1.0) {
        if (r >= 0.0) {
            DrawPerspectiveSpan(canvas, left.x, right.x, left.iz, left.uz, left.vz, right.iz, right.uz, right.vz,
                                static_cast<int>(r), texture);
        }
        Step(left, leftGradients);
        Step(right, rightGradients);
    }
}

}  // namespace

void FillPerspectiveTriangle(display::Canvas& canvas, TexturePage texture, std::int32_t x0, std::int32_t y0,
                             std::int32_t d0, std::int32_t x1, std::int32_t y1, std::int32_t d1, std::int32_t x2,
                             std::int32_t y2, std::int32_t d2, std::int32_t u0, std::int32_t v0, std::int32_t u1,
                             std::int32_t v1, std::int32_t u2, std::int32_t v2) {
    if (d0 == 0 || d1 == 0 || d2 == 0) return;
    auto vertex = [](std::int32_t x, std::int32_t y, std::int32_t d, std::int32_t u, std::int32_t v) {
        const double iz = 1.0 / (d * (1.0 / 65536.0));
        return Vertex{x * 0.0625, y * 0.0625, iz, u * 0.0625 * iz, v * 0.0625 * iz};
    };
    Vertex a = vertex(x0, y0, d0, u0, v0);
    Vertex b = vertex(x1, y1, d1, u1, v1);
    Vertex c = vertex(x2, y2, d2, u2, v2);
    if (b.y < a.y) std::swap(a, b);
    if (c.y < a.y) std::swap(a, c);
    if (c.y < b.y) std::swap(b, c);

    const EdgeValues gAB = Gradients(a, b), gAC = Gradients(a, c), gBC = Gradients(b, c);
    // A flat top has no AB slope to compare with, so the lower edges decide.
    const bool acIsLeft = a.y == b.y ? !(gAC.x < gBC.x) : gAC.x <= gAB.x;

    const double topRow = std::ceil(a.y), middleRow = std::ceil(b.y), bottomRow = std::ceil(c.y);
    EdgeValues ac = StartAt(a, gAC, topRow - a.y);
    if (topRow != middleRow) {
        EdgeValues ab = StartAt(a, gAB, topRow - a.y);
        // If this part runs past the canvas's bottom, AC stops stepping
        // there, but then the lower part has no row on the canvas either.
        if (acIsLeft) {
            DrawRows(canvas, texture, ac, gAC, ab, gAB, topRow, middleRow);
        } else {
            DrawRows(canvas, texture, ab, gAB, ac, gAC, topRow, middleRow);
        }
    }
    EdgeValues bc = StartAt(b, gBC, middleRow - b.y);
    if (acIsLeft) {
        DrawRows(canvas, texture, ac, gAC, bc, gBC, middleRow, bottomRow);
    } else {
        DrawRows(canvas, texture, bc, gBC, ac, gAC, middleRow, bottomRow);
    }
}

void DrawPerspectiveSpan(display::Canvas& canvas, double xa, double xb, double iza, double uza, double vza,
                         double izb, double uzb, double vzb, int row, TexturePage texture) {
    const double width = xb - xa;
    if (!(width > 0.0)) return;
    const double first = std::max(0.0, std::ceil(xa));
    const double end = std::min(static_cast<double>(CanvasWidth), std::ceil(xb));
    if (end < 0.0 || first >= CanvasWidth || row < 0 || row >= CanvasHeight || first >= end) return;

    // From xa to the first drawn pixel: its ceiling, or column 0 when clipped.
    const double pre = xa < 0.0 ? -xa : std::ceil(xa) - xa;
    const double stepIz = (izb - iza) / width, stepUz = (uzb - uza) / width, stepVz = (vzb - vza) / width;
    double iz = iza + pre * stepIz, uz = uza + pre * stepUz, vz = vza + pre * stepVz;

    std::uint8_t* pixels = canvas.data() + row * CanvasWidth;
    for (int x = static_cast<int>(first); x < static_cast<int>(end); ++x) {
        const double z = 1.0 / iz;
        const std::int32_t column = RoundToIndex(uz * z);
        const std::int32_t texelRow = RoundToIndex(vz * z);
        // The whole index wraps, so a column past 255 runs into the next row.
        const std::uint32_t index = (static_cast<std::uint32_t>(texelRow) << 8) + static_cast<std::uint32_t>(column);
        pixels[x] = texture[index & 0xFFFF];
        iz += stepIz;
        uz += stepUz;
        vz += stepVz;
    }
}

}  // namespace render3d
