// glyphwerk-preview: draws text-mode cells as the program's window shows them and
// saves the picture as a PNG (or PPM). For the art sheets, the logo, credits pages
// and the records that `glyphwerk --frames` writes.

#include <png.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "display/canvas.h"
#include "display/cell_raster.h"

#ifndef GLYPHWERK_DATA_DIR
#define GLYPHWERK_DATA_DIR "data"
#endif

namespace {

constexpr const char* Usage =
    "usage: glyphwerk-preview [options] INPUT OUTPUT.png|OUTPUT.ppm\n"
    "\n"
    "Draws text-mode cells the way the program's window shows them: each cell an 8x8\n"
    "code page 437 glyph in its attribute's colours (low nibble foreground,\n"
    "high nibble background) from the classic 16-colour console palette.\n"
    "An 80x50 screen becomes a 640x400 picture.\n"
    "\n"
    "INPUT (a file, or - for standard input) is either\n"
    "  a text screen or sheet: (character, attribute) byte pairs, row-major,\n"
    "      --width cells per row; every whole row is drawn, e.g.\n"
    "        glyphwerk-preview build/data/velmora.bin logo.png\n"
    "        glyphwerk-preview --width 280 build/data/vaduzevurir3.bin wide.png\n"
    "        glyphwerk-preview --rows 164:214 build/data/credits.bin page.png\n"
    "  or frames-mode records (--frames): 8001 bytes each, a presented flag\n"
    "      then 4000 cells, as `glyphwerk --frames` writes them, e.g.\n"
    "        printf '0 8 0\\n500 8 4\\n' | build/glyphwerk --frames |\n"
    "          glyphwerk-preview --frames - frames.png\n"
    "      Several records are tiled left to right, top to bottom; a record\n"
    "      whose frame was not presented is drawn plain grey.\n"
    "  or, with --grey W, a raw picture of W bytes per row drawn one pixel a\n"
    "      byte as grey levels (the cloud texture: --grey 256)\n"
    "  or, with --glyphs, the greetings font strip (16 rows of 512 bytes:\n"
    "      0 black, 1 transparent, drawn as a blue checker, 2 white; anything\n"
    "      else red)\n"
    "\n"
    "Options\n"
    "  --width N      cells per row of a sheet (default 80)\n"
    "  --rows A:B     draw sheet rows A to B-1 only\n"
    "  --cols A:B     draw sheet columns A to B-1 only (e.g. one 80-cell window)\n"
    "  --frames       INPUT holds frames-mode records\n"
    "  --frame A[-B]  draw record A, or records A to B (default: all)\n"
    "  --columns N    records per row when tiling (default 4)\n"
    "  --grey W       INPUT is a grey picture W pixels wide\n"
    "  --glyphs       INPUT is the greetings font strip\n"
    "  or, with --font-sheet, a cell font file: its 256 glyphs as 16 rows of 16\n"
    "  --scale N      draw every pixel as NxN (default 1)\n"
    "  --font PATH    the 8x8 cell font file the program draws with\n"
    "                 (default: the build's data/cellfont.raw)\n"
    "\n"
    "OUTPUT is a PNG, or a binary PPM (P6) when its name ends in .ppm.\n"
    "  --help         show this text\n";

// The unpresented-frame fill and the background between tiles are 0xRRGGBB values, the same
// packing WritePicture splits into bytes.
constexpr std::uint32_t NotPresentedGrey = 0x606060;
constexpr std::uint32_t TileGap = 0x303030;
constexpr int GapPixels = 4;
constexpr int ScreenCols = display::ScreenColumns, ScreenRows = display::ScreenRows;
constexpr int FontStripWidth = 512;
// This is one presented flag byte plus a (character, attribute) pair per screen cell, which the
// usage text puts at 8001 bytes.
constexpr std::size_t RecordBytes = 1 + ScreenCols * ScreenRows * 2;

// rowEnd, colEnd and frameLast default to -1, meaning up to the end of the input. main resolves
// them once the input size is known.
struct Options {
    std::string input, output, font = GLYPHWERK_DATA_DIR "/cellfont.raw";
    int greyWidth = 0;
    bool glyphs = false, fontSheet = false;
    int width = 80, rowFirst = 0, rowEnd = -1, colFirst = 0, colEnd = -1, frameFirst = 0, frameLast = -1, columns = 4, scale = 1;
    bool frames = false;
};

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    // Fill does no clipping, so the rectangle must lie inside the picture. The frame tiling keeps
    // it there by sizing the picture from the tile grid.
    void Fill(int x0, int y0, int w, int h, std::uint32_t rgb) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) pixels[static_cast<std::size_t>(y) * width + x] = rgb;
    }
};

// Fail returns 1 so callers can return it directly as the exit status.
int Fail(const std::string& message) {
    std::fprintf(stderr, "glyphwerk-preview: %s\n", message.c_str());
    return 1;
}

bool ParseInt(const char* text, int& value) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // Only whole non-negative decimals up to 1000000 pass. Trailing text, such as "12x", and an
    // empty string are rejected.
    if (end == text || *end != '\0' || v < 0 || v > 1000000) return false;
    value = static_cast<int>(v);
    return true;
}

bool ParseRange(const std::string& text, char separator, int& first, int& last) {
    const auto at = text.find(separator);
    // A bare number is a one-element range: "--frame 3" gives 3 to 3. "--rows 5" gives 5 to 5,
    // which the A < B check then rejects.
    if (at == std::string::npos) {
        if (!ParseInt(text.c_str(), first)) return false;
        last = first;
        return true;
    }
    return ParseInt(text.substr(0, at).c_str(), first) && ParseInt(text.substr(at + 1).c_str(), last);
}

// Returns 0 to go on, otherwise the exit status.
int ParseOptions(int argc, char** argv, Options& o) {
    // main does not use this 0 / exit-status contract as stated; it also maps ParseOptions' -1 for
    // help to exit status 0.
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A value-taking option given as the last argument fails its branch test and falls through
        // to the unknown-or-incomplete error.
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::fputs(Usage, stdout);
            return -1;
        } else if (arg == "--glyphs") {
            o.glyphs = true;
        } else if (arg == "--font-sheet") {
            o.fontSheet = true;
        } else if (arg == "--grey" && hasValue) {
            if (!ParseInt(argv[++i], o.greyWidth) || o.greyWidth == 0) return Fail("--grey needs a positive width");
        } else if (arg == "--frames") {
            o.frames = true;
        } else if (arg == "--width" && hasValue) {
            if (!ParseInt(argv[++i], o.width) || o.width == 0) return Fail("--width needs a positive number");
        } else if (arg == "--rows" && hasValue) {
            if (!ParseRange(argv[++i], ':', o.rowFirst, o.rowEnd) || o.rowEnd <= o.rowFirst)
                return Fail("--rows needs A:B with A < B");
        } else if (arg == "--cols" && hasValue) {
            if (!ParseRange(argv[++i], ':', o.colFirst, o.colEnd) || o.colEnd <= o.colFirst)
                return Fail("--cols needs A:B with A < B");
        } else if (arg == "--frame" && hasValue) {
            if (!ParseRange(argv[++i], '-', o.frameFirst, o.frameLast) || o.frameLast < o.frameFirst)
                return Fail("--frame needs N or A-B with A <= B");
        } else if (arg == "--columns" && hasValue) {
            if (!ParseInt(argv[++i], o.columns) || o.columns == 0) return Fail("--columns needs a positive number");
        } else if (arg == "--scale" && hasValue) {
            if (!ParseInt(argv[++i], o.scale) || o.scale == 0 || o.scale > 16) return Fail("--scale needs 1..16");
        } else if (arg == "--font" && hasValue) {
            o.font = argv[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "glyphwerk-preview: unknown or incomplete option %s\n\n%s", arg.c_str(), Usage);
            return 2;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2) {
        std::fputs(Usage, stderr);
        return 2;
    }
    o.input = positional[0];
    o.output = positional[1];
    return 0;
}

bool ReadInput(const std::string& path, std::vector<std::uint8_t>& bytes) {
    if (path == "-") {
        // With "-", all of standard input is read up to end of file and always reported as
        // success. Only file reads can fail here.
        std::cin >> std::noskipws;
        bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return true;
    }
    FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) return false;
    std::uint8_t chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    const bool ok = !std::ferror(in);
    std::fclose(in);
    return ok;
}

// Draws cols x rows cells (pairs at cells[], stride cells from one row to
// the next) with the cell grid's top-left at picture pixel (x0, y0).
void DrawCells(Picture& pic, int x0, int y0, const std::uint8_t* cells, int cols, int rows, int stride,
               display::CellFontView font) {
    // The grid spans from the first cell to the last cell drawn, including skipped cells between
    // rows. For example, 80 columns of a 280-wide sheet over 10 rows take 9*280 + 80 = 2600 pairs.
    // The caller must have that many pairs readable at cells.
    std::vector<display::ConsoleCell> grid(static_cast<std::size_t>(rows - 1) * stride + cols);
    for (std::size_t i = 0; i < grid.size(); ++i) grid[i] = {cells[2 * i], cells[2 * i + 1]};
    // The destination starts at the tile's top-left pixel, and the picture width is passed as its
    // row stride.
    const std::size_t at = static_cast<std::size_t>(y0) * pic.width + x0;
    display::RasteriseGridRgb(grid, cols, rows, stride, font,
                              std::span<std::uint32_t>(pic.pixels).subspan(at), pic.width);
}

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool WritePicture(const std::string& path, const Picture& pic, int scale) {
    const int w = pic.width * scale, h = pic.height * scale;
    std::vector<std::uint32_t> scaled(static_cast<std::size_t>(w) * h);
    display::ScalePixels(pic.pixels, pic.width, pic.height, pic.width, scale, scaled, w);
    std::vector<std::uint8_t> rgb(scaled.size() * 3);
    for (std::size_t i = 0; i < scaled.size(); ++i) {
        // Each 0xRRGGBB pixel is split into red, green and blue bytes in that order, which is the
        // byte order both P6 and PNG_FORMAT_RGB expect.
        rgb[3 * i] = scaled[i] >> 16;
        rgb[3 * i + 1] = (scaled[i] >> 8) & 0xFF;
        rgb[3 * i + 2] = scaled[i] & 0xFF;
    }
    if (EndsWith(path, ".ppm")) {
        FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr) return false;
        std::fprintf(out, "P6\n%d %d\n255\n", w, h);
        const bool wrote = std::fwrite(rgb.data(), 1, rgb.size(), out) == rgb.size();
        // Errors are checked on both fwrite and fclose, since buffered data may only fail to write
        // when the file is closed.
        return std::fclose(out) == 0 && wrote;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGB;
    // With libpng's simplified API, row stride 0 means rows are packed width*3 bytes apart. A zero
    // return means the write failed.
    return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    // ParseOptions returns -1 after printing help, which becomes a successful exit. Positive
    // values are error statuses.
    if (const int status = ParseOptions(argc, argv, o); status != 0) return status < 0 ? 0 : status;
    // In font-sheet mode, INPUT is the font itself, so it is read once as the font, and bytes
    // stays empty.
    if (o.fontSheet) o.font = o.input;
    std::vector<std::uint8_t> fontBytes;
    if (!ReadInput(o.font, fontBytes) || fontBytes.size() != display::CellFontBytes)
        return Fail(o.font + ": not a cell font file of " + std::to_string(display::CellFontBytes) + " bytes");
    const display::CellFontView font(fontBytes.data(), display::CellFontBytes);
    std::vector<std::uint8_t> bytes;
    if (!o.fontSheet && !ReadInput(o.input, bytes)) return Fail(o.input + ": cannot read");

    Picture pic;
    // The mode checks run in order, so --font-sheet overrides --glyphs and --grey, and those
    // override --frames. A plain sheet is used only when none is set.
    if (o.fontSheet) {
        // Every character in light grey on black, 16 to a row, byte order.
        std::vector<std::uint8_t> sheet;
        for (int c = 0; c < 256; ++c) {
            sheet.push_back(static_cast<std::uint8_t>(c));
            sheet.push_back(0x07);
        }
        // This gives 16 cells of 8 pixels each way, so the sheet is 128x128 pixels. Byte c sits at
        // column c%16, row c/16.
        pic.width = pic.height = 16 * 8;
        pic.pixels.assign(static_cast<std::size_t>(pic.width) * pic.height, 0);
        DrawCells(pic, 0, 0, sheet.data(), 16, 16, 16, font);
    } else if (o.glyphs || o.greyWidth > 0) {
        // One pixel a byte: the font strip in its three values, or grey levels.
        pic.width = o.glyphs ? FontStripWidth : o.greyWidth;
        // The height is rounded down to whole rows. Bytes past the last full row are dropped
        // without a warning, unlike in the other modes.
        pic.height = static_cast<int>(bytes.size() / static_cast<std::size_t>(pic.width));
        if (pic.height == 0) return Fail(o.input + ": shorter than one row");
        pic.pixels.resize(static_cast<std::size_t>(pic.width) * pic.height);
        for (std::size_t i = 0; i < pic.pixels.size(); ++i) {
            const std::uint32_t v = bytes[i];
            const int x = static_cast<int>(i % pic.width), y = static_cast<int>(i / pic.width);
            if (o.glyphs) {
                // Value 1 alternates two blues in 2x2 blocks, because bit 1 of x^y flips every
                // second pixel. Any value other than 0, 1 or 2 shows as red.
                pic.pixels[i] = v == 0 ? 0x000000 : v == 2 ? 0xFFFFFF : v == 1 ? (((x ^ y) & 2) ? 0x5080A0 : 0x305070)
                                                                                 : 0xFF0000;
            } else {
                pic.pixels[i] = v << 16 | v << 8 | v;
            }
        }
    } else if (o.frames) {
        const int count = static_cast<int>(bytes.size() / RecordBytes);
        if (bytes.size() % RecordBytes != 0)
            std::fprintf(stderr, "glyphwerk-preview: %s: %zu trailing bytes ignored (records are %zu bytes)\n",
                         o.input.c_str(), bytes.size() % RecordBytes, RecordBytes);
        // Without --frame, every record is drawn. An explicit range must end before count, or
        // nothing is drawn and an error is returned.
        const int last = o.frameLast < 0 ? count - 1 : o.frameLast;
        if (count == 0 || o.frameFirst > last || last >= count)
            return Fail(o.input + ": has " + std::to_string(count) + " records; nothing to draw for the range asked");
        const int shown = last - o.frameFirst + 1;
        // For example, 6 records at 4 per row give cols 4 and rows 2. With 3 records, cols becomes
        // 3, so the picture is never wider than needed.
        const int cols = std::min(shown, o.columns), rows = (shown + cols - 1) / cols;
        const int tileW = ScreenCols * 8, tileH = ScreenRows * 8;
        // Gaps appear only between tiles. For example, 3 tiles of 640 pixels give 3*640 + 2*4 =
        // 1928 pixels.
        pic.width = cols * tileW + (cols - 1) * GapPixels;
        pic.height = rows * tileH + (rows - 1) * GapPixels;
        pic.pixels.assign(static_cast<std::size_t>(pic.width) * pic.height, TileGap);
        for (int i = 0; i < shown; ++i) {
            // Records are indexed from the start of the input, so --frame 2-3 reads bytes from
            // 2*RecordBytes onward. Skipped records are still counted.
            const std::uint8_t* record = &bytes[static_cast<std::size_t>(o.frameFirst + i) * RecordBytes];
            const int x0 = (i % cols) * (tileW + GapPixels), y0 = (i / cols) * (tileH + GapPixels);
            // A zero flag byte means the frame was not presented. Its 4000 cells are ignored, and
            // the tile is filled grey instead.
            if (record[0] == 0) {
                pic.Fill(x0, y0, tileW, tileH, NotPresentedGrey);
                std::fprintf(stderr, "glyphwerk-preview: record %d was not presented\n", o.frameFirst + i);
            } else {
                DrawCells(pic, x0, y0, record + 1, ScreenCols, ScreenRows, ScreenCols, font);
            }
        }
    } else {
        const std::size_t rowBytes = static_cast<std::size_t>(o.width) * 2;
        const int sheetRows = static_cast<int>(bytes.size() / rowBytes);
        if (bytes.size() % rowBytes != 0)
            std::fprintf(stderr, "glyphwerk-preview: %s: %zu bytes past the last whole row ignored\n",
                         o.input.c_str(), bytes.size() % rowBytes);
        // The row and column limits are checked against the whole rows actually present. This
        // keeps DrawCells' span, from the first selected cell to the last, inside bytes.
        const int end = o.rowEnd < 0 ? sheetRows : o.rowEnd;
        if (end > sheetRows || o.rowFirst >= end)
            return Fail(o.input + ": has " + std::to_string(sheetRows) + " rows of " + std::to_string(o.width) +
                        " cells; rows " + std::to_string(o.rowFirst) + ":" + std::to_string(end) + " not there");
        const int colEnd = o.colEnd < 0 ? o.width : o.colEnd;
        if (colEnd > o.width || o.colFirst >= colEnd)
            return Fail("columns " + std::to_string(o.colFirst) + ":" + std::to_string(colEnd) + " are not within " +
                        std::to_string(o.width));
        pic.width = (colEnd - o.colFirst) * 8;
        pic.height = (end - o.rowFirst) * 8;
        pic.pixels.assign(static_cast<std::size_t>(pic.width) * pic.height, 0);
        // The start offset skips the unwanted rows and columns, and the sheet width is the stride.
        // For example, --rows 2:4 --cols 80:160 on a 280-wide sheet starts at byte 2*560 + 160.
        DrawCells(pic, 0, 0, &bytes[o.rowFirst * rowBytes + static_cast<std::size_t>(o.colFirst) * 2],
                  colEnd - o.colFirst, end - o.rowFirst, o.width, font);
    }
    if (!WritePicture(o.output, pic, o.scale)) return Fail(o.output + ": cannot write the picture");
    return 0;
}
