/*
 * Checks the mesh renderer and the flower scene by writing mesh records with WriteRecord, drawing
 * them with RenderObject into a canvas and reading back pixels. LevelRamp makes each pixel equal
 * its shade level, and the two-page texture makes each pixel show which page was sampled. The
 * fixture's mesh, texture and canvas are reused by every Draw in a test. The CameraPaths tests
 * build the camera path tables and overwrite the shared FlowerMesh, restoring it from a saved copy
 * at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "display/colour_ramps.h"
#include "math/fixed.h"
#include "math/trig.h"
#include "render3d/mesh.h"
#include "render3d/mesh_scenes.h"
#include "render3d/renderer.h"

namespace {

using render3d::Mesh;

// Ramp level n shows as colour n, so a pixel reads back its shade level.
constexpr display::ColourRamp LevelRamp = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
// Fixed-point 1.0; positions and normals are in units of this.
constexpr std::int32_t One = 65536;
constexpr std::int32_t CameraZ = -5 * One;
// Index 8080, which is row 50, column 80 for rows of 160 bytes; every Facing triangle covers it.
constexpr int CentrePixel = 50 * 160 + 80;

// Three corners as x, y, z in a row, plus the word written to that face's attribute slot.
struct Triangle {
    std::int32_t corners[9];
    std::int32_t word;
};

// A triangle facing the camera around the view axis at depth z, wound so
// that the back-face test keeps it; it covers the canvas centre.
Triangle Facing(std::int32_t z, std::int32_t word) {
    // Corners (−2, −2), (0, 2) and (2, −2) units, all at depth z.
    return {{-2 * One, -2 * One, z, 0, 2 * One, z, 2 * One, -2 * One, z}, word};
}

// A record of separate triangles with per-vertex normals all equal to
// normal, face normals likewise, texture coordinates zero.
void WriteRecord(Mesh& m, const std::vector<Triangle>& triangles, const std::int32_t (&normal)[3]) {
    // Each triangle gets its own three vertices, so v = 3f. One triangle fills words 0 to 39:
    // header 8, then 1 + 9 + 9 + 3 + 3 + 6 + 1.
    const int f = static_cast<int>(triangles.size());
    const int v = 3 * f;
    // Slots 0 and 1 get the vertex count, and slots 2 to 4 get the face count. Slots 5 to 7 are
    // left as they were.
    m[0] = v;
    m[1] = v;
    m[2] = f;
    m[3] = f;
    m[4] = f;
    int at = 8;
    // One ascending index per face, from 0 to f − 1.
    for (int i = 0; i < f; ++i) m[at++] = i;
    for (const Triangle& t : triangles) {
        for (std::int32_t c : t.corners) m[at++] = c;
    }
    for (int i = 0; i < v; ++i) {
        for (std::int32_t c : normal) m[at++] = c;
    }
    // Vertex i is paired with normal i.
    for (int i = 0; i < v; ++i) m[at++] = i;
    for (int i = 0; i < f; ++i) {
        for (std::int32_t c : normal) m[at++] = c;
    }
    // Two zero texture coordinates for each of the 3f corners.
    for (int i = 0; i < 6 * f; ++i) m[at++] = 0;
    for (const Triangle& t : triangles) m[at++] = t.word;
}

class Renderer : public ::testing::Test {
   protected:
    static void SetUpTestSuite() { math::BuildTrigTables(); }

    void SetUp() override {
        // Two uniform pages: 7s, then 9s.
        std::fill(texture.begin(), texture.begin() + 65536, 7);
        // Each page is 65536 bytes: page 0 is all 7s and page 1 is all 9s.
        std::fill(texture.begin() + 65536, texture.end(), 9);
    }

    void Draw(const std::vector<Triangle>& triangles, const std::int32_t (&normal)[3], int mode,
              std::int32_t clear = 0) {
        WriteRecord(*mesh, triangles, normal);
        // The object's position and angles are all zero, so only the camera at −5 units and the
        // projection centre shape the result.
        render3d::RenderObject(canvas, 0, 0, 0, 0, 0, 0, 1280, 800, CameraZ, *mesh, texture, LevelRamp, clear, mode);
    }

    std::unique_ptr<Mesh> mesh = std::make_unique<Mesh>();
    std::vector<std::uint8_t> texture = std::vector<std::uint8_t>(2 * 65536);
    display::Canvas canvas{};
};

TEST_F(Renderer, PerFaceModeDrawsByAttributeWord) {
    struct Case {
        std::int32_t word;
        std::uint8_t centre;
        const char* why;
    };
    // The low four bits of the word choose the kind of fill (3, 4, 5, or 0 for none), and bits 16
    // up choose the page. Draw passes mode 5, which uses these per-face words.
    const Case cases[] = {
        {3, 7, "affine from page 0"},
        {0x00010003, 9, "affine from page 1"},
        {0x13, 7, "bits 4 to 15 are ignored"},
        {4, 7, "perspective-correct from page 0"},
        {0x00010004, 9, "perspective-correct from page 1"},
        {5, 7, "environment map always reads page 0"},
        {0x00010005, 7, "environment map ignores the page"},
        {0, 0, "kind 0 is skipped"},
        {0x00020003, 0, "page 2 lies past the texture: skipped"},
        {0x7fff0004, 0, "a far page is never read"},
    };
    // A normal pointing back toward the camera, which sits at negative z.
    const std::int32_t normal[3] = {0, 0, -One};
    for (const Case& c : cases) {
        Draw({Facing(0, c.word)}, normal, 5);
        EXPECT_EQ(canvas[CentrePixel], c.centre) << c.why;
    }
}

TEST_F(Renderer, SmoothShadingReadsTheRotatedNormal) {
    struct Case {
        std::int32_t nz;
        std::uint8_t level;
        const char* why;
    };
    // The shade level is the intensity divided by 16: 255 gives 15 and 127 gives 7. A small
    // positive nz gives an intensity of −1, which as a byte is 255.
    const Case cases[] = {
        {-One, 15, "facing the viewer: intensity 255"},
        {0, 0, "edge on: intensity 0"},
        {256, 15, "slightly away wraps to bright (-1 as a byte)"},
        {-One / 2, 7, "half way: intensity 127"},
    };
    for (const Case& c : cases) {
        const std::int32_t normal[3] = {0, 0, c.nz};
        Draw({Facing(0, 0)}, normal, 2);
        EXPECT_EQ(canvas[CentrePixel], c.level) << c.why;
    }
}

TEST_F(Renderer, FlatShadingClampsTheFaceLevel) {
    const std::int32_t facing[3] = {0, 0, -One};
    Draw({Facing(0, 0)}, facing, 1);
    // Mode 1 takes one level per face from the face normal.
    EXPECT_EQ(canvas[CentrePixel], 15) << "level 16 clamps to 15";
    const std::int32_t tilted[3] = {0, 0, -One / 2};
    Draw({Facing(0, 0)}, tilted, 1);
    EXPECT_EQ(canvas[CentrePixel], 8);
}

TEST_F(Renderer, NearerFacesPaintOverFartherOnes) {
    const std::int32_t normal[3] = {0, 0, -One};
    // Listed near first, then far: the order in the record must not matter.
    Draw({Facing(-One, 0x00010003), Facing(One, 3)}, normal, 5);
    // The near face samples page 1, so 9 means the near face won.
    EXPECT_EQ(canvas[CentrePixel], 9);
    Draw({Facing(One, 0x00010003), Facing(-One, 3)}, normal, 5);
    EXPECT_EQ(canvas[CentrePixel], 7);
}

TEST_F(Renderer, ClearAndFacesThatCannotShow) {
    const std::int32_t normal[3] = {0, 0, -One};
    canvas.fill(4);
    // A face 4096 (1/16 unit) in front of the camera is dropped. A clear value of −1 leaves the
    // pre-filled 4s alone.
    Draw({Facing(CameraZ + 4096, 3)}, normal, 5, -1);
    EXPECT_TRUE(std::all_of(canvas.begin(), canvas.end(), [](std::uint8_t p) { return p == 4; }))
        << "a face at the near limit is dropped and clear -1 keeps the canvas";
    // A record with zero faces still clears, this time to colour 16.
    Draw({}, normal, 2, 16);
    EXPECT_TRUE(std::all_of(canvas.begin(), canvas.end(), [](std::uint8_t p) { return p == 16; }))
        << "a mesh without faces only clears";
}

TEST_F(Renderer, RecordsThatOverrunAreNotDrawn) {
    const std::int32_t normal[3] = {0, 0, -One};
    WriteRecord(*mesh, {Facing(0, 3)}, normal);
    // Each entry overwrites one header count in a valid one-triangle record, making it negative or
    // larger than the record can hold. The renderer must then draw nothing, so the centre keeps
    // the cleared 0.
    for (const auto& [slot, value] :
         std::vector<std::pair<int, std::int32_t>>{{0, 5121}, {2, 4097}, {0, -1}, {1, 30000}, {4, 20000}}) {
        WriteRecord(*mesh, {Facing(0, 3)}, normal);
        (*mesh)[static_cast<std::size_t>(slot)] = value;
        render3d::RenderObject(canvas, 0, 0, 0, 0, 0, 0, 1280, 800, CameraZ, *mesh, texture, LevelRamp, 0, 5);
        EXPECT_EQ(canvas[CentrePixel], 0) << "slot " << slot << " = " << value;
    }
}

class CameraPaths : public ::testing::Test {
   protected:
    static void SetUpTestSuite() {
        math::BuildTrigTables();
        // The path tables are built after the trig tables, in this order.
        render3d::BuildCameraPaths();
    }
};

TEST_F(CameraPaths, TableValues) {
    using render3d::PathX;
    using render3d::PathZ;
    EXPECT_EQ(PathX[0], 0);
    // PathX rises from 0 to 2560 by index 1023 and holds there to the end at 6999.
    EXPECT_EQ(PathX[512], 1810);
    EXPECT_EQ(PathX[1023], 2560);
    EXPECT_EQ(PathX[1024], 2560);
    EXPECT_EQ(PathX[6999], 2560);
    // PathZ climbs from −6.0 through 0 at 1024 to 6.0 at 2047, then stays at 8.0.
    EXPECT_EQ(PathZ[0], -393216);
    EXPECT_EQ(PathZ[1024], 0);
    EXPECT_EQ(PathZ[2047], 393216);
    EXPECT_EQ(PathZ[2048], 524288) << "the depth jumps by 2.0 after the rise";
    EXPECT_EQ(PathZ[6999], 524288);
}

TEST_F(CameraPaths, ClockPastTheTablesHoldsTheLastPose) {
    // A large sphere seen from inside: whatever the camera's pose, some of
    // it is in view. The angles repeat every 20480 ms, so a frame past the
    // tables must equal the frame one period earlier, which reads their tail.
    const auto saved = std::make_unique<Mesh>(render3d::FlowerMesh);
    const std::int32_t normal[3] = {0, 0, -One};
    const auto point = [](int lat, int lon) {
        // Latitude steps of 2048/12 cover half a turn, and longitude steps of 4096/24 cover a full
        // turn, on a sphere of radius 10 units.
        const int a = (lat * 2048 / 12) & 4095, b = (lon * 4096 / 24) & 4095;
        return std::array<std::int32_t, 3>{10 * math::FixMul(math::SinTab[a], math::CosTab[b]),
                                           10 * math::FixMul(math::SinTab[a], math::SinTab[b]), 10 * math::CosTab[a]};
    };
    std::vector<Triangle> walls;
    for (int lat = 0; lat < 12; ++lat) {
        for (int lon = 0; lon < 24; ++lon) {
            const auto p = point(lat, lon), q = point(lat + 1, lon), r = point(lat, lon + 1);
            // Both windings, so the patch shows from either side.
            walls.push_back({{p[0], p[1], p[2], q[0], q[1], q[2], r[0], r[1], r[2]}, 0});
            walls.push_back({{p[0], p[1], p[2], r[0], r[1], r[2], q[0], q[1], q[2]}, 0});
        }
    }
    // 12 × 24 patches with two windings each gives 576 faces written over FlowerMesh. They are
    // restored from saved before the test returns.
    WriteRecord(render3d::FlowerMesh, walls, normal);
    // 6999 is the last index in the path tables, and t + 20480 lies past them.
    for (std::int32_t t : {3000, 6999}) {
        display::Canvas inside{};
        display::Canvas past{};
        render3d::DrawFlowerScene(inside, t, 0);
        render3d::DrawFlowerScene(past, t + 20480, 0);
        EXPECT_EQ(inside, past) << "t = " << t;
        // These tests treat 16 as the background colour, so any other value is covered.
        EXPECT_TRUE(std::any_of(inside.begin(), inside.end(), [](std::uint8_t p) { return p != 16; }));
    }
    render3d::FlowerMesh = *saved;
}

TEST_F(CameraPaths, FlowerFillsTheCanvasInItsRampOverTheKey) {
    const auto saved = std::make_unique<Mesh>(render3d::FlowerMesh);
    // The real flower mesh is loaded from the data directory, replacing whatever FlowerMesh held
    // until it is restored below.
    render3d::LoadMesh((std::string(GLYPHWERK_DATA_DIR) + "/kukka01.3df").c_str(), render3d::FlowerMesh, 1);
    struct Case {
        int variant;
        const display::ColourRamp& ramp;
    };
    // Each variant must draw only colours from its own ramp.
    for (const Case& c : {Case{0, display::GreenRamp}, Case{1, display::MagentaRamp}}) {
        display::Canvas frame{};
        // Centred, five units from the camera.
        render3d::DrawFlowerScene(frame, 1024, c.variant);
        int covered = 0;
        for (std::uint8_t p : frame) {
            if (p == 16) continue;
            ++covered;
            ASSERT_NE(std::find(c.ramp.begin(), c.ramp.end(), p), c.ramp.end()) << "colour " << int(p);
        }
        // At least a fifth of the canvas must be covered, but not all of it.
        EXPECT_GT(covered, display::CanvasBytes / 5) << "variant " << c.variant;
        EXPECT_LT(covered, display::CanvasBytes) << "the logo still shows around it";
    }
    render3d::FlowerMesh = *saved;
}

}  // namespace
