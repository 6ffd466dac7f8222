/*
 * Writes small 3DF files into the test temp directory and checks what CheckMeshFile reports about
 * them and how LoadMesh lays them out in the integer mesh record. Slots 0 to 4 hold the vertex,
 * vertex-normal, face, face-normal and texture counts. A face order starts at slot 8, followed by
 * vertices, vertex normals, faces, face normals, and the u and v arrays. Bad files must load as an
 * empty mesh, and the shipped flower model must be closed, positively wound and carry unit
 * normals.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "render3d/mesh.h"

namespace {

using render3d::Mesh;

// A 3DF image built field by field.
struct MeshFile {
    std::vector<std::uint8_t> bytes;

    // Header: flags, vertex count and face count as little-endian 16-bit words, then filler up to
    // 16 bytes that the loader must skip.
    MeshFile(unsigned flags, unsigned vertices, unsigned faces) {
        U16(flags);
        U16(vertices);
        U16(faces);
        bytes.resize(16, 0xAB);  // the unread tail of the header
    }
    void U16(unsigned v) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    // Little-endian; the unsigned cast makes shifting a negative value well defined.
    MeshFile& I32(std::int32_t v) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> shift));
        }
        return *this;
    }
    MeshFile& Triple(std::int32_t a, std::int32_t b, std::int32_t c) { return I32(a).I32(b).I32(c); }
    MeshFile& Zeros(std::size_t n) {
        bytes.resize(bytes.size() + n, 0);
        return *this;
    }

    std::string Write(const std::string& name) const {
        const std::string path = testing::TempDir() + name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path;
    }
};

// Heap records, so that AddressSanitizer sees a write past the end.
std::unique_ptr<Mesh> FreshMesh() { return std::make_unique<Mesh>(); }

TEST(LoadMesh, PlainFileLaysOutVerticesThenFaces) {
    MeshFile file(0, 3, 1);
    file.Triple(1, 2, 3).Triple(4, 5, 6).Triple(7, 8, 9).Triple(0, 4, 8);
    const std::string path = file.Write("plain.3df");
    EXPECT_EQ(render3d::CheckMeshFile(path), "");

    for (int swap : {0, 1}) {
        auto mesh = FreshMesh();
        Mesh& m = *mesh;
        // Sentinels: with flags 0 the loader must zero slots 1, 3 and 4 but leave slot 5 alone.
        m[1] = m[3] = m[4] = 99;
        m[5] = 77;
        render3d::LoadMesh(path.c_str(), m, swap);
        EXPECT_EQ(m[0], 3);
        EXPECT_EQ(m[2], 1);
        EXPECT_EQ(m[1], 0) << "no vertex normals";
        EXPECT_EQ(m[3], 0) << "no face normals";
        EXPECT_EQ(m[4], 0) << "no texture coordinates";
        EXPECT_EQ(m[5], 77) << "the attribute count is left alone";
        EXPECT_EQ(m[8], 0) << "face order";
        // Vertices start at 8 + F; the loader turns (x, y, z) into (x, z, -y).
        const std::vector<std::int32_t> first(m.begin() + 9, m.begin() + 12);
        EXPECT_EQ(first, swap ? std::vector<std::int32_t>({1, 3, -2}) : std::vector<std::int32_t>({1, 2, 3}));
        // Faces follow the vertices directly: stored offsets are 4 x index.
        const std::vector<std::int32_t> face(m.begin() + 18, m.begin() + 21);
        EXPECT_EQ(face, std::vector<std::int32_t>({0, 1, 2}));
    }
}

TEST(LoadMesh, AllArraysConvertedInRecordOrder) {
    // Three vertices, one face: normals turn like positions, indices truncate,
    // u drops 4 bits, v is negated first.
    MeshFile file(7, 3, 1);
    // Flags 7 turn on vertex normals, face normals and texture coordinates, so the file carries
    // all six arrays in the order checked below.
    file.Triple(1, 2, 3).Triple(0, 0, 0).Triple(0, 0, 0);
    file.Triple(0, 65536, 0).Triple(0, 0, 0).Triple(0, 0, 0);  // vertex normals
    file.Triple(7, 4, 9);                                      // 7 -> 1, 9 -> 2
    file.Triple(10, 20, 30);                                   // face normal
    file.Triple(4096, -1, 16);                                 // u
    file.Triple(4096, -1, 16);                                 // v
    const std::string path = file.Write("full.3df");
    ASSERT_EQ(render3d::CheckMeshFile(path), "");
    auto mesh = FreshMesh();
    Mesh& m = *mesh;
    render3d::LoadMesh(path.c_str(), m, 1);

    const int v = 3, f = 1;
    EXPECT_EQ(m[1], v);
    EXPECT_EQ(m[3], f);
    EXPECT_EQ(m[4], f);
    // Vertex normals follow the 8 + F header-and-order slots and the 3V vertex slots.
    const int normals = 8 + f + 3 * v;
    EXPECT_EQ(m[normals + 1], 0);
    EXPECT_EQ(m[normals + 2], -65536) << "file y becomes record -z";
    const int faces = normals + 3 * v;
    // The file's 7, 4 and 9 divided by 4 truncate to 1, 1 and 2.
    EXPECT_EQ(std::vector<std::int32_t>(m.begin() + faces, m.begin() + faces + 3),
              std::vector<std::int32_t>({1, 1, 2}));
    const int faceNormals = faces + 3 * f;
    EXPECT_EQ(std::vector<std::int32_t>(m.begin() + faceNormals, m.begin() + faceNormals + 3),
              std::vector<std::int32_t>({10, 30, -20}));
    const int texU = faceNormals + 3 * f;
    // u is shifted right by 4 bits: 4096 becomes 256, -1 stays -1, and 16 becomes 1.
    EXPECT_EQ(std::vector<std::int32_t>(m.begin() + texU, m.begin() + texU + 3),
              std::vector<std::int32_t>({256, -1, 1}));
    const int texV = texU + 3 * f;
    // v is negated and then shifted: 4096 becomes -256, -1 becomes 0, and 16 becomes -1.
    EXPECT_EQ(std::vector<std::int32_t>(m.begin() + texV, m.begin() + texV + 3),
              std::vector<std::int32_t>({-256, 0, -1}));
    // Both sides equal 8 + 13F + 6V.
    EXPECT_EQ(texV + 3 * f, 8 + f + 3 * v + 3 * v + 3 * f + 3 * f + 6 * f) << "where faceAttributes begin";
}

TEST(LoadMesh, TrailingBytesAreIgnored) {
    MeshFile file(0, 3, 1);
    // One vertex triple plus 24 zero bytes make the 36 vertex bytes; the face and then 100 extra
    // bytes follow.
    file.Triple(1, 2, 3).Zeros(24).Triple(0, 4, 8).Zeros(100);
    EXPECT_EQ(render3d::CheckMeshFile(file.Write("trailing.3df")), "");
}

TEST(LoadMesh, BadFilesAreReportedAndLoadAsEmpty) {
    struct Case {
        const char* name;
        MeshFile file;
        const char* expected;  // a phrase of the message
    };
    std::vector<Case> cases;
    cases.push_back({"header.3df", MeshFile(0, 0, 0), "too short for the mesh header"});
    // 10 bytes, below the 16-byte header.
    cases.back().file.bytes.resize(10);
    // Three vertices and a face need 16 + 36 + 12 bytes; one is missing.
    cases.push_back({"short.3df", MeshFile(0, 3, 1), "shorter than its counts announce"});
    // 16 + 36 + 11 = 63 bytes, against the 64 needed.
    cases.back().file.Zeros(36 + 11);
    // Every array present: 8 + 14F + 6V slots, far beyond 65536.
    cases.push_back({"overflow.3df", MeshFile(7, 3000, 4000), "too large for the mesh record"});
    // 8 + 14 * 4000 + 6 * 3000 = 74008 slots; 24 bytes per vertex and 48 per face fill the file,
    // so only the size check fails.
    cases.back().file.Zeros(24 * 3000 + 48 * 4000);
    cases.push_back({"toomany.3df", MeshFile(0, 6000, 0), "too large to draw"});
    cases.back().file.Zeros(12 * 6000);
    cases.push_back({"index.3df", MeshFile(0, 3, 1), "face 0 refers to vertex 3"});
    // 12 / 4 = 3, one past the last of three vertices.
    cases.back().file.Zeros(36).Triple(0, 4, 12);
    cases.push_back({"negative.3df", MeshFile(0, 3, 1), "face 0 refers to vertex -1"});
    // -7 / 4 truncates toward zero, giving -1.
    cases.back().file.Zeros(36).Triple(0, -7, 8);

    for (const Case& c : cases) {
        const std::string path = c.file.Write(c.name);
        EXPECT_NE(render3d::CheckMeshFile(path).find(c.expected), std::string::npos)
            << c.name << ": " << render3d::CheckMeshFile(path);
        auto mesh = FreshMesh();
        (*mesh)[0] = (*mesh)[2] = 5;
        render3d::LoadMesh(path.c_str(), *mesh, 1);
        EXPECT_EQ((*mesh)[0], 0) << c.name;
        EXPECT_EQ((*mesh)[2], 0) << c.name;
    }
    EXPECT_EQ(render3d::CheckMeshFile(testing::TempDir() + "absent.3df"), "cannot be read");
}

// Whether every edge of the faces is used exactly once in each direction
// (a closed, consistently wound surface) and the enclosed volume, six times
// over, in record coordinates: positive when the faces wind so that the
// renderer's back-face test keeps those that face the camera.
struct Closure {
    bool closed;
    double volume;
};
// Vertices begin after the 8 header slots and the F order slots, and faces begin after the 3V
// vertex slots and 3 * m[1] normal slots. Each directed edge is counted, and the mesh is closed
// when every edge occurs exactly once and so does its reverse. The volume sums p0 · (p1 × p2) over
// the faces, six times the signed volume of each face's tetrahedron with the origin, with 65536
// read as 1.0.
Closure ClosureOf(const Mesh& m) {
    const int f = m[2];
    const int vertices = 8 + f;
    const int faces = vertices + 3 * m[0] + 3 * m[1];
    std::map<std::pair<int, int>, int> edges;
    double volume = 0;
    for (int i = 0; i < f; ++i) {
        // Face entries are vertex indices, since LoadMesh divides the file's offsets by 4.
        const std::int32_t* t = m.data() + faces + 3 * i;
        for (int k = 0; k < 3; ++k) ++edges[{t[k], t[(k + 1) % 3]}];
        double p[3][3];
        for (int k = 0; k < 3; ++k) {
            for (int c = 0; c < 3; ++c) p[k][c] = m[vertices + 3 * t[k] + c] / 65536.0;
        }
        volume += p[0][0] * (p[1][1] * p[2][2] - p[1][2] * p[2][1]) -
                  p[0][1] * (p[1][0] * p[2][2] - p[1][2] * p[2][0]) + p[0][2] * (p[1][0] * p[2][1] - p[1][1] * p[2][0]);
    }
    bool closed = true;
    for (const auto& [edge, count] : edges) {
        const auto back = edges.find({edge.second, edge.first});
        closed = closed && count == 1 && back != edges.end() && back->second == 1;
    }
    return {closed, volume};
}

// The flower model must pass the file checks and have more than 100 faces. It must also come with
// one vertex normal per vertex, each of length 65536 within 2.
TEST(FlowerFile, FitsTheRendererWithUnitNormals) {
    const std::string path = std::string(GLYPHWERK_DATA_DIR) + "/kukka01.3df";
    ASSERT_EQ(render3d::CheckMeshFile(path), "");
    auto mesh = FreshMesh();
    const Mesh& m = *mesh;
    render3d::LoadMesh(path.c_str(), *mesh, 1);
    const int v = m[0];
    EXPECT_GT(m[2], 100);
    ASSERT_EQ(m[1], v) << "smooth shading needs vertex normals";
    const int normals = 8 + m[2] + 3 * v;
    for (int i = 0; i < v; ++i) {
        const double length = std::hypot(m[normals + 3 * i], m[normals + 3 * i + 1], m[normals + 3 * i + 2]);
        ASSERT_NEAR(length, 65536.0, 2.0) << "normal " << i;
    }
    const Closure closure = ClosureOf(m);
    EXPECT_TRUE(closure.closed) << "whole from every side";
    EXPECT_GT(closure.volume, 0.0) << "outsides face out after the loader's quarter turn";
}

}  // namespace
