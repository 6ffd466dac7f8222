// The sixel and kitty encoders, read back: each stream is decoded here (a
// small sixel painter that keeps unsent pixels, as a terminal does; kitty's
// chunks through base64 and libpng, painted as kitty paints whole images and
// band edits) and must give the rasteriser's picture, enlarged and placed,
// for a run of frames: the first in full, a change of one cell that sends
// only its bands or rows, a picture change everywhere, and an unchanged
// frame that sends nothing.

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "display/cell_raster.h"
#include "display/console_palette.h"
#include "platform/terminal/kitty_encoder.h"
#include "platform/terminal/picture_placement.h"
#include "platform/terminal/sixel_encoder.h"

namespace {

using display::CellBuffer;
using display::PictureHeight;
using display::PicturePixels;
using display::PictureWidth;
using platform::terminal::PicturePlacement;

// Glyph c's row r is c ^ r * 37: every colour pair and bit pattern occurs.
display::CellFontBits PatternFont() {
    // Row r of glyph c is the low byte of c ^ (r * 37); row 7 uses 7 * 37 = 259, which the cast
    // truncates, so it equals c ^ 3.
    display::CellFontBits font{};
    for (int c = 0; c < 256; ++c) {
        for (int r = 0; r < 8; ++r) font[c * 8 + r] = static_cast<std::uint8_t>(c ^ (r * 37));
    }
    return font;
}

CellBuffer Cells(int seed) {
    CellBuffer cells{};
    for (int i = 0; i < display::CellCount; ++i) {
        // Both bytes wrap; 7 and 13 are odd, so any 256 consecutive cells take every character and
        // every attribute once. Raising the seed by one changes each cell's character by 1 and
        // attribute by 3, so Cells(1) and Cells(2) differ in every cell.
        cells[i] = {static_cast<std::uint8_t>(i * 7 + seed), static_cast<std::uint8_t>(i * 13 + seed * 3)};
    }
    return cells;
}

std::vector<std::uint8_t> Picture(const CellBuffer& cells) {
    // Built once and shared by every call, since the font never changes.
    static const display::CellFontBits font = PatternFont();
    std::vector<std::uint8_t> picture(PicturePixels);
    // One byte per picture pixel; a false return from the rasteriser fails the test, but the
    // picture is still returned.
    EXPECT_TRUE(display::RasteriseIndices(cells, font, picture));
    return picture;
}

// The frames: full, one cell changed (row 23, so bands inside the
// picture), everything changed, unchanged.
std::vector<std::vector<std::uint8_t>> Frames() {
    CellBuffer cells = Cells(1);
    std::vector<std::vector<std::uint8_t>> frames{Picture(cells)};
    // Row 23, column 41, counting 80 cells a row; only this one cell differs from the first frame.
    cells[23 * 80 + 41] = {0xdb, 0x4e};
    frames.push_back(Picture(cells));
    frames.push_back(Picture(Cells(2)));
    // A copy of the third picture, so the fourth frame has nothing new to send.
    frames.push_back(frames.back());
    return frames;
}

// Large enough for the biggest placement in the sixel cases (1600x960 at 2x, placed inside it).
constexpr int ScreenWidth = 1700;
constexpr int ScreenHeight = 1000;
// Outside the 16 registers the encoders use, so a pixel still holding it was never painted.
constexpr std::uint8_t Unpainted = 0xff;

// Paints sixel images onto a screen of colour register numbers.
struct SixelScreen {
    // Each pixel holds the register it was last painted with; Paint never clears it, so frames
    // accumulate as on a terminal.
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(ScreenWidth * ScreenHeight, Unpainted);
    std::map<int, std::array<int, 3>> registers;  // percentages
    int bandsPainted = 0;                          // in the last image

    // Paints one whole image; fails the test on anything malformed.
    void Paint(std::string_view stream) {
        // The exact header the encoder must emit, raster attributes "1;1 included; anything else
        // stops Paint through the ASSERT.
        const std::string_view start = "\x1bP0;1;0q\"1;1";
        ASSERT_EQ(stream.substr(0, start.size()), start);
        ASSERT_EQ(stream.substr(stream.size() - 2), "\x1b\\");
        // Only the body between header and string terminator is parsed.
        stream = stream.substr(start.size(), stream.size() - start.size() - 2);
        // x is the pixel column, band the six-pixel row band, lastBand the band last counted in
        // bandsPainted.
        int colour = 0, x = 0, band = 0, lastBand = -1;
        bandsPainted = 0;
        std::size_t i = 0;
        // Reads decimal digits from i onwards and advances past them; gives 0 when no digit
        // follows.
        auto number = [&] {
            int n = 0;
            while (i < stream.size() && stream[i] >= '0' && stream[i] <= '9') n = n * 10 + (stream[i++] - '0');
            return n;
        };
        while (i < stream.size()) {
            const char c = stream[i++];
            int repeat = 1;
            char sixel = c;
            if (c == '#') {
                colour = number();
                // A register selection alone just switches colour; with ";2;r;g;b" it also defines
                // the register, in percentages, and only colour space 2 is accepted.
                if (i < stream.size() && stream[i] == ';') {
                    ++i;
                    ASSERT_EQ(number(), 2) << "RGB colour";
                    std::array<int, 3> rgb{};
                    for (int& v : rgb) {
                        ASSERT_EQ(stream[i++], ';');
                        v = number();
                    }
                    registers[colour] = rgb;
                }
                continue;
            }
            // Carriage return: the same band is painted again from column 0, so each colour of a
            // band is laid over the others.
            if (c == '$') {
                x = 0;
                continue;
            }
            if (c == '-') {
                x = 0;
                ++band;
                continue;
            }
            // "!n" repeats the sixel character that follows n times.
            if (c == '!') {
                repeat = number();
                sixel = stream[i++];
            }
            // Sixel characters carry six bits as byte minus '?', bit r painting row r of the band.
            ASSERT_TRUE(sixel >= '?' && sixel <= '~') << "byte " << int(sixel) << " at " << i;
            const int bits = sixel - '?';
            for (int n = 0; n < repeat; ++n, ++x) {
                for (int r = 0; r < 6; ++r) {
                    // Clear bits leave the pixel as it was, so pixels the encoder does not send
                    // keep their colour from earlier frames.
                    if ((bits & (1 << r)) == 0) continue;
                    ASSERT_LT(x, ScreenWidth);
                    ASSERT_LT(band * 6 + r, ScreenHeight);
                    pixels[(band * 6 + r) * ScreenWidth + x] = static_cast<std::uint8_t>(colour);
                    // A band counts only when at least one of its bits is set; band never
                    // decreases, so each band is counted once per image.
                    if (band != lastBand) ++bandsPainted, lastBand = band;
                }
            }
        }
    }
};

// Does the screen hold picture at place, and nothing left of or above it?
void ExpectPlaced(const std::vector<std::uint8_t>& screen, int screenWidth, const std::vector<std::uint8_t>& picture,
                  const PicturePlacement& place, const char* what) {
    // Screen pixel (place.x + x, place.y + y) must hold picture pixel (x / scale, y / scale); at
    // 2x screen columns 0 and 1 both come from picture column 0.
    int wrong = 0;
    for (int y = 0; y < PictureHeight * place.scale; ++y) {
        for (int x = 0; x < PictureWidth * place.scale; ++x) {
            const int want = picture[(y / place.scale) * PictureWidth + x / place.scale];
            wrong += screen[(place.y + y) * screenWidth + place.x + x] != want;
        }
    }
    EXPECT_EQ(wrong, 0) << what << ": pixels differ from the picture";
    // Only the one pixel just above and the one just left of the corner are checked, which catches
    // an image drawn shifted up or left.
    if (place.y > 0) {
        EXPECT_EQ(screen[(place.y - 1) * screenWidth + place.x], Unpainted) << what;
    }
    if (place.x > 0) {
        EXPECT_EQ(screen[place.y * screenWidth + place.x - 1], Unpainted) << what;
    }
}

TEST(SixelEncoder, FramesDecodeToThePicturesSendingOnlyChangedBands) {
    const std::vector<std::vector<std::uint8_t>> frames = Frames();
    const struct {
        platform::terminal::PixelArea area;
        const char* note;
    } cases[] = {
        {{640, 400, 8, 16}, "1x, filling the area"},
        {{1600, 960, 10, 20}, "2x, centred: 160 pixels in, 80 down rounded to a band (78)"},
        {{1000, 700, 8, 17}, "1x centred at an odd offset (180, 150 rounded to 150)"},
    };
    for (const auto& c : cases) {
        // No width or height cap, and y rounded to a multiple of 6 so the picture starts on a
        // sixel band.
        const PicturePlacement place = platform::terminal::PlacePicture(c.area, 0, 0, 6);
        SixelScreen screen;
        // Storage is reused for every frame; each frame gets a fresh buffer over it, and overflow
        // fails the test.
        std::vector<char> storage(4 << 20);
        std::vector<std::uint8_t> shown;
        for (std::size_t f = 0; f < frames.size(); ++f) {
            platform::terminal::ByteBuffer out = platform::terminal::MakeByteBuffer(storage);
            // shown is the picture sent before (empty at first, so the whole picture goes); the
            // test sets it to each sent frame below.
            const bool sent = platform::terminal::AppendSixelImage(out, platform::terminal::IndexPicture(frames[f].data(), PicturePixels), shown, place);
            ASSERT_FALSE(out.overflowed);
            if (f == 3) {
                EXPECT_FALSE(sent) << c.note << ": an unchanged frame sends nothing";
                EXPECT_EQ(out.length, 0u);
                continue;
            }
            ASSERT_TRUE(sent) << c.note << " frame " << f;
            // Painted over whatever earlier frames left, which is what makes band-only updates
            // checkable.
            screen.Paint(View(out));
            // An ASSERT inside Paint leaves only Paint, so the test has to stop here itself.
            if (HasFatalFailure()) return;
            ExpectPlaced(screen.pixels, ScreenWidth, frames[f], place, c.note);
            if (f == 1) {
                // Cell row 23 is picture rows 184..191: at 1x two bands
                // (or three when they straddle), at 2x three (16 rows).
                const int first = (place.y + 184 * place.scale) / 6;
                const int last = (place.y + 192 * place.scale - 1) / 6;
                EXPECT_EQ(screen.bandsPainted, last - first + 1) << c.note << ": only the changed bands";
            }
            shown = frames[f];
        }
        // Registers gathered over all frames must hold the palette as rounded percentages: (v *
        // 100 + 127) / 255, so 255 gives 100.
        for (int colour = 0; colour < 16; ++colour) {
            const std::uint32_t rgb = display::ConsolePalette[colour];
            const std::array<int, 3> want = {int(((rgb >> 16) * 100 + 127) / 255),
                                             int((((rgb >> 8) & 255) * 100 + 127) / 255),
                                             int(((rgb & 255) * 100 + 127) / 255)};
            EXPECT_EQ(screen.registers[colour], want) << "register " << colour;
        }
    }
}

// Each character adds six bits to acc and a byte is emitted once eight have gathered; acc may
// wrap, but only its low bits, below 14, are ever read. "=" ends decoding, and any other stray
// character fails and returns what was decoded.
std::vector<std::uint8_t> Base64Decode(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    std::uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        int v;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '+') v = 62;
        else if (c == '/') v = 63;
        else if (c == '=') break;
        else {
            ADD_FAILURE() << "not base64: " << int(c);
            return bytes;
        }
        acc = acc << 6 | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<std::uint8_t>(acc >> bits));
        }
    }
    return bytes;
}

// Kitty's image as console colours (Unpainted where no palette colour),
// painted by whole images (a=T) and band edits (a=f) read back with libpng.
struct KittyImage {
    // Set by each whole image (a=T); band edits must fit inside it.
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    int lastHeight = 0;  // of the last PNG painted

    // A leading comma makes the first key match like the rest; for "a=f,r=1,y=184", name "y" gives
    // 184, and an absent key gives -1.
    static int Key(const std::string& keys, const std::string& name) {
        const std::string all = "," + keys;
        const std::size_t at = all.find("," + name + "=");
        return at == std::string::npos ? -1 : std::atoi(all.c_str() + at + name.size() + 2);
    }

    void Paint(const std::string& keys, const std::vector<std::uint8_t>& png) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        // libpng's simplified reader; version must be set before the header is read.
        ASSERT_NE(png_image_begin_read_from_memory(&image, png.data(), png.size()), 0) << image.message;
        EXPECT_EQ(image.format & PNG_FORMAT_FLAG_COLORMAP, PNG_FORMAT_FLAG_COLORMAP) << "a palette image";
        // Asks libpng for 8-bit RGB so each pixel can be matched against the palette's 0xRRGGBB
        // values.
        image.format = PNG_FORMAT_RGB;
        std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
        ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0) << image.message;
        const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
        lastHeight = h;
        int x0 = 0, y0 = 0;
        // A whole image replaces the picture kept so far; anything else must be an edit of the
        // root frame, with a missing x or y taken as 0.
        if (keys.rfind("a=T", 0) == 0) {
            width = w;
            height = h;
            pixels.assign(static_cast<std::size_t>(w) * h, Unpainted);
        } else {
            ASSERT_EQ(keys.rfind("a=f,r=1,", 0), 0u) << "an edit of the root frame: " << keys;
            EXPECT_EQ(Key(keys, "X"), 1) << "written over, not blended";
            x0 = std::max(0, Key(keys, "x"));
            y0 = std::max(0, Key(keys, "y"));
            ASSERT_LE(x0 + w, width);
            ASSERT_LE(y0 + h, height);
        }
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
                const std::uint32_t value = p[0] << 16 | p[1] << 8 | p[2];
                std::uint8_t colour = Unpainted;
                // The last palette entry equal to the pixel wins; a colour outside the palette
                // stays Unpainted.
                for (int c = 0; c < 16; ++c) {
                    if (display::ConsolePalette[c] == value) colour = static_cast<std::uint8_t>(c);
                }
                pixels[static_cast<std::size_t>(y0 + y) * width + x0 + x] = colour;
            }
        }
    }
};

TEST(KittyEncoder, PngImagesAndBandEditsDecodeToThePicturesPlacedInTheirCell) {
    const std::vector<std::vector<std::uint8_t>> frames = Frames();
    const struct {
        platform::terminal::PixelArea area;
        bool terminalEnlarges;
        std::string cursor;  // the cell, 1-based
        std::string keys;    // the placement's keys in the first chunk
        int width, height;   // the image sent
        int pictureX, pictureY, sendScale;
        const char* note;
    } cases[] = {
        {{640, 400, 8, 16}, false, "\x1b[H", "a=T,f=100,i=1,p=1,C=1,q=2", 640, 400, 0, 0, 1, "1x, filling the area"},
        {{1700, 1000, 9, 19}, false, "\x1b[6;24H", "a=T,f=100,i=1,p=1,X=3,Y=5,C=1,q=2", 1280, 800, 0, 0, 2,
         "2x sent at 2x, centred at (210, 100): cell (23, 5) and (3, 5) pixels in"},
        {{1700, 1000, 9, 19}, true, "\x1b[6;24H", "a=T,f=100,i=1,p=1,c=144,r=44,C=1,q=2", 648, 418, 1, 2, 1,
         "2x enlarged by kitty: 144x44 cells of 9x19 hold 648x418 pixels at 2x, the picture 1 and 2 in"},
        {{3000, 2000, 9, 19}, false, "\x1b[11;25H", "a=T,f=100,i=1,p=1,X=4,Y=10,C=1,q=2", 2560, 1600, 0, 0, 4,
         "4x at (220, 200): cell (24, 10) and (4, 10) pixels in"},
        {{1287, 817, 9, 19}, true, "\x1b[H", "a=T,f=100,i=1,p=1,X=3,Y=8,C=1,q=2", 1280, 800, 0, 0, 2,
         "2x in an area with no room for kitty's whole cells: sent at 2x"},
    };
    for (const auto& c : cases) {
        // yStep 1: kitty places by pixel, so no rounding to bands.
        const PicturePlacement place = platform::terminal::PlacePicture(c.area, 0, 0, 1);
        const platform::terminal::KittyPlan plan = platform::terminal::PlanKittyImage(place, c.area, c.terminalEnlarges);
        ASSERT_EQ(plan.width, c.width) << c.note;
        ASSERT_EQ(plan.height, c.height) << c.note;
        EXPECT_EQ(plan.pictureX, c.pictureX) << c.note;
        EXPECT_EQ(plan.pictureY, c.pictureY) << c.note;
        ASSERT_EQ(plan.sendScale, c.sendScale) << c.note;
        // Storage is reused for every frame, as in the sixel test.
        std::vector<char> storage(6 << 20);
        std::vector<std::uint8_t> shown;
        KittyImage image;
        for (std::size_t f = 0; f < frames.size(); ++f) {
            platform::terminal::ByteBuffer out = platform::terminal::MakeByteBuffer(storage);
            const bool sent = platform::terminal::AppendKittyImage(out, platform::terminal::IndexPicture(frames[f].data(), PicturePixels), shown, plan);
            if (f == 3) {
                EXPECT_FALSE(sent) << c.note << ": an unchanged frame sends nothing";
                EXPECT_EQ(out.length, 0u);
                continue;
            }
            ASSERT_TRUE(sent) << c.note;
            std::string_view stream = View(out);
            // A whole image comes behind the cursor motion to its cell.
            if (f == 0 || stream.substr(0, 2) == "\x1b[") {
                ASSERT_EQ(stream.substr(0, c.cursor.size()), c.cursor) << c.note;
                stream.remove_prefix(c.cursor.size());
            }
            // Chunks: ESC _ G keys ; payload ESC \, m=1 on all but the last.
            std::string payload, keys;
            int chunks = 0;
            bool more = true;
            while (more) {
                ASSERT_EQ(stream.substr(0, 3), "\x1b_G") << c.note << " chunk " << chunks;
                // Keys are comma separated, so the first ';' ends them; the ASSERT keeps it inside
                // this chunk.
                const std::size_t semicolon = stream.find(';');
                const std::size_t end = stream.find("\x1b\\");
                ASSERT_LT(semicolon, end);
                const std::string chunkKeys(stream.substr(3, semicolon - 3));
                if (chunks == 0) {
                    keys = chunkKeys;
                    EXPECT_NE(keys.find(",q=2"), std::string::npos) << "answers silenced: " << keys;
                    if (f == 0) {
                        EXPECT_EQ(keys.substr(0, c.keys.size()), c.keys) << c.note;
                    }
                } else {
                    EXPECT_EQ(chunkKeys.substr(0, 2), "m=") << "later chunks carry only m: " << chunkKeys;
                }
                // A chunk without m=1 is the last, including the single chunk of a short
                // transmission.
                more = chunkKeys.find("m=1") != std::string::npos;
                // No chunk may carry more than 4096 payload bytes.
                EXPECT_LE(end - semicolon - 1, 4096u);
                // Payloads are joined and decoded as one PNG.
                payload += stream.substr(semicolon + 1, end - semicolon - 1);
                stream.remove_prefix(end + 2);
                ++chunks;
            }
            EXPECT_TRUE(stream.empty()) << c.note << ": bytes after the last chunk";
            image.Paint(keys, Base64Decode(payload));
            if (HasFatalFailure()) return;
            if (f == 1) {
                // Cell row 23 is picture rows 184..191: only those are sent.
                EXPECT_EQ(KittyImage::Key(keys, "y"), plan.pictureY + 184 * plan.sendScale) << c.note;
                EXPECT_EQ(image.lastHeight, 8 * plan.sendScale) << c.note;
            }
            if (f == 1) {
                EXPECT_EQ(keys.substr(0, 3), "a=f") << c.note << ": a small change edits the image";
            }
            if (keys.substr(0, 3) == "a=f") {
                EXPECT_EQ(chunks, 1) << c.note << ": an edit fits one chunk (kitty loses longer ones)";
            }
            ASSERT_EQ(image.width, plan.width);
            // The picture where the plan puts it, black around it.
            std::vector<std::uint8_t> want(static_cast<std::size_t>(plan.width) * plan.height, 0);
            for (int y = 0; y < PictureHeight * plan.sendScale; ++y) {
                for (int x = 0; x < PictureWidth * plan.sendScale; ++x) {
                    want[static_cast<std::size_t>(plan.pictureY + y) * plan.width + plan.pictureX + x] =
                        frames[f][(y / plan.sendScale) * PictureWidth + x / plan.sendScale];
                }
            }
            // std::mismatch reaching the end of want means every pixel matched.
            EXPECT_EQ(std::mismatch(want.begin(), want.end(), image.pixels.begin()).first - want.begin(),
                      static_cast<std::ptrdiff_t>(want.size()))
                << c.note << " frame " << f << ": the image differs from the picture";
            shown = frames[f];
        }
    }
}

TEST(PicturePlacement, LargestWholeScaleCentredAndCapped) {
    const struct {
        platform::terminal::PixelArea area;
        int maxWidth, maxHeight, yStep;
        int scale, x, y, column, row, offsetX, offsetY;
        const char* note;
    } cases[] = {
        {{1280, 850, 8, 17}, 0, 0, 6, 2, 0, 24, 0, 1, 0, 7, "2x; 25 down, rounded to a band"},
        {{1280, 850, 8, 17}, 1000, 1000, 6, 1, 320, 222, 40, 13, 0, 1, "capped at the terminal's 1000x1000"},
        {{1279, 850, 8, 17}, 0, 0, 1, 1, 319, 225, 39, 13, 7, 4, "a pixel short of 2x"},
        {{500, 300, 10, 20}, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, "too small: 1x at the top left"},
        {{0, 0, 0, 0}, 0, 0, 6, 1, 0, 0, 0, 0, 0, 0, "unknown: 1x at the top left"},
        {{8000, 5000, 16, 32}, 0, 0, 1, 4, 2720, 1700, 170, 53, 0, 4, "at most 4x"},
    };
    for (const auto& c : cases) {
        // First case worked: 1280 / 640 and 850 / 400 both allow 2x; y = (850 - 800) / 2 = 25,
        // rounded down to 24 by yStep 6, giving row 24 / 17 = 1 and offsetY 7. With a 1000x1000
        // cap only 1x fits: x = 320, y = 225 rounded to 222, so column 40, row 13, offsetY 1.
        const PicturePlacement p = platform::terminal::PlacePicture(c.area, c.maxWidth, c.maxHeight, c.yStep);
        EXPECT_EQ(p.scale, c.scale) << c.note;
        EXPECT_EQ(p.x, c.x) << c.note;
        EXPECT_EQ(p.y, c.y) << c.note;
        EXPECT_EQ(p.column, c.column) << c.note;
        EXPECT_EQ(p.row, c.row) << c.note;
        EXPECT_EQ(p.offsetX, c.offsetX) << c.note;
        EXPECT_EQ(p.offsetY, c.offsetY) << c.note;
    }
}

}  // namespace
