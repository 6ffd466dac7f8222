// The generated art files: sizes, value ranges and the properties the
// effects rely on (outlined glyphs, a seamless texture, the picture edges
// that meet the scroll margins).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Reads a whole file from the build's data directory; a missing or unreadable file yields an empty
// vector, so the size checks below fail with a message instead of indexing out of range.
std::vector<std::uint8_t> ReadData(const std::string& name) {
    std::ifstream in(std::string(GLYPHWERK_DATA_DIR) + "/" + name, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Only `bytes` is checked; `layout` is printed on failure to explain where the size comes from.
struct FileCase {
    const char* name;
    std::size_t bytes;
    const char* layout;
};

// Each size follows from its layout, e.g. 214 rows × 80 cells × 2 bytes = 34240 and 16 rows × 512
// bytes = 8192.
constexpr FileCase Files[] = {
    {"fontti.raw", 8192, "16 rows of 512: 32 glyphs of 16x16"},
    {"cloud.raw", 65536, "256x256 grey levels"},
    {"velmora.bin", 8000, "one 80x50 text screen"},
    {"credits.bin", 34240, "214 rows of 80 cells"},
    {"vaduzevurir3.bin", 25200, "45 rows of 280 cells"},
    {"tml4.bin", 73920, "462 rows of 80 cells"},
};

TEST(ArtFiles, EachHasItsExactSize) {
    for (const FileCase& f : Files) {
        EXPECT_EQ(ReadData(f.name).size(), f.bytes) << f.name << ": " << f.layout;
    }
}

constexpr int StripWidth = 512;
constexpr int Glyph = 16;

// Glyph g fills columns g*16 to g*16+15 of the 512-byte strip, e.g. glyph 2 at (3, 1) reads byte
// 512 + 35 = 547; there is no bounds check, so callers keep x and y inside the glyph.
int FontAt(const std::vector<std::uint8_t>& font, int glyph, int x, int y) {
    return font[y * StripWidth + glyph * Glyph + x];
}

TEST(ArtFont, HoldsOnlyBlackClearAndWhite) {
    const auto font = ReadData("fontti.raw");
    ASSERT_EQ(font.size(), 8192u);
    for (std::size_t i = 0; i < font.size(); ++i) ASSERT_LE(font[i], 2) << "byte " << i;
}

TEST(ArtFont, SpaceIsClearAndLettersAreOutlinedWhite) {
    const auto font = ReadData("fontti.raw");
    ASSERT_EQ(font.size(), 8192u);
    // Glyph 0 must be value 1 in all 256 pixels.
    for (int y = 0; y < Glyph; ++y)
        for (int x = 0; x < Glyph; ++x) ASSERT_EQ(FontAt(font, 0, x, y), 1) << "space at " << x << "," << y;

    // Glyphs 1 to 26 are checked, and the failure message maps glyph g to the letter 'a' + g - 1.
    for (int g = 1; g <= 26; ++g) {
        int white = 0;
        for (int y = 0; y < Glyph; ++y) {
            for (int x = 0; x < Glyph; ++x) {
                if (FontAt(font, g, x, y) != 2) continue;
                ++white;
                // No white pixel touches the glyph's edge or a transparent
                // pixel, so each letter keeps its black ring over any ground.
                ASSERT_TRUE(x > 0 && y > 0 && x < Glyph - 1 && y < Glyph - 1)
                    << "glyph " << g << " white at its edge " << x << "," << y;
                // These neighbour reads stay inside the glyph only because the edge ASSERT above
                // has already returned for any white pixel on the border; the 3x3 block includes
                // the pixel itself, which is 2.
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        ASSERT_NE(FontAt(font, g, x + dx, y + dy), 1)
                            << "glyph " << g << " white at " << x << "," << y << " touches transparency";
            }
        }
        // At least 30 of the 256 pixels must be white.
        EXPECT_GE(white, 30) << "glyph " << g << " (" << static_cast<char>('a' + g - 1) << ") is nearly empty";
    }
}

TEST(ArtCloud, TilesWithoutASeamBothWays) {
    const auto t = ReadData("cloud.raw");
    ASSERT_EQ(t.size(), 65536u);
    // Masking with 255 wraps the coordinates, so at(256, a) reads column 0; the loops below stay
    // in range, but the mask keeps any edge read inside the texture.
    auto at = [&](int x, int y) { return static_cast<int>(t[(y & 255) * 256 + (x & 255)]); };
    int insideX = 0, insideY = 0, wrapX = 0, wrapY = 0;
    // For each a, insideX is the largest step between horizontal neighbours in row a and insideY
    // the largest between vertical neighbours in column a; the wrap values compare column 255 with
    // column 0 and row 255 with row 0.
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 255; ++b) {
            insideX = std::max(insideX, std::abs(at(b + 1, a) - at(b, a)));
            insideY = std::max(insideY, std::abs(at(a, b + 1) - at(a, b)));
        }
        wrapX = std::max(wrapX, std::abs(at(0, a) - at(255, a)));
        wrapY = std::max(wrapY, std::abs(at(a, 0) - at(a, 255)));
    }
    // A seam passes when it is no larger than the largest step inside the texture.
    EXPECT_LE(wrapX, insideX) << "left and right edges do not meet";
    EXPECT_LE(wrapY, insideY) << "top and bottom edges do not meet";
    // Clouds, not noise: no texel-to-texel step spans a third of the grey range.
    EXPECT_LE(insideX, 42);
    EXPECT_LE(insideY, 42);
}

TEST(ArtCloud, UsesEveryIntensityOfTheRemap) {
    const auto t = ReadData("cloud.raw");
    ASSERT_EQ(t.size(), 65536u);
    std::array<int, 16> count{};
    for (const std::uint8_t v : t) {
        ASSERT_GE(v, 32);
        ASSERT_LE(v, 159);
        // (v >> 3) - 4 puts eight greys in each bucket, e.g. 32 to 39 go to 0, 100 goes to 12 - 4
        // = 8, and 152 to 159 go to 15.
        count[std::clamp((v >> 3) - 4, 0, 15)]++;
    }
    for (int i = 0; i < 16; ++i) EXPECT_GT(count[i], 0) << "intensity " << i << " unused";
}

// Cell (col, row) of a sheet of `width` cells: {character, attribute}.
std::pair<int, int> Cell(const std::vector<std::uint8_t>& sheet, int width, int col, int row) {
    // Two bytes per cell, character then attribute, e.g. width 80, column 3, row 2 gives (160 + 3)
    // * 2 = 326.
    const std::size_t i = (static_cast<std::size_t>(row) * width + col) * 2;
    return {sheet[i], sheet[i + 1]};
}

bool RowIsBlank(const std::vector<std::uint8_t>& sheet, int width, int row) {
    for (int c = 0; c < width; ++c) {
        const auto [ch, attr] = Cell(sheet, width, c, row);
        const bool empty = ch == 0 || ch == ' ' || ch == 0xFF;
        // A cell is blank when it is an empty character (0, space or 0xFF) with a zero high
        // attribute nibble, or character 0xDB with a zero low nibble; any other cell makes the row
        // drawn.
        if (!(empty && (attr >> 4) == 0) && !(ch == 0xDB && (attr & 15) == 0)) return false;
    }
    return true;
}

TEST(ArtPictures, TallPictureMeetsItsRedAndBlackMargins) {
    const auto tall = ReadData("tml4.bin");
    ASSERT_EQ(tall.size(), 73920u);
    for (int c = 0; c < 80; ++c) {
        const auto [ch, attr] = Cell(tall, 80, c, 0);
        // Every top-row cell needs high nibble 4, and either an empty character or a low nibble of
        // 4 as well, so whatever is drawn there is the same colour.
        const bool redCell = (attr >> 4) == 4 && (ch == ' ' || ch == 0 || (attr & 15) == 4);
        ASSERT_TRUE(redCell) << "top row cell " << c << " is not solid red";
    }
    // Row 461 is the last of the 462 rows.
    EXPECT_TRUE(RowIsBlank(tall, 80, 461)) << "the last row does not fade into the black margin";
}

TEST(ArtPictures, LogoLastRowIsAlreadyBlackOnBlue) {
    // The show forces these attributes; drawing them so keeps the file honest.
    const auto logo = ReadData("velmora.bin");
    ASSERT_EQ(logo.size(), 8000u);
    // Row 49 is the last of the 50 rows, and each of its attribute bytes must be 0x10.
    for (int c = 0; c < 80; ++c) EXPECT_EQ(Cell(logo, 80, c, 49).second, 0x10) << "cell " << c;
}

TEST(ArtPictures, CreditsPagesHoldTheirContentAndGapsStayEmpty) {
    const auto credits = ReadData("credits.bin");
    ASSERT_EQ(credits.size(), 34240u);
    // Each page is 50 rows, so the pages end at rows 49, 102, 156 and 213, and the gaps checked
    // below are the rows between them.
    constexpr int PageRows[] = {0, 53, 107, 164};
    for (const int first : PageRows) {
        int drawn = 0;
        // A page passes when at least 30 of its 50 rows are drawn.
        for (int r = first; r < first + 50; ++r) drawn += RowIsBlank(credits, 80, r) ? 0 : 1;
        EXPECT_GE(drawn, 30) << "page at row " << first << " is mostly empty";
    }
    for (const int gap : {50, 51, 52, 103, 104, 105, 106, 157, 158, 159, 160, 161, 162, 163}) {
        EXPECT_TRUE(RowIsBlank(credits, 80, gap)) << "row " << gap << " between pages";
    }
}

}  // namespace
