/*
 * Reads a gzip or plain PSF console font into memory, indexes its Unicode table by code point, and
 * builds a ConsoleFont with one 8x8 bitmap per code page 437 byte. ReadAll inflates the whole
 * file. LoadConsoleFont then parses either of the two header layouts, insists on 8x8 glyphs, and
 * walks the table that follows the bitmaps to map each code point to its first glyph. Finally it
 * looks up each byte's Unicode equivalent, and falls back to the OwnGlyphs table when the file has
 * no glyph for it. Le32 and NextUtf8 decode the second header layout and its UTF-8 table.
 */
#include "console_font.h"

#include <zlib.h>

#include <map>
#include <vector>

#include "display/cp437.h"

namespace art {
namespace {

// Code page 437 glyphs that the Linux console's VGA fonts leave out, drawn
// here in the same style; a glyph from the PSF file is preferred where one
// exists.
struct OwnGlyph {
    char32_t codePoint;
    std::array<std::uint8_t, 8> rows;
};

// Each entry is eight one-byte rows with bit 7 as the leftmost pixel, the same layout as
// ConsoleFont::glyphs, so a match is copied whole. These rows are consulted only after the file's
// Unicode table has no glyph for the code point.
constexpr OwnGlyph OwnGlyphs[] = {
    {0x25BA, {0x80, 0xE0, 0xF8, 0xFE, 0xF8, 0xE0, 0x80, 0x00}},  // black right-pointing pointer
    {0x25C4, {0x02, 0x0E, 0x3E, 0xFE, 0x3E, 0x0E, 0x02, 0x00}},  // black left-pointing pointer
    {0x20A7, {0xF8, 0xCC, 0xCC, 0xFA, 0xC6, 0xCF, 0xC6, 0xC7}},  // peseta sign
    {0x2310, {0x00, 0x00, 0x00, 0xFC, 0xC0, 0xC0, 0x00, 0x00}},  // reversed not sign
    {0x221E, {0x00, 0x00, 0x7E, 0xDB, 0xDB, 0x7E, 0x00, 0x00}},  // infinity
    {0x2229, {0x78, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x00}},  // intersection
    {0x2261, {0x00, 0xFC, 0x00, 0x00, 0xFC, 0x00, 0xFC, 0x00}},  // identical to
};

// The bytes are appended to whatever is already in bytes. gzread also passes an uncompressed file
// through unchanged, so plain fonts load the same way.
bool ReadAll(const std::string& path, std::vector<std::uint8_t>& bytes) {
    gzFile in = gzopen(path.c_str(), "rb");
    if (in == nullptr) return false;
    std::uint8_t chunk[16384];
    int n;
    while ((n = gzread(in, chunk, sizeof chunk)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    // gzread returns 0 at end of data and a negative value on error, so only a clean end of data
    // counts as success.
    const bool ok = n == 0;
    gzclose(in);
    return ok;
}

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    // Reads four bytes as a little-endian value. The top byte is widened before the 24-bit shift,
    // because the promoted int could not hold a value of 0x80 or more shifted that far.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// Decodes one UTF-8 sequence of a PSF2 Unicode table at b[at], advancing at.
char32_t NextUtf8(const std::vector<std::uint8_t>& b, std::size_t& at, std::size_t end) {
    const std::uint8_t lead = b[at++];
    // The lead byte's high bits give the number of continuation bytes. For example, 0xE2 0x96 0xBA
    // gives 2 from the lead's low nibble, then 0x96, then 0x25BA, which is one of the OwnGlyphs
    // code points.
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 3 ? lead & 0x07 : extra == 2 ? lead & 0x0F : extra == 1 ? lead & 0x1F : lead;
    // The loop stops at end, so a sequence cut off by the end of the file yields a partial value
    // instead of reading past the buffer.
    for (; extra > 0 && at < end; --extra) cp = (cp << 6) | (b[at++] & 0x3F);
    return cp;
}

}  // namespace

bool LoadConsoleFont(const std::string& path, ConsoleFont& font, std::string& error) {
    std::vector<std::uint8_t> b;
    if (!ReadAll(path, b)) {
        error = path + ": cannot read the console font";
        return false;
    }
    std::size_t glyphStart = 0, glyphCount = 0, glyphBytes = 0, tableStart = 0;
    std::uint32_t height = 0, width = 8;
    bool psf2 = false;
    // This is the 4-byte header layout: the mode byte's bit 0 selects 512 glyphs instead of 256,
    // its bit 1 says a Unicode table follows, and the fourth byte is both bytes per glyph and
    // height, with the width fixed at 8.
    if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
        glyphCount = (b[2] & 0x01) ? 512 : 256;
        height = glyphBytes = b[3];
        glyphStart = 4;
        if (!(b[2] & 0x02)) {
            error = path + ": the font has no Unicode table";
            return false;
        }
    } else if (b.size() >= 32 && Le32(b, 0) == 0x864AB572u) {
        psf2 = true;
        glyphStart = Le32(b, 8);
        glyphCount = Le32(b, 16);
        glyphBytes = Le32(b, 20);
        height = Le32(b, 24);
        width = Le32(b, 28);
        if (!(Le32(b, 12) & 0x01)) {
            error = path + ": the font has no Unicode table";
            return false;
        }
    } else {
        error = path + ": not a PSF console font";
        return false;
    }
    if (height != 8 || width != 8 || glyphBytes != 8) {
        error = path + ": the previewer needs an 8x8 font";
        return false;
    }
    // The Unicode table starts right after the last glyph bitmap. Checking it against the file
    // size also guarantees that every glyph offset computed later stays inside b.
    tableStart = glyphStart + glyphCount * glyphBytes;
    if (tableStart > b.size()) {
        error = path + ": truncated";
        return false;
    }

    // Unicode table: for each glyph a list of code points (and sequences,
    // which we skip), ended by a separator.
    std::map<char32_t, std::size_t> glyphOf;
    std::size_t at = tableStart;
    // g counts table entries, one per glyph in file order. The walk ends early if the table runs
    // out before glyphCount entries.
    for (std::size_t g = 0; g < glyphCount && at < b.size(); ++g) {
        bool inSequence = false;
        while (at < b.size()) {
            if (psf2) {
                const std::uint8_t c = b[at];
                // An entry ends at 0xFF. After 0xFE, the code points belong to combining
                // sequences, so they are skipped until that terminator.
                if (c == 0xFF) { ++at; break; }
                if (c == 0xFE) { ++at; inSequence = true; continue; }
                const char32_t cp = NextUtf8(b, at, b.size());
                // emplace keeps the first glyph seen for a code point, so a later glyph listing
                // the same code point does not replace it.
                if (!inSequence) glyphOf.emplace(cp, g);
            } else {
                // A single stray byte at the end cannot form a 16-bit value, so the rest of the
                // table is abandoned.
                if (at + 1 >= b.size()) { at = b.size(); break; }
                const char32_t cp = b[at] | (b[at + 1] << 8);
                at += 2;
                if (cp == 0xFFFF) break;
                if (cp == 0xFFFE) { inSequence = true; continue; }
                if (!inSequence) glyphOf.emplace(cp, g);
            }
        }
    }

    // The font is reset so that counters and glyphs from an earlier call do not carry over. Byte 0
    // is never filled, so it stays blank and is not counted as missing.
    font = ConsoleFont{};
    for (int byte = 1; byte < 256; ++byte) {
        const char32_t cp = display::Cp437ToUnicode[byte];
        if (const auto it = glyphOf.find(cp); it != glyphOf.end()) {
            const std::size_t g = glyphStart + it->second * glyphBytes;
            for (int r = 0; r < 8; ++r) font.glyphs[byte][r] = b[g + r];
            ++font.borrowed;
            continue;
        }
        bool drawn = false;
        for (const OwnGlyph& own : OwnGlyphs) {
            if (own.codePoint == cp) {
                font.glyphs[byte] = own.rows;
                drawn = true;
            }
        }
        if (!drawn) ++font.missing;
    }
    return true;
}

}  // namespace art
