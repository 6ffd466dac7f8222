#include "render3d/tube.h"

#include <algorithm>

#include "display/colour_ramps.h"
#include "math/trig.h"
#include "render3d/renderer.h"

namespace render3d {

std::array<std::uint8_t, TexturePageTexels> XorTexture{};

namespace {

// Rings sit every quarter unit from z = -32 on, corners two units off the axis.
constexpr std::int32_t FirstRingZ = -2097152;
constexpr std::int32_t RingSpacing = 16384;
constexpr int CornersPerRing = 4;
constexpr int QuarterTurn = 1024;
// Enough rings to use the renderer's whole face budget (8 faces per segment).
constexpr int MaxTubeRings = 4096 / 8 + 1;

constexpr std::array<std::uint8_t, 2> XorColours = {5, 15};

// Texture coordinates in 1/16 texel: a quarter of the texture per side of
// the square, four texels per ring along the tube.
constexpr std::int32_t SideU = 1024;
constexpr std::int32_t RingV = 64;

int FaceCountFor(int rings) { return rings < 2 ? 0 : 8 * rings - 8; }

int ClampRings(int rings) { return std::clamp(rings, 0, MaxTubeRings); }

std::int32_t* TubeVertices(Mesh& mesh) { return mesh.data() + MeshHeaderSlots + mesh[FaceCountSlot]; }

// The four corners of ring j turned by phi.
void PlaceRing(std::int32_t* vertices, int j, int phi) {
    const std::int32_t z = FirstRingZ + RingSpacing * j;
    for (int k = 0; k < CornersPerRing; ++k) {
        const int angle = (phi + QuarterTurn * k) & math::AngleMask;
        std::int32_t* v = vertices + 3 * (CornersPerRing * j + k);
        v[0] = 2 * math::SinTab[angle];
        v[1] = 2 * math::CosTab[angle];
        v[2] = z;
    }
}

// v advances by a few texels per ring; returns the end of what it wrote.
// GCC 12.2 at -O3 (its loop vectorizer, -ftree-loop-vectorize) compiles this
// loop wrongly: quads 2 and 3 of every segment get v0 in all six corners.
// GCC at -O2 and -Os, and clang at every level, are right. So GCC keeps that
// one pass out of this one function (noinline, so that it cannot come back
// by being inlined into an -O3 caller); it runs once, at start-up.
#if defined(__GNUC__) && !defined(__clang__)
[[gnu::noinline, gnu::optimize("no-tree-loop-vectorize")]]
#endif
std::int32_t* WriteTextureV(std::int32_t* out, int rings) {
    for (int j = 0; j + 1 < rings; ++j) {
        const std::int32_t v0 = RingV * j;
        const std::int32_t v1 = RingV * (j + 1);
        for (int k = 0; k < CornersPerRing; ++k) {
            const std::int32_t vs[6] = {v0, v0, v1, v1, v1, v0};
            for (std::int32_t v : vs) *out++ = v;
        }
    }
    return out;
}

}  // namespace

int BuildTube(Mesh& mesh, int rings) {
    rings = ClampRings(rings);
    const int vertexCount = CornersPerRing * rings;
    const int faceCount = FaceCountFor(rings);
    mesh[VertexCountSlot] = vertexCount;
    mesh[VertexNormalCountSlot] = 0;
    mesh[FaceCountSlot] = faceCount;
    mesh[FaceNormalCountSlot] = 0;
    mesh[TexCoordCountSlot] = faceCount;
    mesh[AttributeCountSlot] = faceCount;

    std::int32_t* out = mesh.data() + MeshHeaderSlots;
    for (int f = 0; f < faceCount; ++f) *out++ = f;

    for (int j = 0; j < rings; ++j) PlaceRing(out, j, 8 * j);
    out += 3 * vertexCount;

    // Each side of each segment is a quad split into two triangles.
    for (int j = 0; j + 1 < rings; ++j) {
        for (int k = 0; k < CornersPerRing; ++k) {
            const int c = CornersPerRing * j + k;
            const int d = CornersPerRing * j + ((k + 1) & 3);
            const int next[6] = {c, d, d + 4, d + 4, c + 4, c};
            for (int corner : next) *out++ = corner;
        }
    }
    // u runs once round the texture per ring (the last side ends at 4096,
    // not back at 0).
    for (int j = 0; j + 1 < rings; ++j) {
        for (int k = 0; k < CornersPerRing; ++k) {
            const std::int32_t u0 = SideU * k;
            const std::int32_t u1 = SideU * (k + 1);
            const std::int32_t us[6] = {u0, u1, u1, u1, u0, u0};
            for (std::int32_t u : us) *out++ = u;
        }
    }
    out = WriteTextureV(out, rings);
    // Every face affine textured from page 0.
    for (int f = 0; f < faceCount; ++f) *out++ = 3;
    return static_cast<int>(out - mesh.data());
}

void AnimateTube(Mesh& mesh, int rings, std::int32_t t) {
    rings = ClampRings(rings);
    std::int32_t* vertices = TubeVertices(mesh);
    // Two travelling waves of different speed and wavelength twist the rings.
    for (int j = 0; j < rings; ++j) {
        const int phi = (math::SinTab[(t / 4 + 8 * j) & math::AngleMask] >> 5) +
                        (math::SinTab[(t / -3 + 14 * j) & math::AngleMask] >> 5);
        PlaceRing(vertices, j, phi);
    }
}

void FillXorTexture(std::int32_t t) {
    const std::int32_t scroll = t / 15;
    // Bit 5 of ((scroll + m) XOR w) is bit 5 of one XOR bit 5 of the other,
    // so each row is eight runs of 32 texels in alternating colours.
    for (int m = 0; m < 256; ++m) {
        std::uint8_t* row = XorTexture.data() + 256 * m;
        const int rowBit = ((scroll + m) >> 5) & 1;
        for (int run = 0; run < 8; ++run) std::fill_n(row + 32 * run, 32, XorColours[rowBit ^ (run & 1)]);
    }
}

void DrawTubeScene(display::Canvas& canvas, std::int32_t t) {
    FillXorTexture(t);
    AnimateTube(TubeMesh, TubeRings, t);
    const int swayX = math::SinTab[(t / 2) & math::AngleMask] >> 9;
    const int swayY = math::SinTab[t & math::AngleMask] >> 9;
    RenderObject(canvas, swayX, swayY, 0, 0, 0, 0, 1280, 800, -65536, TubeMesh, XorTexture, display::GreenRamp, 0, 5);
}

}  // namespace render3d
