/*
 * Compiles the text source of the greetings font into the 16-row strip of the font file.
 * BuildFontStrip reads "glyph N name" blocks of 16 rows of '.', '#' and 'o' into a table of 32
 * glyphs. It checks that each index appears exactly once, outlines every glyph, then lays the
 * glyphs side by side in one row-major buffer. Errors are reported with the source name and the
 * 1-based line.
 */
#include "font_source.h"

#include <array>
#include <sstream>

#include "source_text.h"

namespace art {
namespace {

using Glyph = std::array<std::array<std::uint8_t, GlyphSize>, GlyphSize>;

// Every transparent pixel touching white (of the eight neighbours within the
// glyph) turns black, so letters stay readable on light and dark ground.
void OutlineGlyph(Glyph& g) {
    // The test reads a copy, so black pixels added by this pass are never treated as white
    // themselves. The outline is therefore exactly one pixel wide.
    const Glyph body = g;
    for (int y = 0; y < GlyphSize; ++y) {
        for (int x = 0; x < GlyphSize; ++x) {
            if (body[y][x] != FontClear) continue;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int ny = y + dy, nx = x + dx;
                    // The unsigned casts turn negative neighbour coordinates into huge values, so
                    // one comparison clips both edges. Pixels outside the glyph never cause an
                    // outline.
                    if (static_cast<unsigned>(ny) < GlyphSize && static_cast<unsigned>(nx) < GlyphSize &&
                        body[ny][nx] == FontWhite) {
                        g[y][x] = FontBlack;
                    }
                }
            }
        }
    }
}

}  // namespace

bool BuildFontStrip(const std::string& text, const std::string& name, std::vector<std::uint8_t>& strip,
                    std::string& error) {
    const std::vector<std::string> lines = SplitLines(text);
    std::array<bool, GlyphCount> seen{};
    std::array<Glyph, GlyphCount> glyphs{};
    for (std::size_t at = 0; at < lines.size(); ++at) {
        const std::string& line = lines[at];
        const std::string where = name + ":" + std::to_string(at + 1) + ": ";
        // Blank and '#' lines are skipped only between glyph blocks. Inside a block, all 16
        // following lines are pixel rows.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string word;
        int index = -1;
        // If the index is missing or not a number, index keeps -1 and the line is rejected below.
        words >> word >> index;
        if (word != "glyph" || index < 0 || index >= GlyphCount) {
            error = where + "expected \"glyph N name\" with N in 0..31";
            return false;
        }
        if (seen[index]) {
            error = where + "glyph " + std::to_string(index) + " drawn twice";
            return false;
        }
        seen[index] = true;
        for (int y = 0; y < GlyphSize; ++y) {
            // The row loop advances the shared line index, so after the block, the outer ++at
            // moves to the line after the glyph's last row.
            ++at;
            if (at == lines.size() || lines[at].size() != GlyphSize) {
                error = name + ":" + std::to_string(at + 1) + ": glyph " + std::to_string(index) +
                        " needs 16 rows of 16 pixels";
                return false;
            }
            for (int x = 0; x < GlyphSize; ++x) {
                const char c = lines[at][x];
                if (c != '.' && c != '#' && c != 'o') {
                    error = name + ":" + std::to_string(at + 1) + ": pixel '" + std::string(1, c) +
                            "' is none of . # o";
                    return false;
                }
                glyphs[index][y][x] = c == '#' ? FontWhite : c == 'o' ? FontBlack : FontClear;
            }
        }
    }
    // Missing glyphs are reported only once the whole source has been read, so a duplicate or
    // malformed block further down is reported first.
    for (int g = 0; g < GlyphCount; ++g) {
        if (!seen[g]) {
            error = name + ": glyph " + std::to_string(g) + " is missing";
            return false;
        }
        OutlineGlyph(glyphs[g]);
    }
    strip.assign(GlyphSize * FontStripWidth, FontClear);
    for (int g = 0; g < GlyphCount; ++g) {
        for (int y = 0; y < GlyphSize; ++y) {
            // Glyph g's row y lands at y*512 + 16g. For example, glyph 3, row 2, column 5 is byte
            // 2*512 + 48 + 5 = 1077.
            for (int x = 0; x < GlyphSize; ++x) strip[y * FontStripWidth + g * GlyphSize + x] = glyphs[g][y][x];
        }
    }
    return true;
}

}  // namespace art
