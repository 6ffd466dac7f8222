#include "console_font.h"

#include <zlib.h>

#include <map>
#include <vector>

#include "cp437.h"

namespace art {
namespace {

// Code page 437 glyphs that Linux console fonts commonly leave out, drawn
// for the previewer; a PSF glyph is preferred where one exists.
struct OwnGlyph {
    char32_t codePoint;
    std::array<std::uint8_t, 8> rows;
};

constexpr OwnGlyph OwnGlyphs[] = {
    {0x263A, {0x7E, 0x81, 0xA5, 0x81, 0xBD, 0x99, 0x81, 0x7E}},  // white smiling face
    {0x263B, {0x7E, 0xFF, 0xDB, 0xFF, 0xC3, 0xE7, 0xFF, 0x7E}},  // black smiling face
    {0x2642, {0x0F, 0x07, 0x0F, 0x7D, 0xCC, 0xCC, 0xCC, 0x78}},  // male sign
    {0x2640, {0x3C, 0x66, 0x66, 0x66, 0x3C, 0x18, 0x7E, 0x18}},  // female sign
    {0x266A, {0x3F, 0x33, 0x3F, 0x30, 0x30, 0x70, 0xF0, 0xE0}},  // eighth note
    {0x266B, {0x7F, 0x63, 0x7F, 0x63, 0x63, 0x67, 0xE6, 0xC0}},  // beamed notes
    {0x263C, {0x99, 0x5A, 0x3C, 0xE7, 0xE7, 0x3C, 0x5A, 0x99}},  // sun
    {0x25D8, {0xFF, 0xFF, 0xE7, 0xC3, 0xC3, 0xE7, 0xFF, 0xFF}},  // inverse bullet
    {0x25D9, {0xFF, 0xC3, 0x99, 0xBD, 0xBD, 0x99, 0xC3, 0xFF}},  // inverse white circle
    {0x25CB, {0x00, 0x3C, 0x66, 0x42, 0x42, 0x66, 0x3C, 0x00}},  // white circle
    {0x2195, {0x18, 0x3C, 0x7E, 0x18, 0x18, 0x7E, 0x3C, 0x18}},  // up down arrow
    {0x21A8, {0x18, 0x3C, 0x7E, 0x18, 0x7E, 0x3C, 0x18, 0xFF}},  // up down arrow with base
    {0x25AC, {0x00, 0x00, 0x00, 0x00, 0x7E, 0x7E, 0x7E, 0x00}},  // black rectangle
    {0x221F, {0x00, 0x00, 0xC0, 0xC0, 0xC0, 0xFE, 0x00, 0x00}},  // right angle
    {0x2194, {0x00, 0x24, 0x66, 0xFF, 0x66, 0x24, 0x00, 0x00}},  // left right arrow
    {0x2302, {0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xC6, 0xFE, 0x00}},  // house
    {0x25BA, {0x80, 0xE0, 0xF8, 0xFE, 0xF8, 0xE0, 0x80, 0x00}},  // black right-pointing pointer
    {0x25C4, {0x02, 0x0E, 0x3E, 0xFE, 0x3E, 0x0E, 0x02, 0x00}},  // black left-pointing pointer
};

bool ReadAll(const std::string& path, std::vector<std::uint8_t>& bytes) {
    gzFile in = gzopen(path.c_str(), "rb");
    if (in == nullptr) return false;
    std::uint8_t chunk[16384];
    int n;
    while ((n = gzread(in, chunk, sizeof chunk)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    const bool ok = n == 0;
    gzclose(in);
    return ok;
}

std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// Decodes one UTF-8 sequence of a PSF2 Unicode table at b[at], advancing at.
char32_t NextUtf8(const std::vector<std::uint8_t>& b, std::size_t& at, std::size_t end) {
    const std::uint8_t lead = b[at++];
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 3 ? lead & 0x07 : extra == 2 ? lead & 0x0F : extra == 1 ? lead & 0x1F : lead;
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
    tableStart = glyphStart + glyphCount * glyphBytes;
    if (tableStart > b.size()) {
        error = path + ": truncated";
        return false;
    }

    // Unicode table: for each glyph a list of code points (and sequences,
    // which we skip), ended by a separator.
    std::map<char32_t, std::size_t> glyphOf;
    std::size_t at = tableStart;
    for (std::size_t g = 0; g < glyphCount && at < b.size(); ++g) {
        bool inSequence = false;
        while (at < b.size()) {
            if (psf2) {
                const std::uint8_t c = b[at];
                if (c == 0xFF) { ++at; break; }
                if (c == 0xFE) { ++at; inSequence = true; continue; }
                const char32_t cp = NextUtf8(b, at, b.size());
                if (!inSequence) glyphOf.emplace(cp, g);
            } else {
                if (at + 1 >= b.size()) { at = b.size(); break; }
                const char32_t cp = b[at] | (b[at + 1] << 8);
                at += 2;
                if (cp == 0xFFFF) break;
                if (cp == 0xFFFE) { inSequence = true; continue; }
                if (!inSequence) glyphOf.emplace(cp, g);
            }
        }
    }

    font = ConsoleFont{};
    for (int byte = 1; byte < 256; ++byte) {
        const char32_t cp = Cp437ToUnicode[byte];
        if (const auto it = glyphOf.find(cp); it != glyphOf.end()) {
            const std::size_t g = glyphStart + it->second * glyphBytes;
            for (int r = 0; r < 8; ++r) font.glyphs[byte][r] = b[g + r];
            ++font.borrowed;
            continue;
        }
        for (const OwnGlyph& own : OwnGlyphs) {
            if (own.codePoint == cp) font.glyphs[byte] = own.rows;
        }
    }
    return true;
}

}  // namespace art
