// Models the flower of the mesh scenes and writes it as a 3DF file.
//
// The flower faces the viewer (-z) with its head at the origin: a domed
// centre, a ring of cupped petals and a stem with two leaves hanging down
// behind it. Every part is a closed surface (the petals and leaves are thin
// lenses whose two sides meet at the rim), so it looks whole from any side
// while it tumbles, and every face is wound so that the renderer's back-face
// test keeps it when its outside faces the camera. Vertex normals are the
// area-weighted mean of the adjacent face normals: the thin parts' rims get
// normals in their own plane and so draw as dark outlines.
//
// Usage: flower_mesh <output.3df>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace {

struct Vec {
    double x = 0, y = 0, z = 0;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(double k, Vec a) { return {k * a.x, k * a.y, k * a.z}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Length(Vec a) { return std::sqrt(Dot(a, a)); }
Vec Normalised(Vec a) {
    const double n = Length(a);
    return n > 0 ? (1.0 / n) * a : Vec{};
}

constexpr double Pi = 3.14159265358979323846;

// The renderer draws at most this many; the record would hold a little more.
constexpr std::size_t MaxVertices = 5120;
constexpr std::size_t MaxFaces = 4096;

using Face = std::array<int, 3>;

struct Model {
    std::vector<Vec> vertices;
    std::vector<Face> faces;
};

int AddVertex(Model& m, Vec p) {
    m.vertices.push_back(p);
    return static_cast<int>(m.vertices.size()) - 1;
}

void AddFace(Model& m, int a, int b, int c) {
    if (a == b || b == c || c == a) return;  // collapsed corner: no triangle
    m.faces.push_back({a, b, c});
}

// Turns the faces added since firstFace inside out when the part they form
// encloses a negative volume, so that every part's faces point outwards.
void OrientOutwards(Model& m, std::size_t firstFace) {
    double volume = 0;
    for (std::size_t f = firstFace; f < m.faces.size(); ++f) {
        const Face& t = m.faces[f];
        volume += Dot(m.vertices[t[0]], Cross(m.vertices[t[1]], m.vertices[t[2]]));
    }
    if (volume >= 0) return;
    for (std::size_t f = firstFace; f < m.faces.size(); ++f) std::swap(m.faces[f][1], m.faces[f][2]);
}

// A closed surface swept along a path: a loop of the given radius (by path
// position and angle) around each path point, the radius falling to zero at
// both ends, where the
// surface closes in a single vertex. The path must stay off the x direction.
void AddSweep(Model& m, const std::function<Vec(double)>& path, const std::function<double(double, double)>& radius, int around,
              int along) {
    const std::size_t firstFace = m.faces.size();
    const int start = AddVertex(m, path(0));
    std::vector<int> ring(static_cast<std::size_t>(around) * static_cast<std::size_t>(along - 1));
    for (int i = 1; i < along; ++i) {
        const double s = static_cast<double>(i) / along;
        const Vec tangent = Normalised(path(s + 1e-4) - path(s - 1e-4));
        const Vec side = Normalised(Cross(tangent, Vec{1, 0, 0}));
        const Vec other = Cross(side, tangent);
        for (int k = 0; k < around; ++k) {
            const double angle = 2 * Pi * k / around;
            const Vec offset = std::cos(angle) * other + std::sin(angle) * side;
            ring[static_cast<std::size_t>((i - 1) * around + k)] = AddVertex(m, path(s) + radius(s, angle) * offset);
        }
    }
    const int end = AddVertex(m, path(1));
    auto at = [&](int i, int k) {
        if (i == 0) return start;
        if (i == along) return end;
        return ring[static_cast<std::size_t>((i - 1) * around + (k % around))];
    };
    for (int i = 0; i < along; ++i) {
        for (int k = 0; k < around; ++k) {
            AddFace(m, at(i, k), at(i + 1, k), at(i, k + 1));
            AddFace(m, at(i + 1, k), at(i + 1, k + 1), at(i, k + 1));
        }
    }
    OrientOutwards(m, firstFace);
}

// A thin closed blade (petal or leaf): a mid-surface over s in [0, 1] (base
// to tip) and w in [-1, 1] (edge to edge), thickened on both sides by a
// thickness that vanishes on the rim, where the two sides share vertices.
// The tip row collapses into one vertex.
void AddBlade(Model& m, const std::function<Vec(double, double)>& surface, double thickness, int rows, int columns) {
    const std::size_t firstFace = m.faces.size();
    auto param = [&](int i, int j) {
        return std::pair<double, double>{static_cast<double>(i) / rows, -1.0 + 2.0 * j / columns};
    };
    // Index [side][i][j]; rim vertices are shared by both sides.
    std::vector<int> index(2 * static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns + 1));
    auto slot = [&](int side, int i, int j) -> int& {
        return index[(static_cast<std::size_t>(side) * rows + i) * (columns + 1) + j];
    };
    const int tip = AddVertex(m, surface(1.0, 0.0));
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j <= columns; ++j) {
            const auto [s, w] = param(i, j);
            const Vec p = surface(s, w);
            const bool rim = i == 0 || j == 0 || j == columns;
            if (rim) {
                slot(0, i, j) = slot(1, i, j) = AddVertex(m, p);
                continue;
            }
            const double h = 1e-4;
            const Vec normal =
                Normalised(Cross(surface(s + h, w) - surface(s - h, w), surface(s, w + h) - surface(s, w - h)));
            const double t = thickness * (1 - w * w) * std::sqrt(std::sin(Pi * s));
            slot(0, i, j) = AddVertex(m, p + t * normal);
            slot(1, i, j) = AddVertex(m, p - (t * normal));
        }
    }
    auto at = [&](int side, int i, int j) { return i == rows ? tip : slot(side, i, j); };
    // Quads are split along the diagonal that mirrors about the blade's
    // middle; at the base corners that diagonal also keeps every triangle
    // off the rim (a rim-only triangle would be shared by both sides).
    auto quad = [&](int side, int a, int b, int c, int d) {  // a b / c d in (i, j) order
        if (side == 0) {
            AddFace(m, a, c, b);
            AddFace(m, b, c, d);
        } else {
            AddFace(m, a, b, c);
            AddFace(m, c, b, d);
        }
    };
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            for (int side = 0; side < 2; ++side) {
                const int a = at(side, i, j), b = at(side, i, j + 1);
                const int c = at(side, i + 1, j), d = at(side, i + 1, j + 1);
                if (2 * j < columns) {
                    // Rotate the quad so the split runs from a to d.
                    quad(side, c, a, d, b);
                } else {
                    quad(side, a, b, c, d);
                }
            }
        }
    }
    OrientOutwards(m, firstFace);
}

// The flower's proportions, in object units: the scenes' camera is 5 to 11
// units away while the flower is whole on screen, and sees 0.4 units of
// height per unit of distance.
constexpr int PetalCount = 10;
constexpr double PetalBase = 0.18;
constexpr double PetalLength = 1.05;
constexpr double PetalHalfWidth = 0.24;
constexpr double StemLength = 2.3;

Vec PetalPoint(int petal, double s, double w) {
    const double angle = 2 * Pi * (petal + 0.5) / PetalCount;
    const Vec radial{std::cos(angle), std::sin(angle), 0};
    const Vec across{-std::sin(angle), std::cos(angle), 0};
    // Wide in the middle, narrow at the base, pointed at the tip.
    const double half = PetalHalfWidth * std::pow(std::sin(Pi * (0.15 + 0.85 * s)), 0.8) * (1.0 - 0.25 * s);
    // The ring forms a bowl opening towards the viewer, its petals
    // steepening towards the tips, each petal a ridge whose flanks fall
    // away: turned normals carry the shading across the ramp's bands.
    // Every other petal sits a little further back so the ring overlaps.
    const double layer = (petal % 2 == 0) ? 0.0 : 0.05;
    const double bowl = -0.75 * PetalLength * s * s;
    const double ridge = 0.9 * w * w * half;
    const double r = PetalBase + PetalLength * s;
    return r * radial + (w * half) * across + Vec{0, 0, layer + bowl + ridge};
}

Vec StemPoint(double s) {
    // Leaves the back of the head and bows gently away from the viewer.
    return Vec{0, -0.05 - StemLength * s, 0.15 + 0.45 * s * s};
}

Vec LeafPoint(double side, double s, double w) {
    const Vec base = StemPoint(0.55);
    // Out sideways and down, bending back towards the tip.
    const Vec out{side * 0.8, -0.3, 0.12};
    const Vec across = Normalised(Cross(out, Vec{0, 0, 1}));
    const double half = 0.22 * std::pow(std::sin(Pi * (0.08 + 0.92 * s)), 0.9);
    const double droop = -0.35 * s * s;
    return base + s * out + (w * half) * across + Vec{0, droop, 0.8 * w * w * half - 0.1 * s};
}

Model BuildFlower() {
    Model m;
    // The centre: a dome with twelve soft ribs, rounder at the front.
    AddSweep(
        m, [](double s) { return Vec{0, 0, -0.3 + 0.45 * s}; },
        [](double s, double angle) {
            return 0.3 * std::sin(Pi * s) * (1.0 + 0.12 * std::cos(12 * angle) * std::sin(Pi * s));
        },
        24, 10);
    for (int p = 0; p < PetalCount; ++p) {
        AddBlade(m, [p](double s, double w) { return PetalPoint(p, s, w); }, 0.03, 8, 6);
    }
    AddSweep(
        m, StemPoint, [](double s, double) { return 0.05 * std::pow(std::sin(Pi * s), 0.25); }, 8, 22);
    for (double side : {-1.0, 1.0}) {
        AddBlade(m, [side](double s, double w) { return LeafPoint(side, s, w); }, 0.025, 9, 6);
    }
    return m;
}

// Every edge must be used once in each direction: the surface is closed and
// consistently wound. Returns the number of edges that break this.
int CountOpenEdges(const Model& m) {
    std::map<std::pair<int, int>, int> edges;
    for (const Face& f : m.faces) {
        for (int k = 0; k < 3; ++k) ++edges[{f[k], f[(k + 1) % 3]}];
    }
    int open = 0;
    for (const auto& [edge, count] : edges) {
        const auto back = edges.find({edge.second, edge.first});
        if (count != 1 || back == edges.end() || back->second != 1) ++open;
    }
    return open;
}

std::vector<Vec> VertexNormals(const Model& m) {
    std::vector<Vec> normals(m.vertices.size());
    for (const Face& f : m.faces) {
        // The cross product's length is twice the area: area weighting.
        const Vec n = Cross(m.vertices[f[1]] - m.vertices[f[0]], m.vertices[f[2]] - m.vertices[f[0]]);
        for (int v : f) normals[static_cast<std::size_t>(v)] = normals[static_cast<std::size_t>(v)] + n;
    }
    for (Vec& n : normals) n = Normalised(n);
    return normals;
}

std::int32_t ToFixed(double v) { return static_cast<std::int32_t>(std::lround(v * 65536.0)); }

void PutU16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xff));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutI32(std::vector<std::uint8_t>& out, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(u >> shift));
}

// The file keeps its own axes, which the loader turns a quarter turn about
// x: a model vector (x, y, z) is stored as (x, -z, y).
void PutVector(std::vector<std::uint8_t>& out, Vec v) {
    PutI32(out, ToFixed(v.x));
    PutI32(out, ToFixed(-v.z));
    PutI32(out, ToFixed(v.y));
}

std::vector<std::uint8_t> Encode(const Model& m) {
    constexpr unsigned FlagVertexNormals = 1;
    std::vector<std::uint8_t> out;
    PutU16(out, FlagVertexNormals);
    PutU16(out, static_cast<unsigned>(m.vertices.size()));
    PutU16(out, static_cast<unsigned>(m.faces.size()));
    out.resize(16, 0);
    for (const Vec& v : m.vertices) PutVector(out, v);
    for (const Vec& n : VertexNormals(m)) PutVector(out, n);
    // The format stores each vertex index multiplied by four.
    for (const Face& f : m.faces) {
        for (int v : f) PutI32(out, 4 * v);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: flower_mesh <output.3df>\n");
        return 2;
    }
    const Model flower = BuildFlower();
    if (flower.vertices.size() > MaxVertices || flower.faces.size() > MaxFaces) {
        std::fprintf(stderr, "flower_mesh: %zu vertices and %zu faces exceed %zu and %zu\n", flower.vertices.size(),
                     flower.faces.size(), MaxVertices, MaxFaces);
        return 1;
    }
    if (const int open = CountOpenEdges(flower); open != 0) {
        std::fprintf(stderr, "flower_mesh: %d edges are open or wound inconsistently\n", open);
        return 1;
    }
    const std::vector<std::uint8_t> bytes = Encode(flower);
    std::FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
        std::fprintf(stderr, "flower_mesh: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
