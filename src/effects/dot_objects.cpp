#include "effects/dot_objects.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "math/trig.h"
#include "render3d/depth_sort.h"
#include "render3d/transform.h"

namespace effects {

std::array<PointCloud, CloudCount> PointClouds{};

// clang-format off
const std::array<std::uint8_t, 64> DotPattern = {
    0, 0,  0,  0,  0,  0, 0, 0,
    0, 0,  0,  3,  3,  0, 0, 0,
    0, 0, 15, 15,  3,  3, 0, 0,
    0, 3, 15, 15,  3,  3, 3, 0,
    0, 3,  3,  3,  3, 11, 3, 0,
    0, 0,  3,  3, 11,  3, 0, 0,
    0, 0,  0,  3,  3,  0, 0, 0,
    0, 0,  0,  0,  0,  0, 0, 0,
};

const std::array<std::uint8_t, 64> DotMask = {
    0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF,
    0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF,
    0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF,
};
// clang-format on

namespace {

constexpr int SpriteSize = 8;
// The view: centre of the canvas in 1/16 pixel, camera 5 units back.
constexpr std::int32_t CentreX = 1280;
constexpr std::int32_t CentreY = 800;
constexpr math::Fixed CameraZ = -327680;
// Balls drop this many rows below their place at the bottom of a bounce.
constexpr std::int32_t BounceRows = 140;

// The sprite's rows as 8-byte words in memory order, for whole-row writes.
std::array<std::uint64_t, SpriteSize> PackRows(const std::array<std::uint8_t, 64>& table) {
    std::array<std::uint64_t, SpriteSize> rows{};
    for (int r = 0; r < SpriteSize; ++r) std::memcpy(&rows[r], table.data() + 8 * r, sizeof rows[r]);
    return rows;
}
const std::array<std::uint64_t, SpriteSize> MaskRows = PackRows(DotMask);
const std::array<std::uint64_t, SpriteSize> PatternRows = PackRows(DotPattern);

// One frame's work arrays.
std::array<std::int32_t, 3 * MaxCloudPoints> TransformedPoints{};
std::array<std::int32_t, 3 * MaxCloudPoints> ProjectedPoints{};
std::array<std::int32_t, MaxCloudPoints> DrawOrder{};

void AddPoint(PointCloud& cloud, std::int32_t x, std::int32_t y, std::int32_t z) {
    const int i = cloud.count++;
    cloud.points[3 * i] = x;
    cloud.points[3 * i + 1] = y;
    cloud.points[3 * i + 2] = z;
    cloud.order[i] = i;
}

void BuildCubeGrid(PointCloud& cloud) {
    for (int z = 0; z < 16; ++z)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) AddPoint(cloud, -61440 + 8192 * x, -61440 + 8192 * y, -61440 + 8192 * z);
}

// Major radius 1.0 about the y axis, tube radius 0.5.
void BuildTorus(PointCloud& cloud) {
    using math::CosTab;
    using math::SinTab;
    for (int k = 0; k < 4096; k += 64) {
        const std::int32_t sk = SinTab[k] >> 8, ck = CosTab[k] >> 8;
        for (int j = 0; j < 4096; j += 128) {
            const std::int32_t r = ((SinTab[j] / 2) + 65536) >> 8;
            AddPoint(cloud, r * sk, CosTab[j] / 2, r * ck);
        }
    }
}

// Six 8x8x8 blocks around an empty centre: -x, +x, -y, +y, -z, +z.
void BuildCross(PointCloud& cloud) {
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign : {-1, 1}) {
            // Along its own axis a block runs from 0.5 to 1.375 units out.
            const std::int32_t alongFrom = sign < 0 ? -90112 : 32768;
            for (int c = 0; c < 8; ++c)
                for (int b = 0; b < 8; ++b)
                    for (int a = 0; a < 8; ++a) {
                        std::array<std::int32_t, 3> p = {-28672 + 8192 * a, -28672 + 8192 * b, -28672 + 8192 * c};
                        // x varies fastest: the block's own axis takes the
                        // counter that would have run along it.
                        const int counter = axis == 0 ? a : (axis == 1 ? b : c);
                        p[axis] = alongFrom + 8192 * counter;
                        AddPoint(cloud, p[0], p[1], p[2]);
                    }
        }
    }
}

// Two rings of major radius 1.0, tube radius 0.25, each through the other's
// centre: A about the y axis moved to +0.5 x, B about the z axis at -0.5 x.
void BuildLinkedRings(PointCloud& cloud) {
    using math::CosTab;
    using math::SinTab;
    for (int ring = 0; ring < 2; ++ring) {
        for (int k = 0; k < 4096; k += 64) {
            const std::int32_t sk = SinTab[k] >> 8, ck = CosTab[k] >> 8;
            for (int j = 0; j < 4096; j += 256) {
                const std::int32_t r = ((SinTab[j] / 4) + 65536) >> 8;
                const std::int32_t c = CosTab[j] / 4;
                if (ring == 0) {
                    AddPoint(cloud, r * sk + 32768, c, r * ck);
                } else {
                    // The tube offset goes along z and along the ring's
                    // tangent, which slants B's cross-section.
                    AddPoint(cloud, sk * r + ck * (c >> 8) - 32768, ck * r - sk * (c >> 8), c);
                }
            }
        }
    }
}

}  // namespace

void DrawBall(display::Canvas& canvas, std::int32_t x0, std::int32_t y0) {
    using display::CanvasHeight;
    using display::CanvasWidth;
    if (x0 <= -SpriteSize || x0 >= CanvasWidth || y0 <= -SpriteSize || y0 >= CanvasHeight) return;
    const int firstRow = std::max(0, -y0), lastRow = std::min(SpriteSize, CanvasHeight - y0);
    std::uint8_t* topLeft = canvas.data() + y0 * CanvasWidth + x0;
    if (x0 >= 0 && x0 <= CanvasWidth - SpriteSize) {
        // Whole sprite rows: all eight pixels of a row in one 64-bit AND/OR.
        for (int r = firstRow; r < lastRow; ++r) {
            std::uint64_t pixels;
            std::memcpy(&pixels, topLeft + r * CanvasWidth, sizeof pixels);
            pixels = (pixels & MaskRows[r]) | PatternRows[r];
            std::memcpy(topLeft + r * CanvasWidth, &pixels, sizeof pixels);
        }
        return;
    }
    const int firstColumn = std::max(0, -x0), lastColumn = std::min(SpriteSize, CanvasWidth - x0);
    for (int r = firstRow; r < lastRow; ++r) {
        std::uint8_t* pixels = topLeft + r * CanvasWidth;
        for (int c = firstColumn; c < lastColumn; ++c) {
            pixels[c] = static_cast<std::uint8_t>((pixels[c] & DotMask[8 * r + c]) | DotPattern[8 * r + c]);
        }
    }
}

void BuildPointClouds() {
    for (PointCloud& cloud : PointClouds) cloud.count = 0;
    BuildCubeGrid(PointClouds[0]);
    BuildTorus(PointClouds[1]);
    BuildCross(PointClouds[2]);
    BuildLinkedRings(PointClouds[3]);
}

void DrawDotObjects(display::Canvas& canvas, std::int32_t t, int cloud) {
    const PointCloud& points = PointClouds[cloud >= 0 && cloud < CloudCount ? cloud : CloudCount - 1];
    const int count = points.count;

    render3d::BuildRotation(t & 0xFFF, (3 * t / 2) & 0xFFF, (2 * t / 3) & 0xFFF);
    render3d::TransformPoints(points.points, TransformedPoints, 0, 0, 0, count);
    render3d::ProjectPoints(TransformedPoints, ProjectedPoints, count, CentreX, CentreY, CameraZ);
    const int drawn = render3d::SortPointsByDepth(points.order, ProjectedPoints, DrawOrder, count);

    // Half a sine turn every 5120 ms: up from BounceRows below, and back.
    const std::int32_t bounce = (math::SinTab[(2 * t / 5) & 0x7FF] * BounceRows) >> 16;
    for (int i = 0; i < drawn; ++i) {
        const std::int32_t p = DrawOrder[i];
        DrawBall(canvas, ProjectedPoints[3 * p] >> 4, (ProjectedPoints[3 * p + 1] >> 4) - bounce + BounceRows);
    }
}

}  // namespace effects
