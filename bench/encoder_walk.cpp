// The terminal encoder on the show itself: every scene walked as a viewer at
// 60 frames a second sees it (bench/show60.txt, lines of TICK ORDER ROW, run
// from start tick 100000 as frames mode would), then each presented frame
// encoded in narrow and wide cells, 16 colours and true colour. Prints bytes
// and CPU microseconds a frame (best of a few rounds), how many frames
// scroll, and where the bytes go. Then the same frames as pictures: sixel
// and kitty graphics at 1x and 2x, bytes and encoding microseconds a frame
// (the rasteriser's cost apart), as the terminal backend sends them.
//   bench_encoder_walk [SCRIPT] [--part cells|narrow|wide|pictures|sixel|kitty]
//                      [--sixel-stream FILE] [--png-dir DIR]
// (default: the walk in the source tree, every part); --sixel-stream also
// writes the walk's sixel frames at 1x, as sent, to FILE, and --png-dir
// every changed picture as a PNG (bench/sixel_xterm.sh plays the one and
// libsixel's sixel of the others to xterm). Kitty streams are read back
// (libpng) and compared with the pictures: "0 wrong" frames.

#include <time.h>
#include <unistd.h>

#include <vterm.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>
#include <vector>

#include "assets/data_files.h"
#include "display/canvas.h"
#include "display/cell_raster.h"
#include "display/console_palette.h"
#include "platform/terminal/cp437.h"
#include "platform/terminal/encoder.h"
#include "platform/terminal/escapes.h"
#include "platform/terminal/kitty_encoder.h"
#include "platform/terminal/layout.h"
#include "platform/terminal/picture_frames.h"
#include "platform/terminal/wide_cells.h"
#include "cell_encoder_before.h"
#include "picture_check.h"
#include "walk_frames.h"

namespace {

using platform::terminal::CellWidth;

// Does the frame scroll (SU or SD: CSI, digits, S or T)?
bool Scrolls(std::string_view bytes) {
    for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos; at = bytes.find("\x1b[", at + 2)) {
        std::size_t end = at + 2;
        while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') ++end;
        if (end < bytes.size() && (bytes[end] == 'S' || bytes[end] == 'T')) return true;
    }
    return false;
}

// Where a frame's bytes go: glyphs, colour changes (SGR), cursor motion,
// erases, scrolls and the rest (synchronized output, clears).
struct Breakdown {
    double glyphs = 0, colours = 0, motion = 0, erases = 0, scrolls = 0, other = 0;
};

void AddBreakdown(std::string_view bytes, Breakdown& into) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const char c = bytes[at];
        if (c == '\r' || c == '\n' || c == '\b') {
            into.motion += 1;
            ++at;
        } else if (c == '\x1b' && at + 1 < bytes.size() && bytes[at + 1] == '[') {
            std::size_t end = at + 2;
            while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) ++end;
            const double length = static_cast<double>(end + 1 - at);
            switch (end < bytes.size() ? bytes[end] : 0) {
                case 'm': into.colours += length; break;
                case 'H': case 'A': case 'B': case 'C': case 'D': case 'G': case 'd': into.motion += length; break;
                case 'X': case 'K': into.erases += length; break;
                case 'S': case 'T': case 'r': into.scrolls += length; break;
                default: into.other += length; break;
            }
            at = end + 1;
        } else {
            into.glyphs += 1;
            ++at;
        }
    }
}

struct Figures {
    double bytesPerFrame;
    double usPerFrame;
    int scrollFrames;
    Breakdown perFrame;
    int wrongFrames;
};

// The cell streams replayed through libvterm: after each frame every
// terminal cell must look like the frame's cell there (compared as Looks,
// which fold the equivalent renderings).
class EmulatedScreen {
public:
    EmulatedScreen(int rows, int columns) : vt_(vterm_new(rows, columns)), rows_(rows), columns_(columns) {
        vterm_set_utf8(vt_, 1);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_reset(screen_, 1);
        for (int c = 255; c >= 0; --c) characters_[Decode(platform::terminal::Cp437Utf8[c])] = c;
    }
    ~EmulatedScreen() { vterm_free(vt_); }
    EmulatedScreen(const EmulatedScreen&) = delete;
    EmulatedScreen& operator=(const EmulatedScreen&) = delete;

    void Feed(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

    // Does the screen show the frame, drawn one or two columns a cell?
    bool Shows(const display::CellBuffer& frame, CellWidth width) const {
        const int perCell = width == CellWidth::Wide ? 2 : 1;
        for (int row = 0; row < rows_; ++row) {
            for (int column = 0; column < columns_; ++column) {
                display::ConsoleCell cell = frame[row * display::ScreenColumns + column / perCell];
                if (width == CellWidth::Wide) {
                    const auto glyph = platform::terminal::WideGlyphs[cell.character];
                    cell.character = column % 2 == 0 ? glyph.left : glyph.right;
                }
                VTermScreenCell shown{};
                vterm_screen_get_cell(screen_, {row, column}, &shown);
                const auto found = characters_.find(shown.chars[0] == 0 ? U' ' : shown.chars[0]);
                const int bg = ConsoleColour(shown.bg);
                // An erased cell keeps the default foreground, which a blank never shows.
                const bool blank = found != characters_.end() && platform::terminal::IsBlankCharacter(found->second);
                const int fg = blank ? bg : ConsoleColour(shown.fg);
                if (found == characters_.end() || fg < 0 || bg < 0) return false;
                const display::ConsoleCell seen{static_cast<std::uint8_t>(found->second),
                                                static_cast<std::uint8_t>(bg << 4 | fg)};
                if (platform::terminal::LookOf(seen) != platform::terminal::LookOf(cell)) return false;
            }
        }
        return true;
    }

private:
    static char32_t Decode(std::string_view s) {
        const auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[i])); };
        if (s.size() == 1) return b(0);
        if (s.size() == 2) return (b(0) & 0x1f) << 6 | (b(1) & 0x3f);
        return (b(0) & 0x0f) << 12 | (b(1) & 0x3f) << 6 | (b(2) & 0x3f);
    }
    // ANSI index or palette RGB back to a console colour; -1 for any other.
    static int ConsoleColour(const VTermColor& colour) {
        if ((colour.type & VTERM_COLOR_DEFAULT_MASK) != 0) return -1;
        if (VTERM_COLOR_IS_INDEXED(&colour)) {
            const int i = colour.indexed.idx;
            return i < 16 ? platform::terminal::escape::AnsiColour(i) : -1;  // the swap is its own inverse
        }
        for (int c = 0; c < 16; ++c) {
            const auto& p = platform::terminal::escape::ConsolePalette[c];
            if (p.r == colour.rgb.red && p.g == colour.rgb.green && p.b == colour.rgb.blue) return c;
        }
        return -1;
    }

    VTerm* vt_;
    VTermScreen* screen_;
    int rows_, columns_;
    std::map<char32_t, int> characters_;
};

// Encodes the frames in a screen that starts blank; the first frame (the
// full redraw) counts like any other.
// The cell encoder, now or as it was before the row search.
struct CellEncoder {
    void (*reset)(const platform::terminal::Layout&, bool, CellWidth);
    std::string_view (*encode)(const display::ConsoleCell*);
};
constexpr CellEncoder Current{platform::terminal::ResetEncoder, platform::terminal::EncodeFrame};
constexpr CellEncoder Before{platform::terminal::before::ResetEncoder, platform::terminal::before::EncodeFrame};

Figures Encode(const std::vector<display::CellBuffer>& frames, CellWidth width, bool truecolor,
               const CellEncoder& encoder) {
    const auto layout = platform::terminal::ComputeLayout(platform::terminal::FrameColumns(width), display::ScreenRows,
                                                          platform::terminal::FrameColumns(width), display::ScreenRows);
    Figures figures{0, 1e30, 0, {}, 0};
    EmulatedScreen emulated(display::ScreenRows, platform::terminal::FrameColumns(width));
    for (int round = 0; round < 5; ++round) {
        encoder.reset(layout, truecolor, width);
        std::size_t bytes = 0;
        int scrolls = 0;
        Breakdown breakdown;
        const double start = CpuMicroseconds();
        for (const auto& frame : frames) {
            const std::string_view out = encoder.encode(frame.data());
            bytes += out.size();
            scrolls += Scrolls(out) ? 1 : 0;
            if (round == 0) {
                AddBreakdown(out, breakdown);
                emulated.Feed(out);
                figures.wrongFrames += emulated.Shows(frame, width) ? 0 : 1;
            }
        }
        const double us = CpuMicroseconds() - start;
        figures.bytesPerFrame = static_cast<double>(bytes) / static_cast<double>(frames.size());
        figures.usPerFrame = std::min(figures.usPerFrame, us / static_cast<double>(frames.size()));
        figures.scrollFrames = scrolls;
        if (round == 0) {
            const double n = static_cast<double>(frames.size());
            figures.perFrame = {breakdown.glyphs / n, breakdown.colours / n, breakdown.motion / n,
                                breakdown.erases / n, breakdown.scrolls / n, breakdown.other / n};
        }
    }
    return figures;
}

// The rasterised walk, one picture after the other.
std::vector<std::uint8_t> Rasterise(const std::vector<display::CellBuffer>& frames, double& usPerFrame) {
    std::vector<std::uint8_t> pictures(frames.size() * display::PicturePixels);
    usPerFrame = 1e30;
    for (int round = 0; round < 3; ++round) {
        const double start = CpuMicroseconds();
        for (std::size_t f = 0; f < frames.size(); ++f) {
            display::RasteriseIndices(frames[f], display::CellFont,
                                      std::span(&pictures[f * display::PicturePixels], display::PicturePixels));
        }
        usPerFrame = std::min(usPerFrame, (CpuMicroseconds() - start) / static_cast<double>(frames.size()));
    }
    return pictures;
}

const std::uint8_t* PictureAt(const std::vector<std::uint8_t>& pictures, std::size_t frame) {
    return &pictures[frame * display::PicturePixels];
}

// The text area of a terminal at scale: whole cells of 8x16 and 9x19
// pixels, the picture's pixels and one cell more each way, so a kitty that
// enlarges has room for its padded cells.
platform::terminal::PixelArea AreaAt(int scale, int cellWidth, int cellHeight) {
    const int columns = (display::PictureWidth * scale + cellWidth - 1) / cellWidth + 1;
    const int rows = (display::PictureHeight * scale + cellHeight - 1) / cellHeight + 1;
    return {columns * cellWidth, rows * cellHeight, cellWidth, cellHeight};
}

// The walk as pictures through the terminal backend's picture frames, at
// scale in an area of cellWidth x cellHeight cells; the stream goes to
// streamOut when given. Kitty streams are read back and checked.
void EncodePictures(const std::vector<std::uint8_t>& pictures, platform::terminal::PictureFormat format, int scale,
                    bool terminalEnlarges, std::FILE* streamOut, const char* label) {
    using namespace platform::terminal;
    const std::size_t count = pictures.size() / display::PicturePixels;
    const bool sixel = format == PictureFormat::Sixel;
    const PixelArea area = sixel ? PixelArea{display::PictureWidth * scale, display::PictureHeight * scale, 8 * scale, 8 * scale}
                                 : AreaAt(scale, 9, 19);
    const PicturePlacement place = PlacePicture(area, 0, 0, sixel ? SixelBandHeight : 1);
    const KittyPlan plan = PlanKittyImage(place, area, terminalEnlarges);
    double best = 1e30, bytesPerFrame = 0;
    std::size_t largest = 0;
    int sent = 0, wrongFrames = 0;
    for (int round = 0; round < 3; ++round) {
        ResetPictureFrames(format, place, area, terminalEnlarges);
        KittyModel model;
        std::size_t bytes = 0;
        double us = 0;
        sent = 0;
        for (std::size_t f = 0; f < count; ++f) {
            const double start = CpuMicroseconds();
            const std::string_view out = EncodePictureFrame(IndexPicture(PictureAt(pictures, f), display::PicturePixels));
            us += CpuMicroseconds() - start;
            bytes += out.size();
            largest = std::max(largest, out.size());
            sent += out.empty() ? 0 : 1;
            if (round == 0 && streamOut != nullptr) std::fwrite(out.data(), 1, out.size(), streamOut);
            if (round == 0 && format == PictureFormat::Kitty) {
                const bool read = model.Apply(out);
                wrongFrames += !read || model.Differences(PictureAt(pictures, f), plan) != 0;
            }
        }
        best = std::min(best, us / static_cast<double>(count));
        bytesPerFrame = static_cast<double>(bytes) / static_cast<double>(count);
    }
    std::printf("%-32s %7.0f bytes/frame %7.1f us/frame, largest %zu, %d frames sent", label, bytesPerFrame, best,
                largest, sent);
    if (format == PictureFormat::Kitty) std::printf(", %d wrong", wrongFrames);
    std::printf("\n");
}

// Every picture that differs from the one before as DIR/NNNNN.png (24-bit),
// for other encoders to take (bench/sixel_xterm.sh gives them to libsixel).
void WritePngs(const std::vector<std::uint8_t>& pictures, const char* dir) {
    const std::size_t count = pictures.size() / display::PicturePixels;
    std::vector<std::uint8_t> rgb(display::PicturePixels * 3);
    int written = 0;
    for (std::size_t f = 0; f < count; ++f) {
        const std::uint8_t* picture = PictureAt(pictures, f);
        if (f > 0 && std::memcmp(picture, PictureAt(pictures, f - 1), display::PicturePixels) == 0) continue;
        for (int p = 0; p < display::PicturePixels; ++p) {
            const std::uint32_t c = display::ConsolePalette[picture[p] & 15];
            rgb[3 * p] = static_cast<std::uint8_t>(c >> 16);
            rgb[3 * p + 1] = static_cast<std::uint8_t>(c >> 8);
            rgb[3 * p + 2] = static_cast<std::uint8_t>(c);
        }
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = display::PictureWidth;
        image.height = display::PictureHeight;
        image.format = PNG_FORMAT_RGB;
        char path[4096];
        std::snprintf(path, sizeof path, "%s/%05d.png", dir, written++);
        if (png_image_write_to_file(&image, path, 0, rgb.data(), 0, nullptr) == 0) std::perror(path);
    }
}

// Kitty as it was sent before, for comparison: the enlarged picture as
// 24-bit RGB, zlib level 1, every changed frame whole.
void EncodeKittyRgb(const std::vector<std::uint8_t>& pictures, int scale) {
    const std::size_t count = pictures.size() / display::PicturePixels;
    static std::vector<std::uint8_t> compressed(4 << 20), row(display::PictureWidth * 4 * 3);
    z_stream stream{};
    deflateInit(&stream, 1);
    double best = 1e30, bytesPerFrame = 0;
    for (int round = 0; round < 2; ++round) {
        std::size_t bytes = 0;
        const double start = CpuMicroseconds();
        for (std::size_t f = 0; f < count; ++f) {
            const std::uint8_t* picture = PictureAt(pictures, f);
            if (f > 0 && std::memcmp(picture, PictureAt(pictures, f - 1), display::PicturePixels) == 0) continue;
            deflateReset(&stream);
            stream.next_out = compressed.data();
            stream.avail_out = static_cast<uInt>(compressed.size());
            for (int y = 0; y < display::PictureHeight; ++y) {
                std::uint8_t* to = row.data();
                for (int x = 0; x < display::PictureWidth; ++x) {
                    const std::uint32_t rgb = display::ConsolePalette[picture[y * display::PictureWidth + x] & 15];
                    for (int s = 0; s < scale; ++s) {
                        *to++ = static_cast<std::uint8_t>(rgb >> 16);
                        *to++ = static_cast<std::uint8_t>(rgb >> 8);
                        *to++ = static_cast<std::uint8_t>(rgb);
                    }
                }
                for (int s = 0; s < scale; ++s) {
                    stream.next_in = row.data();
                    stream.avail_in = static_cast<uInt>(to - row.data());
                    deflate(&stream, y == display::PictureHeight - 1 && s == scale - 1 ? Z_FINISH : Z_NO_FLUSH);
                }
            }
            // Base64, the chunks' keys and the cursor motion around it.
            const std::size_t size = stream.total_out;
            bytes += (size + 2) / 3 * 4 + (size + 3071) / 3072 * 10 + 60 + 16;
        }
        best = std::min(best, (CpuMicroseconds() - start) / static_cast<double>(count));
        bytesPerFrame = static_cast<double>(bytes) / static_cast<double>(count);
    }
    deflateEnd(&stream);
    char label[64];
    std::snprintf(label, sizeof label, "kitty %dx before (RGB, zlib)", scale);
    std::printf("%-32s %7.0f bytes/frame %7.1f us/frame\n", label, bytesPerFrame, best);
}

// Every changed frame as a whole PNG (no bands), for comparison.
void EncodeKittyWhole(const std::vector<std::uint8_t>& pictures, int scale) {
    using namespace platform::terminal;
    const std::size_t count = pictures.size() / display::PicturePixels;
    const PixelArea area = AreaAt(scale, 9, 19);
    const KittyPlan plan = PlanKittyImage(PlacePicture(area, 0, 0, 1), area, false);
    static std::vector<char> storage(6 << 20);
    double best = 1e30, bytesPerFrame = 0;
    for (int round = 0; round < 2; ++round) {
        std::size_t bytes = 0;
        double us = 0;
        for (std::size_t f = 0; f < count; ++f) {
            const std::uint8_t* picture = PictureAt(pictures, f);
            if (f > 0 && std::memcmp(picture, PictureAt(pictures, f - 1), display::PicturePixels) == 0) continue;
            ByteBuffer out = MakeByteBuffer(storage);
            const double start = CpuMicroseconds();
            AppendKittyImage(out, IndexPicture(picture, display::PicturePixels), {}, plan);
            us += CpuMicroseconds() - start;
            bytes += out.length;
        }
        best = std::min(best, us / static_cast<double>(count));
        bytesPerFrame = static_cast<double>(bytes) / static_cast<double>(count);
    }
    char label[64];
    std::snprintf(label, sizeof label, "kitty %dx PNG, whole pictures", scale);
    std::printf("%-32s %7.0f bytes/frame %7.1f us/frame\n", label, bytesPerFrame, best);
}

}  // namespace

int main(int argc, char** argv) {
    // The build's data, wherever the benchmark is started from.
    if (chdir(GLYPHWERK_DATA_DIR "/..") != 0) std::perror(GLYPHWERK_DATA_DIR);
    const char* script = GLYPHWERK_SOURCE_DIR "/bench/show60.txt";
    const char* streamPath = nullptr;
    const char* pngDir = nullptr;
    std::string_view part = "all";
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--sixel-stream" && i + 1 < argc) {
            streamPath = argv[++i];
        } else if (std::string_view(argv[i]) == "--png-dir" && i + 1 < argc) {
            pngDir = argv[++i];
        } else if (std::string_view(argv[i]) == "--part" && i + 1 < argc) {
            part = argv[++i];
        } else {
            script = argv[i];
        }
    }
    const std::vector<display::CellBuffer> frames = WalkFrames(script);
    if (frames.empty()) return 1;
    std::printf("walk: %zu presented frames\n", frames.size());
    for (const CellWidth width : {CellWidth::Narrow, CellWidth::Wide}) {
        if (part != "all" && part != "cells" && part != (width == CellWidth::Wide ? "wide" : "narrow")) continue;
        for (const bool truecolor : {false, true}) {
            for (const bool before : {true, false}) {
                const Figures f = Encode(frames, width, truecolor, before ? Before : Current);
                std::printf("%-6s %-10s %-6s %7.1f bytes/frame %7.1f us/frame %5d frames scroll, %d wrong\n",
                            width == CellWidth::Wide ? "wide" : "narrow", truecolor ? "truecolor" : "16 colours",
                            before ? "before" : "now", f.bytesPerFrame, f.usPerFrame, f.scrollFrames, f.wrongFrames);
                const Breakdown& b = f.perFrame;
                std::printf("       a frame: glyphs %.0f, colours %.0f, motion %.0f, erases %.0f, scrolls %.0f, other %.0f\n",
                            b.glyphs, b.colours, b.motion, b.erases, b.scrolls, b.other);
            }
        }
    }
    if (part != "all" && part != "pictures" && part != "sixel" && part != "kitty") return 0;
    if (!assets::CheckCellFont()) return 1;
    std::FILE* stream = streamPath != nullptr ? std::fopen(streamPath, "wb") : nullptr;
    if (streamPath != nullptr && stream == nullptr) std::perror(streamPath);
    double rasterUs = 0;
    const std::vector<std::uint8_t> pictures = Rasterise(frames, rasterUs);
    std::printf("pictures (rasterising %.1f us/frame more; bytes and time a frame of the walk, unchanged ones 0):\n",
                rasterUs);
    if (pngDir != nullptr) WritePngs(pictures, pngDir);
    using platform::terminal::PictureFormat;
    if (part != "kitty") {
        EncodePictures(pictures, PictureFormat::Sixel, 1, false, stream, "sixel 1x");
        EncodePictures(pictures, PictureFormat::Sixel, 2, false, nullptr, "sixel 2x");
    }
    if (part == "sixel") {
        if (stream != nullptr) std::fclose(stream);
        return 0;
    }
    for (const int scale : {1, 2}) {
        EncodeKittyRgb(pictures, scale);
        EncodeKittyWhole(pictures, scale);
        EncodePictures(pictures, PictureFormat::Kitty, scale, false, nullptr,
                       scale == 1 ? "kitty 1x (PNG, changed rows)" : "kitty 2x (PNG at 2x, changed rows)");
    }
    EncodePictures(pictures, PictureFormat::Kitty, 2, true, nullptr, "kitty 2x (PNG at 1x, kitty enlarges)");
    if (stream != nullptr) std::fclose(stream);
    return 0;
}
