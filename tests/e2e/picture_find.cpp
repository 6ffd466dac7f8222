// picture-find SCREEN.ppm REFERENCE.ppm
// Finds a picture on a screenshot of a terminal's text area (both binary
// PPMs). The reference is the picture at 1x the screen should show, maybe
// with moving parts around it. The picture is located by the lit (not
// black) area of both, bottom-right aligned, its scale the ratio of the lit
// widths. Prints the rectangle it fills, its aspect, the share of its
// pixels equal to the reference's, how many of its pixels are no palette
// colour and how many outside it are not black ("near": within 4 levels a
// channel, for sixel's colours in whole percents). Exits 1 when no
// whole-number scale fits or a file cannot be read.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* At(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

// The next number of a PPM header, past white space and # comments.
bool HeaderNumber(std::ifstream& in, int& value) {
    for (;;) {
        in >> std::ws;
        if (in.peek() != '#') break;
        std::string comment;
        std::getline(in, comment);
    }
    return static_cast<bool>(in >> value);
}

bool ReadPpm(const char* path, Picture& p) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int levels = 0;
    if (!(in >> magic) || magic != "P6" || !HeaderNumber(in, p.width) || !HeaderNumber(in, p.height) ||
        !HeaderNumber(in, levels) || levels != 255) {
        return false;
    }
    in.get();
    p.rgb.assign(std::istreambuf_iterator<char>(in), {});
    return p.rgb.size() >= static_cast<std::size_t>(p.width) * p.height * 3;
}

bool Near(const unsigned char* a, const unsigned char* b) {
    return std::abs(a[0] - b[0]) <= 4 && std::abs(a[1] - b[1]) <= 4 && std::abs(a[2] - b[2]) <= 4;
}

constexpr std::array<unsigned, 16> Palette = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                              0x808000, 0xC0C0C0, 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF,
                                              0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

bool InPalette(const unsigned char* c) {
    for (unsigned v : Palette) {
        const unsigned char p[3] = {static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 8),
                                    static_cast<unsigned char>(v)};
        if (Near(c, p)) return true;
    }
    return false;
}

struct Box {
    int x0, y0, x1, y1;
};

Box LitBox(const Picture& p) {
    Box b{p.width, p.height, -1, -1};
    const unsigned char black[3] = {0, 0, 0};
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            if (Near(p.At(x, y), black)) continue;
            b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
            b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
        }
    }
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    Picture screen, reference;
    if (argc != 3 || !ReadPpm(argv[1], screen) || !ReadPpm(argv[2], reference)) {
        std::fputs("usage: picture-find SCREEN.ppm REFERENCE.ppm (binary PPMs)\n", stderr);
        return 1;
    }
    const Box s = LitBox(screen), r = LitBox(reference);
    if (s.x1 < 0 || r.x1 < 0) {
        std::puts("nothing lit");
        return 1;
    }
    const int litWidth = s.x1 - s.x0 + 1, refWidth = r.x1 - r.x0 + 1;
    const int scale = (litWidth + refWidth / 2) / refWidth;
    if (scale < 1 || std::abs(litWidth - refWidth * scale) > 1) {
        std::printf("no whole-number scale: lit width %d against %d\n", litWidth, refWidth);
        return 1;
    }
    const int w = reference.width * scale, h = reference.height * scale;
    const int ox = s.x1 + 1 - (r.x1 + 1) * scale, oy = s.y1 + 1 - (r.y1 + 1) * scale;
    long equal = 0, foreign = 0, outside = 0;
    const unsigned char black[3] = {0, 0, 0};
    for (int y = 0; y < screen.height; ++y) {
        for (int x = 0; x < screen.width; ++x) {
            const unsigned char* c = screen.At(x, y);
            const int px = x - ox, py = y - oy;
            if (px < 0 || py < 0 || px >= w || py >= h) {
                outside += !Near(c, black);
                continue;
            }
            equal += Near(c, reference.At(px / scale, py / scale));
            foreign += !InPalette(c);
        }
    }
    std::printf("picture %dx%d at (%d, %d), scale %d, aspect %.3f, %.1f%% equal to the reference, "
                "%ld pixels no palette colour, %ld outside not black\n",
                w, h, ox, oy, scale, static_cast<double>(w) / h, 100.0 * static_cast<double>(equal) / (w * h),
                foreign, outside);
    return 0;
}
