#include "render3d/renderer.h"

#include <algorithm>

#include "render3d/culling.h"
#include "render3d/depth_sort.h"
#include "render3d/fillers.h"
#include "render3d/depth_correct_filler.h"
#include "render3d/transform.h"

namespace render3d {

std::array<std::int32_t, 3 * MaxMeshVertices> TransformedVertices{};
std::array<std::int32_t, 3 * MaxMeshVertices> ProjectedVertices{};

namespace {

constexpr int MaxMeshFaces = SortCapacity;

std::array<std::int32_t, 3 * MaxMeshVertices> TransformedVertexNormals{};
std::array<std::int32_t, 3 * MaxMeshVertices> TransformedFaceNormals{};
std::array<std::int32_t, MaxMeshFaces> VisibleFaces{};
std::array<std::int32_t, MaxMeshFaces> DrawOrder{};

// Render modes; any other mode draws each face by its attribute word.
constexpr int FlatShading = 1;
constexpr int SmoothShading = 2;

// Smooth shading reads the vertex normals, and so may environment-mapped
// faces in the per-face modes 4 and 5 (mode 3 leaves the normals as they were).
bool RotatesVertexNormals(int mode) { return mode == SmoothShading || mode == 4 || mode == 5; }

// Face kinds in the attribute word's low 4 bits.
constexpr int KindAffine = 3;
constexpr int KindPerspective = 4;
constexpr int KindEnvironment = 5;

// Where each array of a record starts, from its header counts alone.
struct MeshLayout {
    int vertexCount = 0;
    int faceCount = 0;
    int vertexNormalCount = 0;
    int faceNormalCount = 0;
    int faceOrder = 0;
    int vertices = 0;
    int vertexNormals = 0;
    int faces = 0;
    int faceNormals = 0;
    int texU = 0;
    int texV = 0;
    int faceAttributes = 0;
    int end = 0;
    bool hasTexCoords = false;
};

// The layout, or nothing when the counts are negative, too many for the
// work arrays, or would place an array past the record's end.
bool LocateArrays(const Mesh& mesh, MeshLayout& l) {
    l.vertexCount = mesh[VertexCountSlot];
    l.faceCount = mesh[FaceCountSlot];
    l.vertexNormalCount = mesh[VertexNormalCountSlot];
    l.faceNormalCount = mesh[FaceNormalCountSlot];
    const int texCoordCount = mesh[TexCoordCountSlot];
    const auto within = [](int n, int limit) { return static_cast<unsigned>(n) <= static_cast<unsigned>(limit); };
    if (!within(l.vertexCount, MaxMeshVertices) || !within(l.faceCount, MaxMeshFaces) ||
        !within(l.vertexNormalCount, MeshSlots) || !within(l.faceNormalCount, MeshSlots) ||
        !within(texCoordCount, MeshSlots)) {
        return false;
    }
    l.faceOrder = MeshHeaderSlots;
    l.vertices = l.faceOrder + l.faceCount;
    l.vertexNormals = l.vertices + 3 * l.vertexCount;
    l.faces = l.vertexNormals + 3 * l.vertexNormalCount;
    l.faceNormals = l.faces + 3 * l.faceCount;
    l.texU = l.faceNormals + 3 * l.faceNormalCount;
    l.texV = l.texU + 3 * texCoordCount;
    l.faceAttributes = l.texV + 3 * texCoordCount;
    l.end = l.faceAttributes + l.faceCount;
    l.hasTexCoords = texCoordCount >= l.faceCount;
    return l.end <= MeshSlots;
}

// Rotates count vectors of the record starting at slot first, or zeroes
// them when the record has none (a normal of zero shades dark).
void RotateNormals(const Mesh& mesh, int first, int stored, int count, std::span<std::int32_t> out) {
    if (stored >= count) {
        TransformPoints(std::span<const std::int32_t>(mesh).subspan(static_cast<std::size_t>(first)), out, 0, 0, 0,
                        count);
    } else {
        std::fill_n(out.begin(), 3 * count, 0);
    }
}

// Low 8 bits of the shade, so a normal turned slightly away wraps to bright.
std::int32_t VertexIntensity(std::int32_t nz) { return ((nz * -255) >> 16) & 255; }

std::uint8_t FaceLevel(const display::ColourRamp& ramp, std::int32_t nz) {
    const int level = ((-nz) >> 12) & 255;
    return ramp[static_cast<std::size_t>(std::min(level, 15))];
}

// The 256x256 page at byte offset, or an empty span when it would run past
// the texture the caller gave.
std::span<const std::uint8_t> PageAt(std::span<const std::uint8_t> texture, std::uint32_t offset) {
    if (texture.size() < TexturePageTexels || offset > texture.size() - TexturePageTexels) return {};
    return texture.subspan(offset, TexturePageTexels);
}

struct Corners {
    const std::int32_t* p;
    const std::int32_t* q;
    const std::int32_t* r;
};

void DrawFaceByKind(display::Canvas& canvas, const Mesh& mesh, const MeshLayout& l, int f, const Corners& c,
                    const std::int32_t (&vertex)[3], std::span<const std::uint8_t> texture) {
    const std::uint32_t word = static_cast<std::uint32_t>(mesh[static_cast<std::size_t>(l.faceAttributes + f)]);
    const int kind = static_cast<int>(word & 15);
    if (kind == KindEnvironment) {
        const std::span<const std::uint8_t> page = PageAt(texture, 0);
        if (page.empty()) return;
        // The rotated normal's x and y map the facing hemisphere onto the page.
        std::int32_t uv[6];
        for (int k = 0; k < 3; ++k) {
            const std::int32_t* n = TransformedVertexNormals.data() + 3 * vertex[k];
            uv[2 * k] = (n[0] >> 5) + 2048;
            uv[2 * k + 1] = ((-n[1]) >> 5) + 2048;
        }
        FillAffineTriangle(canvas, TexturePage(page.data(), TexturePageTexels), c.p[0], c.p[1], c.q[0], c.q[1], c.r[0],
                           c.r[1], uv[0], uv[1], uv[2], uv[3], uv[4], uv[5]);
        return;
    }
    if ((kind != KindAffine && kind != KindPerspective) || !l.hasTexCoords) return;
    const std::span<const std::uint8_t> page = PageAt(texture, word & 0xFFFF0000u);
    if (page.empty()) return;
    const std::int32_t* u = mesh.data() + l.texU + 3 * f;
    const std::int32_t* v = mesh.data() + l.texV + 3 * f;
    const TexturePage texels(page.data(), TexturePageTexels);
    if (kind == KindAffine) {
        FillAffineTriangle(canvas, texels, c.p[0], c.p[1], c.q[0], c.q[1], c.r[0], c.r[1], u[0], v[0], u[1], v[1], u[2],
                           v[2]);
    } else {
        FillPerspectiveTriangle(canvas, texels, c.p[0], c.p[1], c.p[2], c.q[0], c.q[1], c.q[2], c.r[0], c.r[1], c.r[2],
                                u[0], v[0], u[1], v[1], u[2], v[2]);
    }
}

}  // namespace

void RenderObject(display::Canvas& canvas, int a, int b, int c, math::Fixed pivotX, math::Fixed pivotY,
                  math::Fixed pivotZ, std::int32_t centreX, std::int32_t centreY, math::Fixed cameraZ, const Mesh& mesh,
                  std::span<const std::uint8_t> texture, const display::ColourRamp& ramp, std::int32_t clear,
                  int mode) {
    BuildRotation(a, b, c);
    if (clear >= 0) canvas.fill(static_cast<std::uint8_t>(clear));
    MeshLayout l;
    if (!LocateArrays(mesh, l)) return;
    const std::span<const std::int32_t> record(mesh);
    const int vertexCount = l.vertexCount;

    TransformPoints(record.subspan(static_cast<std::size_t>(l.vertices)), TransformedVertices, pivotX, pivotY, pivotZ,
                    vertexCount);
    if (RotatesVertexNormals(mode)) {
        RotateNormals(mesh, l.vertexNormals, l.vertexNormalCount, vertexCount, TransformedVertexNormals);
    }
    if (mode == FlatShading) {
        RotateNormals(mesh, l.faceNormals, l.faceNormalCount, l.faceCount, TransformedFaceNormals);
    }
    ProjectPoints(TransformedVertices, ProjectedVertices, vertexCount, centreX, centreY, cameraZ);

    const auto projected =
        std::span<const std::int32_t>(ProjectedVertices).first(3 * static_cast<std::size_t>(vertexCount));
    const auto faces = record.subspan(static_cast<std::size_t>(l.faces), 3 * static_cast<std::size_t>(l.faceCount));
    const auto faceOrder = record.subspan(static_cast<std::size_t>(l.faceOrder), static_cast<std::size_t>(l.faceCount));
    const int visible = CollectVisibleFaces(faceOrder, projected, faces, VisibleFaces, l.faceCount);
    const int drawn = SortFacesByDepth(VisibleFaces, projected, faces, DrawOrder, visible);

    // Far to near: nearer faces paint over farther ones.
    for (int i = 0; i < drawn; ++i) {
        const int f = DrawOrder[static_cast<std::size_t>(i)];
        const std::int32_t vertex[3] = {faces[3 * f], faces[3 * f + 1], faces[3 * f + 2]};
        const Corners corners{ProjectedVertices.data() + 3 * vertex[0], ProjectedVertices.data() + 3 * vertex[1],
                              ProjectedVertices.data() + 3 * vertex[2]};
        if (mode == FlatShading) {
            const std::uint8_t colour = FaceLevel(ramp, TransformedFaceNormals[3 * static_cast<std::size_t>(f) + 2]);
            FillFlatTriangle(canvas, corners.p[0], corners.p[1], corners.q[0], corners.q[1], corners.r[0], corners.r[1],
                             colour);
        } else if (mode == SmoothShading) {
            const auto shade = [](int v) {
                return VertexIntensity(TransformedVertexNormals[3 * static_cast<std::size_t>(v) + 2]);
            };
            FillShadedTriangle(canvas, ramp, corners.p[0], corners.p[1], corners.q[0], corners.q[1], corners.r[0],
                               corners.r[1], shade(vertex[0]), shade(vertex[1]), shade(vertex[2]));
        } else {
            DrawFaceByKind(canvas, mesh, l, f, corners, vertex, texture);
        }
    }
}

}  // namespace render3d
