#include "render3d/mesh.h"

#include <cstdio>
#include <memory>

#include "assets/data_files.h"
#include "render3d/depth_sort.h"
#include "render3d/renderer.h"

namespace render3d {

Mesh FlowerMesh{};
Mesh TubeMesh{};

namespace {

// 3DF header: flags, vertex count and face count as little-endian 16-bit
// words, then ten bytes nobody reads.
constexpr std::size_t FileHeaderBytes = 16;
constexpr std::size_t TripleBytes = 12;
constexpr unsigned FlagVertexNormals = 1;
constexpr unsigned FlagTexCoords = 2;
constexpr unsigned FlagFaceNormals = 4;

// What the renderer's work arrays and its depth sort hold.
constexpr long RendererMaxVertices = MaxMeshVertices;
constexpr long RendererMaxFaces = SortCapacity;

struct FileImage {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
    bool readable = false;
};

// The whole file in one read, as the start-up loaders do.
FileImage ReadWhole(const std::string& path) {
    FileImage image;
    std::FILE* file = std::fopen(assets::DataPath(path).c_str(), "rb");
    if (file == nullptr) return image;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::rewind(file);
    if (size >= 0) {
        image.bytes = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(size) + 1);
        image.size = std::fread(image.bytes.get(), 1, static_cast<std::size_t>(size), file);
        image.readable = image.size == static_cast<std::size_t>(size);
    }
    std::fclose(file);
    return image;
}

unsigned ReadU16(const std::uint8_t* p) { return static_cast<unsigned>(p[0]) | static_cast<unsigned>(p[1]) << 8; }

std::int32_t ReadI32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                     static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

// Counts and sizes that follow from a 3DF header alone.
struct FileLayout {
    unsigned flags = 0;
    long vertices = 0;
    long faces = 0;
    long vertexNormals = 0;
    long faceNormals = 0;
    long texCoords = 0;
    std::size_t fileBytes = 0;    // what the announced arrays need
    long recordSlots = 0;         // header to faceAttributes inclusive
    std::size_t facesOffset = 0;  // file offset of the face triples
};

FileLayout LayoutOf(const std::uint8_t* header) {
    FileLayout l;
    l.flags = ReadU16(header);
    l.vertices = ReadU16(header + 2);
    l.faces = ReadU16(header + 4);
    l.vertexNormals = (l.flags & FlagVertexNormals) ? l.vertices : 0;
    l.faceNormals = (l.flags & FlagFaceNormals) ? l.faces : 0;
    l.texCoords = (l.flags & FlagTexCoords) ? l.faces : 0;
    const auto triples =
        static_cast<std::size_t>(l.vertices + l.vertexNormals + l.faces + l.faceNormals + 2 * l.texCoords);
    l.fileBytes = FileHeaderBytes + TripleBytes * triples;
    l.recordSlots = MeshHeaderSlots + l.faces + 3 * l.vertices + 3 * l.vertexNormals + 3 * l.faces + 3 * l.faceNormals +
                    6 * l.texCoords + l.faces;
    l.facesOffset = FileHeaderBytes + TripleBytes * static_cast<std::size_t>(l.vertices + l.vertexNormals);
    return l;
}

// Empty when the image can be loaded safely and drawn, else what is wrong.
std::string ProblemOf(const std::uint8_t* image, std::size_t size) {
    if (size < FileHeaderBytes) {
        return "too short for the mesh header (" + std::to_string(size) + " of " + std::to_string(FileHeaderBytes) +
               " bytes)";
    }
    const FileLayout l = LayoutOf(image);
    if (size < l.fileBytes) {
        return "shorter than its counts announce (" + std::to_string(size) + " bytes, " + std::to_string(l.vertices) +
               " vertices and " + std::to_string(l.faces) + " faces need " + std::to_string(l.fileBytes) + ")";
    }
    if (l.recordSlots > MeshSlots) {
        return "too large for the mesh record (" + std::to_string(l.recordSlots) + " slots, at most " +
               std::to_string(MeshSlots) + ")";
    }
    if (l.vertices > RendererMaxVertices || l.faces > RendererMaxFaces) {
        return "too large to draw (" + std::to_string(l.vertices) + " vertices and " + std::to_string(l.faces) +
               " faces, at most " + std::to_string(RendererMaxVertices) + " and " + std::to_string(RendererMaxFaces) +
               ")";
    }
    for (long i = 0; i < 3 * l.faces; ++i) {
        const std::int32_t index = ReadI32(image + l.facesOffset + 4 * static_cast<std::size_t>(i)) / 4;
        if (index < 0 || index >= l.vertices) {
            return "face " + std::to_string(i / 3) + " refers to vertex " + std::to_string(index) + " outside its " +
                   std::to_string(l.vertices) + " vertices";
        }
    }
    return {};
}

// Copies count triples from the file into the record, turning each a quarter
// turn about x when asked: (x, y, z) becomes (x, z, -y).
const std::uint8_t* CopyTriples(const std::uint8_t* src, std::int32_t* dst, long count, int swapAxes) {
    for (long i = 0; i < count; ++i, src += TripleBytes, dst += 3) {
        const std::int32_t x = ReadI32(src);
        const std::int32_t y = ReadI32(src + 4);
        const std::int32_t z = ReadI32(src + 8);
        dst[0] = x;
        dst[1] = swapAxes != 0 ? z : y;
        dst[2] = swapAxes != 0 ? -y : z;
    }
    return src;
}

}  // namespace

void LoadMesh(const char* path, Mesh& mesh, int swapAxes) {
    const FileImage image = ReadWhole(path);
    // A file that would overrun the record or the renderer loads as an empty
    // mesh; the start-up check has already reported it.
    if (!image.readable || !ProblemOf(image.bytes.get(), image.size).empty()) {
        for (int slot = 0; slot < AttributeCountSlot; ++slot) mesh[slot] = 0;
        return;
    }
    const FileLayout l = LayoutOf(image.bytes.get());
    const std::uint8_t* src = image.bytes.get() + FileHeaderBytes;
    std::int32_t* const record = mesh.data();
    const auto faceCount = static_cast<std::int32_t>(l.faces);

    record[VertexCountSlot] = static_cast<std::int32_t>(l.vertices);
    record[FaceCountSlot] = faceCount;
    record[VertexNormalCountSlot] = 0;
    record[FaceNormalCountSlot] = 0;
    record[TexCoordCountSlot] = 0;

    std::int32_t* dst = record + MeshHeaderSlots + faceCount;
    src = CopyTriples(src, dst, l.vertices, swapAxes);
    dst += 3 * l.vertices;
    if (l.flags & FlagVertexNormals) {
        record[VertexNormalCountSlot] = static_cast<std::int32_t>(l.vertices);
        src = CopyTriples(src, dst, l.vertices, swapAxes);
        dst += 3 * l.vertices;
    }
    // Indices are stored as byte offsets into a 12-byte vertex (4 x index).
    for (std::int32_t f = 0; f < faceCount; ++f) {
        for (int k = 0; k < 3; ++k, src += 4) *dst++ = ReadI32(src) / 4;
        record[MeshHeaderSlots + f] = f;
    }
    if (l.flags & FlagFaceNormals) {
        record[FaceNormalCountSlot] = faceCount;
        src = CopyTriples(src, dst, l.faces, swapAxes);
        dst += 3 * l.faces;
    }
    if (l.flags & FlagTexCoords) {
        record[TexCoordCountSlot] = faceCount;
        // The file's coordinates are in 1/256 texel, the record's in 1/16;
        // the file's v runs the other way.
        for (long i = 0; i < 3 * l.faces; ++i, src += 4) *dst++ = ReadI32(src) >> 4;
        for (long i = 0; i < 3 * l.faces; ++i, src += 4) *dst++ = (-ReadI32(src)) >> 4;
    }
}

std::string CheckMeshFile(const std::string& path) {
    const FileImage image = ReadWhole(path);
    if (!image.readable) return "cannot be read";
    return ProblemOf(image.bytes.get(), image.size);
}

}  // namespace render3d
