// The terminal encoder on the show itself: every scene walked as a viewer at
// 60 frames a second sees it (bench/show60.txt, lines of TICK ORDER ROW, run
// from start tick 100000 as frames mode would), then each presented frame
// encoded in narrow and wide cells, 16 colours and true colour. Prints bytes
// and CPU microseconds a frame (best of a few rounds), how many frames
// scroll, and where the bytes go. Then the same frames as pictures: sixel
// and kitty graphics at 1x and 2x, bytes and encoding microseconds a frame
// (the rasteriser's cost apart), as the terminal backend sends them.
//   bench_encoder_walk [SCRIPT] [--sixel-stream FILE]
// (default: the walk in the source tree); --sixel-stream also writes the
// walk's sixel frames at 1x, as sent, to FILE (bench/sixel_xterm.sh plays
// it to xterm).

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "assets/data_files.h"
#include "display/canvas.h"
#include "display/cell_raster.h"
#include "platform/terminal/encoder.h"
#include "platform/terminal/layout.h"
#include "platform/terminal/picture_frames.h"
#include "platform/terminal/wide_cells.h"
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
};

// Encodes the frames in a screen that starts blank; the first frame (the
// full redraw) counts like any other.
Figures Encode(const std::vector<display::CellBuffer>& frames, CellWidth width, bool truecolor) {
    const auto layout = platform::terminal::ComputeLayout(platform::terminal::FrameColumns(width), display::ScreenRows,
                                                          platform::terminal::FrameColumns(width), display::ScreenRows);
    Figures figures{0, 1e30, 0, {}};
    for (int round = 0; round < 5; ++round) {
        platform::terminal::ResetEncoder(layout, truecolor, width);
        std::size_t bytes = 0;
        int scrolls = 0;
        Breakdown breakdown;
        const double start = CpuMicroseconds();
        for (const auto& frame : frames) {
            const std::string_view out = platform::terminal::EncodeFrame(frame.data());
            bytes += out.size();
            scrolls += Scrolls(out) ? 1 : 0;
            if (round == 0) AddBreakdown(out, breakdown);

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

// The walk as pictures through the terminal backend's picture frames, at
// scale, placed at the top left; the stream goes to streamOut when given.
void EncodePictures(const std::vector<display::CellBuffer>& frames, platform::terminal::PictureFormat format,
                    int scale, std::FILE* streamOut) {
    using namespace platform::terminal;
    const PixelArea area{display::PictureWidth * scale, display::PictureHeight * scale, 8 * scale, 8 * scale};
    const PicturePlacement place = PlacePicture(area, 0, 0, format == PictureFormat::Sixel ? SixelBandHeight : 1);
    std::vector<std::uint8_t> pictures(frames.size() * display::PicturePixels);
    double rasterUs = 1e30;
    for (int round = 0; round < 3; ++round) {
        const double start = CpuMicroseconds();
        for (std::size_t f = 0; f < frames.size(); ++f) {
            display::RasteriseIndices(frames[f], display::CellFont,
                                      std::span(&pictures[f * display::PicturePixels], display::PicturePixels));
        }
        rasterUs = std::min(rasterUs, (CpuMicroseconds() - start) / static_cast<double>(frames.size()));
    }
    double best = 1e30, bytesPerFrame = 0;
    std::size_t largest = 0;
    int sent = 0;
    for (int round = 0; round < 3; ++round) {
        ResetPictureFrames(format, place);
        std::size_t bytes = 0;
        sent = 0;
        const double start = CpuMicroseconds();
        for (std::size_t f = 0; f < frames.size(); ++f) {
            const std::string_view out = EncodePictureFrame(IndexPicture(&pictures[f * display::PicturePixels], display::PicturePixels));
            bytes += out.size();
            largest = std::max(largest, out.size());
            sent += out.empty() ? 0 : 1;
            if (round == 0 && streamOut != nullptr) std::fwrite(out.data(), 1, out.size(), streamOut);
        }
        best = std::min(best, (CpuMicroseconds() - start) / static_cast<double>(frames.size()));
        bytesPerFrame = static_cast<double>(bytes) / static_cast<double>(frames.size());
    }
    std::printf("%-6s %dx        %7.0f bytes/frame %7.1f us/frame (rasterising %.1f more), largest %zu, %d frames sent\n",
                format == PictureFormat::Sixel ? "sixel" : "kitty", scale, bytesPerFrame, best, rasterUs, largest, sent);
}

}  // namespace

int main(int argc, char** argv) {
    // The build's data, wherever the benchmark is started from.
    if (chdir(GLYPHWERK_DATA_DIR "/..") != 0) std::perror(GLYPHWERK_DATA_DIR);
    const char* script = GLYPHWERK_SOURCE_DIR "/bench/show60.txt";
    const char* streamPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--sixel-stream" && i + 1 < argc) {
            streamPath = argv[++i];
        } else {
            script = argv[i];
        }
    }
    const std::vector<display::CellBuffer> frames = WalkFrames(script);
    if (frames.empty()) return 1;
    std::printf("walk: %zu presented frames\n", frames.size());
    for (const CellWidth width : {CellWidth::Narrow, CellWidth::Wide}) {
        for (const bool truecolor : {false, true}) {
            const Figures f = Encode(frames, width, truecolor);
            std::printf("%-6s %-10s %7.0f bytes/frame %7.1f us/frame %5d frames scroll\n",
                        width == CellWidth::Wide ? "wide" : "narrow", truecolor ? "truecolor" : "16 colours",
                        f.bytesPerFrame, f.usPerFrame, f.scrollFrames);
            const Breakdown& b = f.perFrame;
            std::printf("       a frame: glyphs %.0f, colours %.0f, motion %.0f, erases %.0f, scrolls %.0f, other %.0f\n",
                        b.glyphs, b.colours, b.motion, b.erases, b.scrolls, b.other);
        }
    }
    if (!assets::CheckCellFont()) return 1;
    std::FILE* stream = streamPath != nullptr ? std::fopen(streamPath, "wb") : nullptr;
    if (streamPath != nullptr && stream == nullptr) std::perror(streamPath);
    for (const auto format : {platform::terminal::PictureFormat::Sixel, platform::terminal::PictureFormat::Kitty}) {
        for (const int scale : {1, 2}) {
            const bool streamThis = format == platform::terminal::PictureFormat::Sixel && scale == 1;
            EncodePictures(frames, format, scale, streamThis ? stream : nullptr);
        }
    }
    if (stream != nullptr) std::fclose(stream);
    return 0;
}
