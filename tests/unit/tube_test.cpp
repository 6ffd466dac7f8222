/*
 * Checks the tube mesh that BuildTube lays out in one flat Mesh of 32-bit values, the twist
 * AnimateTube gives its rings over time, the scrolling XOR texture, and that the scene drawn at
 * time zero equals the still prepared at start-up. The fixture's offsets say where each array of a
 * 256-ring tube begins: eight header values, a face order of F entries, then vertices, triangle
 * corners, u and v texture coordinates and per-face attributes. Each test builds into a heap Mesh
 * and reads sections back through Slice.
 */
#include "render3d/tube.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "shell/prepare_startup.h"
#include "math/trig.h"

namespace {

using render3d::Mesh;

class Tube : public ::testing::Test {
   protected:
    // SinTab and CosTab must be filled before any tube vertex is placed or animated.
    static void SetUpTestSuite() { math::BuildTrigTables(); }

    // Where the arrays of a 256-ring tube start.
    static constexpr int F = 2040, V = 1024;
    // 256 rings of 4 corners give V = 1024 vertices, and 255 gaps of 4 sides of 2 triangles give F
    // = 2040 faces. Vertices and faces take 3 values each, so the arrays end at Attributes + F =
    // 25520, the count BuildTube returns.
    static constexpr int Vertices = 8 + F;
    static constexpr int Faces = Vertices + 3 * V;
    static constexpr int TexU = Faces + 3 * F;
    static constexpr int TexV = TexU + 3 * F;
    static constexpr int Attributes = TexV + 3 * F;

    static std::vector<std::int32_t> Slice(const Mesh& m, int start, int n) {
        return {m.begin() + start, m.begin() + start + n};
    }
};

TEST_F(Tube, BuildWritesCountsGeometryAndTextureCoordinates) {
    auto mesh = std::make_unique<Mesh>();
    Mesh& m = *mesh;
    EXPECT_EQ(render3d::BuildTube(m, 256), 25520);
    EXPECT_EQ(Slice(m, 0, 6), std::vector<std::int32_t>({V, 0, F, 0, F, F}));
    EXPECT_EQ(m[8 + 2039], 2039) << "face order";

    EXPECT_EQ(Slice(m, Vertices, 6), std::vector<std::int32_t>({0, 131072, -2097152, 131072, 0, -2097152}));
    // Ring depth climbs by 16384 from -2097152, so ring 255 sits at -2097152 + 255 * 16384 =
    // 2080768.
    EXPECT_EQ(m[Vertices + 3 * 4 * 255 + 2], 2080768) << "ring 255's depth";

    struct FaceCase {
        int face;
        std::vector<std::int32_t> corners, u, v;
    };
    // u is the corner's index around the ring times 1024 and v the ring times 64; odd faces are
    // the second triangle of the same quad.
    const FaceCase cases[] = {
        {0, {0, 1, 5}, {0, 1024, 1024}, {0, 0, 64}},
        {1, {5, 4, 0}, {1024, 0, 0}, {64, 64, 0}},
        // The last side of a ring closes onto corner 0 but ends at u = 4096.
        {6, {3, 0, 4}, {3072, 4096, 4096}, {0, 0, 64}},
        {7, {4, 7, 3}, {4096, 3072, 3072}, {64, 64, 0}},
        {2039, {1020, 1023, 1019}, {4096, 3072, 3072}, {64 * 255, 64 * 255, 64 * 254}},
    };
    for (const FaceCase& c : cases) {
        EXPECT_EQ(Slice(m, Faces + 3 * c.face, 3), c.corners) << "face " << c.face;
        EXPECT_EQ(Slice(m, TexU + 3 * c.face, 3), c.u) << "face " << c.face;
        EXPECT_EQ(Slice(m, TexV + 3 * c.face, 3), c.v) << "face " << c.face;
    }
    EXPECT_EQ(Slice(m, Attributes, F), std::vector<std::int32_t>(F, 3)) << "affine, page 0";
}

TEST_F(Tube, AnimateTwistsEachRingByTwoWaves) {
    auto mesh = std::make_unique<Mesh>();
    Mesh& m = *mesh;
    render3d::BuildTube(m, 256);
    // Corner 0 of a ring sits at the ring's angle.
    const auto cornerZero = [&](int ring) { return Slice(m, Vertices + 12 * ring, 3); };
    const auto at = [](int angle, int ring) {
        return std::vector<std::int32_t>(
            {2 * math::SinTab[angle & 4095], 2 * math::CosTab[angle & 4095], -2097152 + 16384 * ring});
    };
    // At time 0 each ring is turned 68 or 69 angle units past the one before; angles wrap at 4096
    // through the & 4095 in at().
    render3d::AnimateTube(m, 256, 0);
    const int turns[] = {0, 68, 137, 206, 275};
    for (int j = 0; j < 5; ++j) EXPECT_EQ(cornerZero(j), at(turns[j], j)) << "ring " << j;
    render3d::AnimateTube(m, 256, 1000);
    EXPECT_EQ(cornerZero(0), at(3860, 0)) << "ring 0 turned by -236";
    // The four corners of a ring sit a quarter of the 4096-unit circle apart.
    EXPECT_EQ(Slice(m, Vertices + 3, 3), at(3860 + 1024, 0)) << "corner 1 a quarter turn on";
}

TEST_F(Tube, XorTextureScrollsAlongTheRows) {
    using render3d::XorTexture;
    const auto texel = [](int x, int y) { return XorTexture[256 * y + x]; };
    render3d::FillXorTexture(0);
    EXPECT_EQ(texel(0, 0), 5);
    EXPECT_EQ(texel(32, 32), 5);
    EXPECT_EQ(texel(32, 0), 15);
    EXPECT_EQ(texel(0, 32), 15);
    render3d::FillXorTexture(480);  // scrolled by 32 rows
    EXPECT_EQ(texel(0, 0), 15);
    // Every texel against the defining formula, negative clocks included.
    for (std::int32_t t : {0, 1234, 99999, -77}) {
        render3d::FillXorTexture(t);
        const std::int32_t s = t / 15;
        for (int m = 0; m < 256; ++m) {
            for (int w = 0; w < 256; ++w) {
                ASSERT_EQ(texel(w, m), (((s + m) ^ w) >> 5 & 1) ? 15 : 5) << "t " << t << " at " << w << ", " << m;
            }
        }
    }
}

TEST_F(Tube, SceneAtTimeZeroIsTheStartUpStill) {
    shell::PrepareStartup();
    display::Canvas frame{};
    render3d::DrawTubeScene(frame, 0);
    EXPECT_EQ(frame, shell::TubeStill);
    // Not an empty picture: both texture colours and the dark far end show.
    int counts[16] = {};
    // Only the low four bits of each pixel are counted as its colour.
    for (std::uint8_t p : frame) ++counts[p & 15];
    EXPECT_GT(counts[5], 1000);
    EXPECT_GT(counts[15], 1000);
    EXPECT_GT(counts[0], 10);
}

}  // namespace
