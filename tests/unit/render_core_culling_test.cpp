/*
 * Tests render3d culling and depth sorting on hand-built projected arrays that hold three values
 * (sx, sy, depth) per vertex. IsFaceVisible judges one triangle by its winding, its extent against
 * the screen limits and its depths. CollectVisibleFaces applies that test along a list of face
 * indices. SortPointsByDepth and SortFacesByDepth order points or faces far first. The collecting
 * and sorting calls return how many indices they wrote and drop indices the arrays do not hold.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "render3d/culling.h"
#include "render3d/depth_sort.h"

namespace {

TEST(FaceVisibility, Cases) {
    // A face is culled when it winds anticlockwise. It is also culled when all three x are below 0
    // or all are 2560 and up, or the same holds for y against 1600. A depth of 4096 or less at the
    // first or last vertex culls it too. For the first case the cross product is 160 * 160 - 0 * 0
    // = 25600; collinear points give 0 and still pass.
    struct Case { std::array<std::int32_t, 9> p; int want; const char* why; };
    // Each point is (sx, sy, depth). A clockwise base triangle on screen:
    const Case cases[] = {
        {{0, 0, 8192, 160, 0, 8192, 0, 160, 8192}, 1, "clockwise on screen (cross 25600)"},
        {{0, 0, 8192, 0, 160, 8192, 160, 0, 8192}, 0, "anticlockwise: a back face"},
        {{0, 0, 8192, 80, 80, 8192, 160, 160, 8192}, 1, "collinear passes the winding test"},
        {{0, 10, 8192, -5, 20, 8192, -5, 0, 8192}, 1, "one x at 0, the others left: straddles"},
        {{-1, 0, 8192, -1, 10, 8192, -1, 20, 8192}, 0, "all x at -1: wholly left"},
        {{2559, 0, 8192, 2600, 0, 8192, 2600, 20, 8192}, 1, "one x at 2559"},
        {{2560, 0, 8192, 2560, 10, 8192, 2560, 20, 8192}, 0, "all x at 2560: wholly right"},
        {{0, -1, 8192, 20, -1, 8192, 10, -1, 8192}, 0, "all y at -1: wholly above"},
        {{0, 0, 8192, 10, -1, 8192, 20, -1, 8192}, 1, "one y at 0"},
        {{0, 1599, 8192, 20, 1600, 8192, 10, 1600, 8192}, 1, "one y at 1599"},
        {{0, 1600, 8192, 20, 1600, 8192, 10, 1600, 8192}, 0, "all y at 1600: wholly below"},
        {{0, 0, 4096, 160, 0, 8192, 0, 160, 8192}, 0, "a depth of exactly 4096"},
        {{0, 0, 8192, 160, 0, 8192, 0, 160, 4096}, 0, "the last depth at the limit"},
        {{0, 0, 4097, 160, 0, 4097, 0, 160, 4097}, 1, "4097 everywhere passes"},
        {{0, 0, -8192, 160, 0, 8192, 0, 160, 8192}, 0, "behind the camera"},
    };
    for (const Case& c : cases) {
        const auto& p = c.p;
        // The arguments go in vertex order, with x, y and depth for each vertex.
        EXPECT_EQ(render3d::IsFaceVisible(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]), c.want) << c.why;
    }
}

// Face 2 is vertices 1, 3, 2 and winds clockwise, while face 1 reverses face 0. Face 3 names
// vertex 9 of only four. Entries 7 and -1 lie outside the four faces. So only 2 and 0 survive, in
// list order.
TEST(FaceVisibility, CollectKeepsListOrderAndSkipsUnreadableFaces) {
    // Vertices 0..3: a square; face 0 front, face 1 back, face 2 front,
    // face 3 names a vertex the projected array does not hold.
    const std::array<std::int32_t, 12> projected = {0, 0, 8192, 160, 0, 8192, 0, 160, 8192, 160, 160, 8192};
    const std::array<std::int32_t, 12> faces = {0, 1, 2, 0, 2, 1, 1, 3, 2, 0, 1, 9};
    const std::array<std::int32_t, 6> list = {2, 1, 0, 3, 7, -1};
    std::array<std::int32_t, 6> dst{};
    dst.fill(-5);
    EXPECT_EQ(render3d::CollectVisibleFaces(list, projected, faces, dst, 6), 2);
    // Slots past the returned count keep their -5.
    EXPECT_EQ(dst, (std::array<std::int32_t, 6>{2, 0, -5, -5, -5, -5}));
    EXPECT_EQ(render3d::CollectVisibleFaces(list, projected, faces, dst, 0), 0);
    // A destination too short keeps what fits.
    std::array<std::int32_t, 1> one{};
    // Collecting stops once the destination is full, so only the first visible face, 2, fits.
    EXPECT_EQ(render3d::CollectVisibleFaces(list, projected, faces, one, 6), 1);
    EXPECT_EQ(one[0], 2);
}

// Points whose depth is the key, listed in index order.
std::vector<std::int32_t> SortPoints(const std::vector<std::int32_t>& depths) {
    // One point per depth at screen origin, listed by index. The destination starts at -1, and
    // every point must be kept.
    std::vector<std::int32_t> projected, list, dst(depths.size(), -1);
    for (std::size_t i = 0; i < depths.size(); ++i) {
        projected.insert(projected.end(), {0, 0, depths[i]});
        list.push_back(static_cast<std::int32_t>(i));
    }
    const int n = render3d::SortPointsByDepth(list, projected, dst, static_cast<int>(depths.size()));
    EXPECT_EQ(n, static_cast<int>(depths.size()));
    return dst;
}

// Depths are compared as unsigned 32-bit values, far first. So {-2, -1, INT32_MIN, INT32_MAX} read
// as 0xFFFFFFFE, 0xFFFFFFFF, 0x80000000 and 0x7FFFFFFF, which gives the order 1, 0, 2, 3. Equal
// keys put the later list entry first.
TEST(DepthSort, PointOrders) {
    struct Case { std::vector<std::int32_t> depths; std::vector<std::int32_t> order; const char* why; };
    const Case cases[] = {
        {{500, 900, 500}, {1, 2, 0}, "far first; equal keys in reverse list order"},
        {{65535, 65536}, {1, 0}, "the byte passes carry order across bytes"},
        {{0x00FF00FF, 0x01000000, 0x00FFFFFF}, {1, 2, 0}, "carry through three bytes"},
        {{1 << 30, -1}, {1, 0}, "a negative depth counts as huge and comes first"},
        {{-2, -1, INT32_MIN, INT32_MAX}, {1, 0, 2, 3}, "negatives by their unsigned value"},
        {{7, 7, 7, 7}, {3, 2, 1, 0}, "all equal: reversed"},
    };
    for (const Case& c : cases) EXPECT_EQ(SortPoints(c.depths), c.order) << c.why;
}

// The mean uses C++ integer division, which truncates toward zero. Faces 0 and 1 tie at 9000, and
// face 2 ends last at 0.
TEST(DepthSort, FacesByMeanDepth) {
    // Face f uses vertices 3f..3f+2; the mean is (d0 + d1 + d2) / 3, truncated.
    const std::array<std::int32_t, 27> projected = {
        0, 0, 9000,   0, 0, 9000,   0, 0, 9002,    // face 0: 27002 / 3 = 9000
        0, 0, 9001,   0, 0, 9001,   0, 0, 9000,    // face 1: 27002 / 3 = 9000
        0, 0, -3,     0, 0, 0,      0, 0, 1,       // face 2: -2 / 3 = 0, not -1
    };
    const std::array<std::int32_t, 9> faces = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    const std::array<std::int32_t, 3> list = {0, 1, 2};
    std::array<std::int32_t, 3> dst{};
    EXPECT_EQ(render3d::SortFacesByDepth(list, projected, faces, dst, 3), 3);
    EXPECT_EQ(dst, (std::array<std::int32_t, 3>{1, 0, 2})) << "equal means: the higher index first";
}

TEST(DepthSort, CapacityAndEmptyLists) {
    std::vector<std::int32_t> projected, list, dst(5000, -1);
    for (int i = 0; i < 5000; ++i) {
        projected.insert(projected.end(), {0, 0, i});
        list.push_back(i);
    }
    // At most SortCapacity elements: the first 4096 of the list.
    EXPECT_EQ(render3d::SortPointsByDepth(list, projected, dst, 5000), render3d::SortCapacity);
    // Depth equals the index, so among the first 4096 points the farthest is 4095, and dst[4096]
    // keeps its -1.
    EXPECT_EQ(dst[0], 4095);
    EXPECT_EQ(dst[4095], 0);
    EXPECT_EQ(dst[4096], -1);

    std::array<std::int32_t, 2> untouched = {-1, -1};
    // A count of zero or below returns 0 and writes nothing.
    EXPECT_EQ(render3d::SortPointsByDepth(list, projected, untouched, 0), 0);
    EXPECT_EQ(render3d::SortPointsByDepth(list, projected, untouched, -3), 0);
    EXPECT_EQ(untouched, (std::array<std::int32_t, 2>{-1, -1}));

    // Indices the projected array does not hold are dropped, not read.
    const std::array<std::int32_t, 3> wild = {5000, 3, -7};
    // Index 5000 is one past the last point and -7 is negative, so only point 3 is sorted.
    EXPECT_EQ(render3d::SortPointsByDepth(wild, projected, untouched, 3), 1);
    EXPECT_EQ(untouched[0], 3);
}

}  // namespace
