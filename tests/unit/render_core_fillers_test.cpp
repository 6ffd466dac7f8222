#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "render3d/fillers.h"
#include "render3d/depth_correct_filler.h"

namespace {

using display::Canvas;
using display::CanvasHeight;
using display::CanvasWidth;

constexpr std::uint8_t Background = 200;  // no filler writes this value here

struct Point {
    std::int32_t x, y;
};

// A triangle with everything any filler may take per vertex.
struct Triangle {
    std::array<Point, 3> p;
    std::array<std::int32_t, 3> intensity{0, 128, 255};
    std::array<std::int32_t, 3> u{0, 700, 2000}, v{0, 1500, 300};
    std::array<std::int32_t, 3> depth{65536, 100000, 180000};
};

enum class Filler { Flat, Shaded, Affine, Perspective };
const Filler IntegerFillers[] = {Filler::Flat, Filler::Shaded, Filler::Affine};

std::string Name(Filler f) {
    switch (f) {
        case Filler::Flat: return "flat";
        case Filler::Shaded: return "shaded";
        case Filler::Affine: return "affine";
        case Filler::Perspective: return "perspective";
    }
    return "?";
}

// Texel (u, v) is (u + 3v) & 255: a reading from the wrong row shows.
const std::vector<std::uint8_t>& PatternTexture() {
    static const std::vector<std::uint8_t> texture = [] {
        std::vector<std::uint8_t> t(render3d::TexturePageTexels);
        for (int v = 0; v < 256; ++v)
            for (int u = 0; u < 256; ++u) t[v * 256 + u] = static_cast<std::uint8_t>((u + 3 * v) & 255);
        return t;
    }();
    return texture;
}

// Every texel the same value.
const std::vector<std::uint8_t>& SolidTexture(std::uint8_t value) {
    static std::array<std::vector<std::uint8_t>, 256> textures;
    if (textures[value].empty()) textures[value].assign(render3d::TexturePageTexels, value);
    return textures[value];
}

const display::ColourRamp IdentityRamp = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

// Draws with rich attributes, or, when `solid` is given, so that every
// drawn pixel is exactly that value.
void Draw(Filler f, Canvas& canvas, const Triangle& t, int solid = -1) {
    const auto& p = t.p;
    display::ColourRamp ramp = IdentityRamp;
    render3d::TexturePage texture(PatternTexture().data(), render3d::TexturePageTexels);
    if (solid >= 0) {
        ramp.fill(static_cast<std::uint8_t>(solid));
        texture = render3d::TexturePage(SolidTexture(static_cast<std::uint8_t>(solid)).data(),
                                        render3d::TexturePageTexels);
    }
    switch (f) {
        case Filler::Flat:
            render3d::FillFlatTriangle(canvas, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y,
                                       static_cast<std::uint8_t>(solid >= 0 ? solid : 7));
            break;
        case Filler::Shaded:
            render3d::FillShadedTriangle(canvas, ramp, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y,
                                         t.intensity[0], t.intensity[1], t.intensity[2]);
            break;
        case Filler::Affine:
            render3d::FillAffineTriangle(canvas, texture, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, t.u[0],
                                         t.v[0], t.u[1], t.v[1], t.u[2], t.v[2]);
            break;
        case Filler::Perspective:
            render3d::FillPerspectiveTriangle(canvas, texture, p[0].x, p[0].y, t.depth[0], p[1].x, p[1].y,
                                              t.depth[1], p[2].x, p[2].y, t.depth[2], t.u[0], t.v[0], t.u[1], t.v[1],
                                              t.u[2], t.v[2]);
            break;
    }
}

Canvas Blank() {
    Canvas c;
    c.fill(Background);
    return c;
}

std::uint8_t At(const Canvas& c, int x, int y) { return c[y * CanvasWidth + x]; }

TEST(Fillers, FlatTriangleCoversXPlusYBelowTen) {
    for (const auto& order : {std::array<Point, 3>{{{0, 0}, {160, 0}, {0, 160}}},
                              std::array<Point, 3>{{{0, 160}, {0, 0}, {160, 0}}}}) {
        Canvas c = Blank();
        render3d::FillFlatTriangle(c, order[0].x, order[0].y, order[1].x, order[1].y, order[2].x, order[2].y, 5);
        for (int y = 0; y < CanvasHeight; ++y)
            for (int x = 0; x < CanvasWidth; ++x)
                ASSERT_EQ(At(c, x, y), x + y < 10 ? 5 : Background) << x << "," << y;
    }
}

// Shapes whose edges every filler steps exactly (power-of-two heights keep
// the interpolating fillers' 1/dy exact): the same pixels from all four.
TEST(Fillers, AllFillersCoverTheSamePixels) {
    struct Case { std::array<Point, 3> p; bool (*covered)(int x, int y); const char* why; };
    const Case cases[] = {
        {{{{0, 0}, {128, 0}, {0, 128}}}, [](int x, int y) { return x + y < 8; }, "flat top"},
        {{{{0, 128}, {128, 0}, {0, 0}}}, [](int x, int y) { return x + y < 8; }, "flat top, listed backwards"},
        {{{{0, 0}, {128, 64}, {0, 128}}}, [](int x, int y) { return y < 8 && x < 8 - std::abs(8 - 2 * y); },
         "pointing right: AC left above and below B"},
        {{{{128, 0}, {0, 64}, {128, 128}}}, [](int x, int y) { return y < 8 && x >= std::abs(8 - 2 * y) && x < 8; },
         "pointing left: AC right"},
    };
    for (Filler f : {Filler::Flat, Filler::Shaded, Filler::Affine, Filler::Perspective}) {
        for (const Case& k : cases) {
            Canvas c = Blank();
            Triangle t;
            t.p = k.p;
            Draw(f, c, t, 4);
            for (int y = 0; y < CanvasHeight; ++y)
                for (int x = 0; x < CanvasWidth; ++x)
                    ASSERT_EQ(At(c, x, y), k.covered(x, y) ? 4 : Background)
                        << Name(f) << " " << k.why << " at " << x << "," << y;
        }
    }
}

// Starting half a row below its vertex, a right edge of 2 pixels a row lands
// exactly on pixel corners: row r ends before pixel 2r - 1 (right edges
// exclude), which only holds when the edge is stepped by the 8 sixteenths
// between the vertex and row 1.
TEST(Fillers, FlatEdgeStartsAtTheFirstRowBelowItsVertex) {
    Canvas c = Blank();
    render3d::FillFlatTriangle(c, 0, 8, 320, 168, 0, 168, 5);
    for (int y = 0; y < CanvasHeight; ++y)
        for (int x = 0; x < CanvasWidth; ++x)
            ASSERT_EQ(At(c, x, y), y >= 1 && y <= 10 && x < 2 * y - 1 ? 5 : Background) << x << "," << y;
}

// Texture coordinates equal to the screen position (one texel a pixel) must
// come back at every pixel, to within the one texel that truncated
// gradients lose (the perspective filler rounds instead, and with equal
// depths its interpolation is affine): this checks each part's edges and
// gradients and the span start.
TEST(Fillers, TextureCoordinatesFollowTheScreenPosition) {
    std::vector<std::uint8_t> texture(render3d::TexturePageTexels);
    for (int v = 0; v < 256; ++v)
        for (int u = 0; u < 256; ++u) texture[v * 256 + u] = static_cast<std::uint8_t>((u & 15) | (v & 15) << 4);
    const render3d::TexturePage page(texture.data(), texture.size());
    std::mt19937 rng(5);
    std::uniform_int_distribution<std::int32_t> xs(-400, 2900), ys(-300, 1900), depths(5000, 900000);
    for (Filler f : {Filler::Affine, Filler::Perspective}) {
        for (int i = 0; i < 500; ++i) {
            std::array<Point, 3> p;
            for (Point& q : p) q = {xs(rng), ys(rng)};
            if (i % 4 == 0) p[1].y = p[0].y;  // flat tops take the other rules
            const std::int32_t d = depths(rng);
            Canvas c = Blank();
            if (f == Filler::Affine) {
                render3d::FillAffineTriangle(c, page, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[0].x,
                                             p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
            } else {
                render3d::FillPerspectiveTriangle(c, page, p[0].x, p[0].y, d, p[1].x, p[1].y, d, p[2].x, p[2].y, d,
                                                  p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
            }
            for (int y = 0; y < CanvasHeight; ++y)
                for (int x = 0; x < CanvasWidth; ++x) {
                    if (At(c, x, y) == Background) continue;
                    const int du = ((At(c, x, y) & 15) - x) & 15, dv = ((At(c, x, y) >> 4) - y) & 15;
                    const bool perspective = f == Filler::Perspective;
                    ASSERT_TRUE(du == 0 || du == 15 || (perspective && du == 1))
                        << Name(f) << " u off by " << du << " at " << x << "," << y << " triangle " << i;
                    ASSERT_TRUE(dv == 0 || dv == 15 || (perspective && dv == 1))
                        << Name(f) << " v off by " << dv << " at " << x << "," << y << " triangle " << i;
                }
        }
    }
}

TEST(Fillers, ThinAndFlatTrianglesDrawNothing) {
    const std::array<Point, 3> cases[] = {
        {{{0, 1}, {800, 15}, {1600, 8}}},   // within one row's band: no row at 16y
        {{{0, 32}, {800, 32}, {1600, 32}}},  // three equal y values
        {{{0, 0}, {0, 800}, {0, 1600}}},     // zero width
    };
    for (Filler f : {Filler::Flat, Filler::Shaded, Filler::Affine, Filler::Perspective}) {
        for (const auto& p : cases) {
            Canvas c = Blank();
            Triangle t;
            t.p = p;
            Draw(f, c, t, 1);
            EXPECT_EQ(std::count(c.begin(), c.end(), Background), display::CanvasBytes) << Name(f);
        }
    }
}

TEST(Fillers, ShadedExtremesPickTheRampEnds) {
    for (const auto& [level, want] : {std::pair{255, 15}, std::pair{0, 0}}) {
        Canvas c = Blank();
        render3d::FillShadedTriangle(c, IdentityRamp, 100, 50, 2000, 300, 900, 1500, level, level, level);
        EXPECT_EQ(At(c, 40, 40), want);
        EXPECT_EQ(std::count(c.begin(), c.end(), Background) + std::count(c.begin(), c.end(), want),
                  display::CanvasBytes);
    }
}

TEST(Fillers, AffineTextureTilesAcrossAPage) {
    // u runs from texel 256 to 384 across 128 pixels: columns 0..127 again.
    Canvas c = Blank();
    render3d::FillAffineTriangle(c, render3d::TexturePage(PatternTexture().data(), render3d::TexturePageTexels), 0,
                                 0, 2048, 0, 0, 1600, 4096, 0, 6144, 0, 4096, 0);
    for (int x = 0; x < 128; ++x) EXPECT_EQ(At(c, x, 0), x) << x;
    EXPECT_EQ(At(c, 128, 0), Background);
}

// Four points in convex position, in order around the quad.
bool ConvexQuad(std::mt19937& rng, std::array<Point, 4>& q, int lo, int hi) {
    std::uniform_int_distribution<std::int32_t> coord(lo, hi);
    for (Point& p : q) p = {coord(rng), coord(rng)};
    double cx = 0, cy = 0;
    for (const Point& p : q) cx += p.x / 4.0, cy += p.y / 4.0;
    std::sort(q.begin(), q.end(), [&](Point a, Point b) {
        return std::atan2(a.y - cy, a.x - cx) < std::atan2(b.y - cy, b.x - cx);
    });
    for (int i = 0; i < 4; ++i) {
        const Point a = q[i], b = q[(i + 1) % 4], c = q[(i + 2) % 4];
        const std::int64_t cross = std::int64_t{b.x - a.x} * (c.y - b.y) - std::int64_t{b.y - a.y} * (c.x - b.x);
        if (cross <= 0) return false;
    }
    return true;
}

// Any vertex order and either winding must give the same pixels.
std::array<Point, 3> Shuffled(std::mt19937& rng, std::array<Point, 3> p) {
    std::shuffle(p.begin(), p.end(), rng);
    return p;
}

TEST(Fillers, TrianglesSharingAnEdgeNeitherOverlapNorLeaveAGap) {
    for (Filler f : {Filler::Flat, Filler::Shaded, Filler::Affine, Filler::Perspective}) {
        std::mt19937 rng(1234);
        int tried = 0;
        while (tried < 1000) {
            std::array<Point, 4> q;
            // Partly off the canvas too, so clipped rows are covered.
            if (!ConvexQuad(rng, q, -600, 3000)) continue;
            ++tried;
            Triangle first, second;
            first.p = Shuffled(rng, {q[0], q[1], q[2]});
            second.p = Shuffled(rng, {q[0], q[2], q[3]});
            Canvas a = Blank(), b = Blank();
            Draw(f, a, first, 1);
            Draw(f, b, second, 2);
            for (int y = 0; y < CanvasHeight; ++y) {
                const std::uint8_t* rowA = a.data() + y * CanvasWidth;
                const std::uint8_t* rowB = b.data() + y * CanvasWidth;
                int runs = 0;
                bool inside = false;
                for (int x = 0; x < CanvasWidth; ++x) {
                    const bool inA = rowA[x] != Background, inB = rowB[x] != Background;
                    if (inA && inB) FAIL() << Name(f) << " overlap at " << x << "," << y << " quad " << tried;
                    runs += (inA || inB) && !inside;
                    inside = inA || inB;
                }
                ASSERT_LE(runs, 1) << Name(f) << " gap in row " << y << " quad " << tried;
            }
        }
    }
}

// A triangle moved by whole pixels draws the same values moved: so every
// pixel that clipping at any edge leaves is exactly its unclipped value, and
// rows skipped above the canvas count as stepped. Tall triangles reach from
// far above the canvas to far below it.
TEST(Fillers, ClippingAtEveryEdgeKeepsTheUnclippedValues) {
    struct Shift { int dx, dy; };
    const Shift shifts[] = {{-70, 0}, {90, 0}, {0, -45}, {0, 60}, {-60, -40}, {75, 50}, {-100, 30}, {3, -97}};
    std::mt19937 rng(99);
    std::uniform_int_distribution<std::int32_t> coord(-200, 2760), tall(-2400, 4000), attr(-3000, 9000);
    std::uniform_int_distribution<std::int32_t> level(0, 255), depth(5000, 400000);
    for (Filler f : {Filler::Flat, Filler::Shaded, Filler::Affine, Filler::Perspective}) {
        for (int i = 0; i < 300; ++i) {
            Triangle t;
            for (int k = 0; k < 3; ++k) {
                t.p[k] = {coord(rng), i % 3 == 0 ? tall(rng) : coord(rng) * 1600 / 2560};
                t.intensity[k] = level(rng);
                t.u[k] = attr(rng);
                t.v[k] = attr(rng);
                t.depth[k] = depth(rng);
            }
            Canvas base = Blank();
            Draw(f, base, t);
            for (const Shift& s : shifts) {
                // The perspective filler's x sums are not exact under a shift.
                if (f == Filler::Perspective && s.dx != 0) continue;
                Triangle moved = t;
                for (Point& p : moved.p) p = {p.x + 16 * s.dx, p.y + 16 * s.dy};
                Canvas c = Blank();
                Draw(f, c, moved);
                const int x0 = std::max(0, s.dx), x1 = std::min(CanvasWidth, CanvasWidth + s.dx);
                for (int y = std::max(0, s.dy); y < std::min(CanvasHeight, CanvasHeight + s.dy); ++y) {
                    const std::uint8_t* moved = c.data() + y * CanvasWidth;
                    const std::uint8_t* original = base.data() + (y - s.dy) * CanvasWidth - s.dx;
                    const auto [m, o] = std::mismatch(moved + x0, moved + x1, original + x0);
                    ASSERT_EQ(m, moved + x1) << Name(f) << " triangle " << i << " shift " << s.dx << "," << s.dy
                                             << " differs at " << (m - moved) << "," << y;
                }
            }
        }
    }
}

// Whatever the vertices, nothing lands outside the canvas and nothing traps.
TEST(Fillers, WildVerticesStayInsideTheCanvas) {
    struct Guarded {
        std::array<std::uint8_t, 64> before;
        Canvas canvas;
        std::array<std::uint8_t, 64> after;
    };
    const std::int32_t extremes[] = {INT32_MIN, INT32_MIN + 15, -65536 * 16, -1, 0, 1, 2559, 1599, 65536 * 16,
                                     INT32_MAX - 15, INT32_MAX};
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(extremes) - 1);
    std::uniform_int_distribution<std::int32_t> any(INT32_MIN, INT32_MAX);
    // x spans 32768 sixteenths while y wraps to -1: INT32_MIN / -1 in the slope.
    for (Filler f : IntegerFillers) {
        Guarded g{};
        Triangle t;
        t.p = {{{0, INT32_MIN}, {32768, INT32_MAX}, {0, 0}}};
        Draw(f, g.canvas, t);
    }
    for (Filler f : IntegerFillers) {
        for (int i = 0; i < 4000; ++i) {
            Guarded g;
            g.before.fill(0xAB);
            g.after.fill(0xCD);
            g.canvas.fill(Background);
            Triangle t;
            auto value = [&] { return i % 2 ? extremes[pick(rng)] : any(rng); };
            for (int k = 0; k < 3; ++k) {
                t.p[k] = {value(), value()};
                t.intensity[k] = value();
                t.u[k] = value();
                t.v[k] = value();
            }
            Draw(f, g.canvas, t);
            ASSERT_EQ(std::count(g.before.begin(), g.before.end(), 0xAB), 64) << Name(f) << " " << i;
            ASSERT_EQ(std::count(g.after.begin(), g.after.end(), 0xCD), 64) << Name(f) << " " << i;
        }
    }
    // The perspective filler walks every row from its top vertex, so its
    // wild cases stay within a few thousand rows of the canvas.
    std::uniform_int_distribution<std::int32_t> wide(-60000, 60000), depths(INT32_MIN, INT32_MAX);
    for (int i = 0; i < 2000; ++i) {
        Guarded g;
        g.before.fill(0xAB);
        g.after.fill(0xCD);
        Triangle t;
        for (int k = 0; k < 3; ++k) {
            t.p[k] = {i % 2 ? any(rng) : wide(rng), wide(rng)};
            t.u[k] = any(rng);
            t.v[k] = any(rng);
            t.depth[k] = i % 5 == 0 ? 0 : depths(rng);
        }
        Draw(Filler::Perspective, g.canvas, t);
        ASSERT_EQ(std::count(g.before.begin(), g.before.end(), 0xAB), 64) << i;
        ASSERT_EQ(std::count(g.after.begin(), g.after.end(), 0xCD), 64) << i;
    }
}

TEST(PerspectiveFiller, SpanStartsPartWayIntoAClippedSpan) {
    // iz = 1 throughout and uz rising 10 texels a pixel from x = -2.5:
    // pixel 0 sits 2.5 pixels in (texel 25); pixels 0..3 are drawn.
    Canvas c = Blank();
    const render3d::TexturePage texture(PatternTexture().data(), render3d::TexturePageTexels);
    render3d::DrawPerspectiveSpan(c, -2.5, 3.2, 1.0, 0.0, 0.0, 1.0, 57.0, 0.0, 4, texture);
    EXPECT_EQ(At(c, 0, 4), 25);
    EXPECT_EQ(At(c, 1, 4), 35);
    EXPECT_EQ(At(c, 2, 4), 45);
    EXPECT_EQ(At(c, 3, 4), 55);
    EXPECT_EQ(At(c, 4, 4), Background);
    for (int row : {-1, 100}) {
        Canvas untouched = Blank();
        render3d::DrawPerspectiveSpan(untouched, 0, 50, 1, 0, 0, 1, 0, 0, row, texture);
        EXPECT_EQ(untouched, Blank()) << row;
    }
}

TEST(PerspectiveFiller, DividesPerPixelAndWrapsTheWholeIndex) {
    const render3d::TexturePage texture(PatternTexture().data(), render3d::TexturePageTexels);
    // Depth 1 at x = 0 to depth 3 at x = 10, u from 0 to 90: at pixel 4 the
    // true u is 12 / (1 - 4/15) = 16.4, where affine stepping would give 36.
    Canvas c = Blank();
    render3d::DrawPerspectiveSpan(c, 0, 10, 1.0, 0.0, 0.0, 1.0 / 3, 30.0, 0.0, 0, texture);
    EXPECT_EQ(At(c, 4, 0), 16);
    // Column 300 of row 0 runs on into row 1, column 44: (44 + 3) & 255.
    render3d::DrawPerspectiveSpan(c, 0, 1, 1.0, 300.0, 0.0, 1.0, 300.0, 0.0, 1, texture);
    EXPECT_EQ(At(c, 0, 1), 47);
}

TEST(PerspectiveFiller, FlatTopDrawsWhicheverVertexIsLeft) {
    Triangle left, right;
    left.p = {{{0, 0}, {1600, 0}, {0, 1600}}};
    right.p = {{{1600, 0}, {0, 0}, {0, 1600}}};
    Canvas a = Blank(), b = Blank();
    Draw(Filler::Perspective, a, left, 9);
    Draw(Filler::Perspective, b, right, 9);
    EXPECT_EQ(a, b);
    EXPECT_EQ(At(a, 0, 0), 9);
    EXPECT_EQ(At(a, 90, 5), 9);
    EXPECT_EQ(At(a, 5, 90), 9);
    EXPECT_EQ(At(a, 99, 99), Background);
}

}  // namespace
