#include "render3d/transform.h"

#include <algorithm>

#include "math/trig.h"

namespace render3d {

std::array<math::Fixed, 9> RotationMatrix{};

namespace {

// How many whole points both spans hold, and count no more than that.
int PointsWithin(std::span<const std::int32_t> src, std::span<std::int32_t> dst, int count) {
    const std::size_t room = std::min(src.size(), dst.size()) / 3;
    return static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(count), room));
}

}  // namespace

void BuildRotation(int a, int b, int c) {
    using math::CosTab;
    using math::SinTab;
    // Halving each table value keeps every product of two below 2^30, so the
    // whole matrix is 32-bit arithmetic; the shifts drop low bits on purpose.
    const std::int32_t sa = SinTab[a & math::AngleMask] >> 1;
    const std::int32_t ca = CosTab[a & math::AngleMask] >> 1;
    const std::int32_t sb = SinTab[b & math::AngleMask] >> 1;
    const std::int32_t cb = CosTab[b & math::AngleMask] >> 1;
    const std::int32_t sc = SinTab[c & math::AngleMask] >> 1;
    const std::int32_t cc = CosTab[c & math::AngleMask] >> 1;
    const std::int32_t p = (sb * sa) >> 15;
    const std::int32_t q = (ca * sb) >> 15;
    RotationMatrix = {
        (cc * cb) >> 14,
        (cb * sc) >> 14,
        -2 * sb,
        ((p * cc) >> 14) - ((ca * sc) >> 14),
        ((p * sc) >> 14) + ((cc * ca) >> 14),
        (cb * sa) >> 14,
        ((q * cc) >> 14) + ((sc * sa) >> 14),
        ((q * sc) >> 14) - ((cc * sa) >> 14),
        (cb * ca) >> 14,
    };
}

void TransformPoints(std::span<const std::int32_t> src, std::span<std::int32_t> dst, math::Fixed pivotX,
                     math::Fixed pivotY, math::Fixed pivotZ, int count) {
    if (count <= 0) return;
    const int n = PointsWithin(src, dst, count);
    const auto& m = RotationMatrix;
    using math::FixMul;
    for (int i = 0; i < n; ++i) {
        const std::int32_t dx = src[3 * i] - pivotX;
        const std::int32_t dy = src[3 * i + 1] - pivotY;
        const std::int32_t dz = src[3 * i + 2] - pivotZ;
        dst[3 * i] = FixMul(dx, m[0]) + FixMul(dy, m[1]) + FixMul(dz, m[2]);
        dst[3 * i + 1] = FixMul(dx, m[3]) + FixMul(dy, m[4]) + FixMul(dz, m[5]);
        dst[3 * i + 2] = FixMul(dx, m[6]) + FixMul(dy, m[7]) + FixMul(dz, m[8]);
    }
}

void ProjectPoints(std::span<const std::int32_t> src, std::span<std::int32_t> dst, int count,
                   std::int32_t centreX, std::int32_t centreY, math::Fixed cameraZ) {
    if (count <= 0) return;
    const int n = PointsWithin(src, dst, count);
    for (int i = 0; i < n; ++i) {
        const std::int32_t depth = src[3 * i + 2] - cameraZ;
        // Only the divisor avoids zero; a point on the camera plane keeps
        // depth 0 and, since FixDiv(1.0, 1) truncates to 0, lands on the centre.
        const math::Fixed r = math::FixDiv(math::FixedOne, depth == 0 ? 1 : depth);
        dst[3 * i] = centreX + math::FixMul(src[3 * i] >> 4, r);
        dst[3 * i + 1] = centreY + math::FixMul((-src[3 * i + 1]) >> 4, r);
        dst[3 * i + 2] = depth;
    }
}

}  // namespace render3d
