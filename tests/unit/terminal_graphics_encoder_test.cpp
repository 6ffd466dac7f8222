// The sixel and kitty encoders, read back: each stream is decoded here (a
// small sixel painter that keeps unsent pixels, as a terminal does; kitty's
// chunks through base64 and zlib) and must give the rasteriser's picture,
// enlarged and placed, for a run of frames: the first in full, a change of
// one cell that sends only its bands, a picture change everywhere, and an
// unchanged frame that sends nothing.

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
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
    display::CellFontBits font{};
    for (int c = 0; c < 256; ++c) {
        for (int r = 0; r < 8; ++r) font[c * 8 + r] = static_cast<std::uint8_t>(c ^ (r * 37));
    }
    return font;
}

CellBuffer Cells(int seed) {
    CellBuffer cells{};
    for (int i = 0; i < display::CellCount; ++i) {
        cells[i] = {static_cast<std::uint8_t>(i * 7 + seed), static_cast<std::uint8_t>(i * 13 + seed * 3)};
    }
    return cells;
}

std::vector<std::uint8_t> Picture(const CellBuffer& cells) {
    static const display::CellFontBits font = PatternFont();
    std::vector<std::uint8_t> picture(PicturePixels);
    EXPECT_TRUE(display::RasteriseIndices(cells, font, picture));
    return picture;
}

// The frames: full, one cell changed (row 23, so bands inside the
// picture), everything changed, unchanged.
std::vector<std::vector<std::uint8_t>> Frames() {
    CellBuffer cells = Cells(1);
    std::vector<std::vector<std::uint8_t>> frames{Picture(cells)};
    cells[23 * 80 + 41] = {0xdb, 0x4e};
    frames.push_back(Picture(cells));
    frames.push_back(Picture(Cells(2)));
    frames.push_back(frames.back());
    return frames;
}

constexpr int ScreenWidth = 1700;
constexpr int ScreenHeight = 1000;
constexpr std::uint8_t Unpainted = 0xff;

// Paints sixel images onto a screen of colour register numbers.
struct SixelScreen {
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(ScreenWidth * ScreenHeight, Unpainted);
    std::map<int, std::array<int, 3>> registers;  // percentages
    int bandsPainted = 0;                          // in the last image

    // Paints one whole image; fails the test on anything malformed.
    void Paint(std::string_view stream) {
        const std::string_view start = "\x1bP0;1;0q\"1;1";
        ASSERT_EQ(stream.substr(0, start.size()), start);
        ASSERT_EQ(stream.substr(stream.size() - 2), "\x1b\\");
        stream = stream.substr(start.size(), stream.size() - start.size() - 2);
        int colour = 0, x = 0, band = 0, lastBand = -1;
        bandsPainted = 0;
        std::size_t i = 0;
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
            if (c == '$') {
                x = 0;
                continue;
            }
            if (c == '-') {
                x = 0;
                ++band;
                continue;
            }
            if (c == '!') {
                repeat = number();
                sixel = stream[i++];
            }
            ASSERT_TRUE(sixel >= '?' && sixel <= '~') << "byte " << int(sixel) << " at " << i;
            const int bits = sixel - '?';
            for (int n = 0; n < repeat; ++n, ++x) {
                for (int r = 0; r < 6; ++r) {
                    if ((bits & (1 << r)) == 0) continue;
                    ASSERT_LT(x, ScreenWidth);
                    ASSERT_LT(band * 6 + r, ScreenHeight);
                    pixels[(band * 6 + r) * ScreenWidth + x] = static_cast<std::uint8_t>(colour);
                    if (band != lastBand) ++bandsPainted, lastBand = band;
                }
            }
        }
    }
};

// Does the screen hold picture at place, and nothing left of or above it?
void ExpectPlaced(const std::vector<std::uint8_t>& screen, int screenWidth, const std::vector<std::uint8_t>& picture,
                  const PicturePlacement& place, const char* what) {
    int wrong = 0;
    for (int y = 0; y < PictureHeight * place.scale; ++y) {
        for (int x = 0; x < PictureWidth * place.scale; ++x) {
            const int want = picture[(y / place.scale) * PictureWidth + x / place.scale];
            wrong += screen[(place.y + y) * screenWidth + place.x + x] != want;
        }
    }
    EXPECT_EQ(wrong, 0) << what << ": pixels differ from the picture";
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
        const PicturePlacement place = platform::terminal::PlacePicture(c.area, 0, 0, 6);
        SixelScreen screen;
        std::vector<char> storage(4 << 20);
        std::vector<std::uint8_t> shown;
        for (std::size_t f = 0; f < frames.size(); ++f) {
            platform::terminal::ByteBuffer out = platform::terminal::MakeByteBuffer(storage);
            const bool sent = platform::terminal::AppendSixelImage(out, platform::terminal::IndexPicture(frames[f].data(), PicturePixels), shown, place);
            ASSERT_FALSE(out.overflowed);
            if (f == 3) {
                EXPECT_FALSE(sent) << c.note << ": an unchanged frame sends nothing";
                EXPECT_EQ(out.length, 0u);
                continue;
            }
            ASSERT_TRUE(sent) << c.note << " frame " << f;
            screen.Paint(View(out));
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
        for (int colour = 0; colour < 16; ++colour) {
            const std::uint32_t rgb = display::ConsolePalette[colour];
            const std::array<int, 3> want = {int(((rgb >> 16) * 100 + 127) / 255),
                                             int((((rgb >> 8) & 255) * 100 + 127) / 255),
                                             int(((rgb & 255) * 100 + 127) / 255)};
            EXPECT_EQ(screen.registers[colour], want) << "register " << colour;
        }
    }
}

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

TEST(KittyEncoder, ImagesDecodeToTheEnlargedPicturesPlacedInTheirCell) {
    const std::vector<std::vector<std::uint8_t>> frames = Frames();
    const struct {
        platform::terminal::PixelArea area;
        std::string cursor;  // the cell, 1-based
        std::string keys;    // size and offsets in the first chunk
        const char* note;
    } cases[] = {
        {{640, 400, 8, 16}, "\x1b[H", "s=640,v=400,i=1,p=1,C=1,q=2", "1x, filling the area"},
        {{1700, 1000, 9, 19}, "\x1b[6;24H", "s=1280,v=800,i=1,p=1,X=3,Y=5,C=1,q=2",
         "2x, centred at (210, 100): cell (23, 5) and (3, 5) pixels in"},
        {{3000, 2000, 9, 19}, "\x1b[11;25H", "s=2560,v=1600,i=1,p=1,X=4,Y=10,C=1,q=2",
         "4x at (220, 200): cell (24, 10) and (4, 10) pixels in"},
    };
    for (const auto& c : cases) {
        const PicturePlacement place = platform::terminal::PlacePicture(c.area, 0, 0, 1);
        std::vector<char> storage(6 << 20);
        std::vector<std::uint8_t> shown;
        for (std::size_t f = 0; f < frames.size(); ++f) {
            platform::terminal::ByteBuffer out = platform::terminal::MakeByteBuffer(storage);
            const bool sent = platform::terminal::AppendKittyImage(out, platform::terminal::IndexPicture(frames[f].data(), PicturePixels), shown, place);
            if (f == 3) {
                EXPECT_FALSE(sent) << c.note << ": an unchanged frame sends nothing";
                EXPECT_EQ(out.length, 0u);
                continue;
            }
            ASSERT_TRUE(sent) << c.note;
            std::string_view stream = View(out);
            ASSERT_EQ(stream.substr(0, c.cursor.size()), c.cursor) << c.note;
            stream.remove_prefix(c.cursor.size());
            // Chunks: ESC _ G keys ; payload ESC \, m=1 on all but the last.
            std::string payload;
            int chunks = 0;
            bool more = true;
            while (more) {
                ASSERT_EQ(stream.substr(0, 3), "\x1b_G") << c.note << " chunk " << chunks;
                const std::size_t semicolon = stream.find(';');
                const std::size_t end = stream.find("\x1b\\");
                ASSERT_LT(semicolon, end);
                const std::string keys(stream.substr(3, semicolon - 3));
                if (chunks == 0) {
                    EXPECT_EQ(keys.substr(0, 15), "a=T,f=24,o=z,s=") << keys;
                    EXPECT_NE(keys.find(c.keys), std::string::npos) << c.note << ": " << keys;
                } else {
                    EXPECT_EQ(keys.substr(0, 2), "m=") << "later chunks carry only m: " << keys;
                }
                more = keys.find("m=1") != std::string::npos;
                EXPECT_LE(end - semicolon - 1, 4096u);
                payload += stream.substr(semicolon + 1, end - semicolon - 1);
                stream.remove_prefix(end + 2);
                ++chunks;
            }
            EXPECT_TRUE(stream.empty()) << c.note << ": bytes after the last chunk";
            const std::vector<std::uint8_t> compressed = Base64Decode(payload);
            const int width = PictureWidth * place.scale, height = PictureHeight * place.scale;
            std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
            uLongf size = rgb.size();
            ASSERT_EQ(uncompress(rgb.data(), &size, compressed.data(), compressed.size()), Z_OK) << c.note;
            ASSERT_EQ(size, rgb.size());
            // Back to colour numbers through the palette, then compared.
            std::vector<std::uint8_t> screen(static_cast<std::size_t>(width) * height, Unpainted);
            for (std::size_t p = 0; p < screen.size(); ++p) {
                const std::uint32_t value = rgb[3 * p] << 16 | rgb[3 * p + 1] << 8 | rgb[3 * p + 2];
                for (int colour = 0; colour < 16; ++colour) {
                    if (display::ConsolePalette[colour] == value) screen[p] = static_cast<std::uint8_t>(colour);
                }
            }
            PicturePlacement origin = place;
            origin.x = origin.y = 0;
            ExpectPlaced(screen, width, frames[f], origin, c.note);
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
