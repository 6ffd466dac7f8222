/*
 * Parses a text picture source into a grid of (character, attribute) byte pairs. The source has a
 * header of "size" and "colour KEY HH" lines, a "chars" line followed by exactly height rows of
 * Unicode text mapped to code page 437, then a "colours" line followed by exactly height rows of
 * legend keys. Only blank or '#' lines may follow. Each stage advances one shared line index, so
 * the layers must appear in this order. Any failure leaves an error naming the file and the
 * 1-based line.
 */
#include "text_picture.h"

#include <array>
#include <cctype>
#include <sstream>

#include "display/cp437.h"
#include "source_text.h"

namespace art {
namespace {

// A line is skippable if it is blank, only spaces and tabs, or its first non-blank character is
// '#'. Such lines are skipped only in the header and around the "colours" line, not inside either
// layer.
bool IsSkippable(const std::string& line) {
    std::size_t i = line.find_first_not_of(" \t");
    return i == std::string::npos || line[i] == '#';
}

std::string Where(const std::string& name, std::size_t lineIndex) {
    return name + ":" + std::to_string(lineIndex + 1) + ": ";
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool ParseTextPicture(const std::string& text, const std::string& name, TextPicture& picture, std::string& error) {
    const std::vector<std::string> lines = SplitLines(text);
    // The legend maps an ASCII key to an attribute byte, and -1 marks keys that have no "colour"
    // line.
    std::array<int, 128> legend{};
    legend.fill(-1);
    picture = TextPicture{};

    // Header: size and legend, up to the "chars" line.
    std::size_t at = 0;
    for (; at < lines.size(); ++at) {
        const std::string& line = lines[at];
        if (IsSkippable(line)) continue;
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "chars") break;
        if (word == "size") {
            // A later "size" line replaces an earlier one. Each side must be between 1 and 4096.
            if (!(words >> picture.width >> picture.height) || picture.width <= 0 || picture.height <= 0 ||
                picture.width > 4096 || picture.height > 4096) {
                error = Where(name, at) + "expected \"size WIDTH HEIGHT\"";
                return false;
            }
        } else if (word == "colour") {
            std::string key, hex;
            words >> key >> hex;
            // A key longer than one character becomes 0 and fails the printable check below. Only
            // the characters '!' through '~' can be keys.
            const unsigned char k = key.size() == 1 ? static_cast<unsigned char>(key[0]) : 0;
            if (k <= ' ' || k >= 127 || hex.size() != 2 || HexDigit(hex[0]) < 0 || HexDigit(hex[1]) < 0) {
                error = Where(name, at) + "expected \"colour KEY HH\" (one printable key, two hex digits)";
                return false;
            }
            // For example, "colour a 1F" stores 31 for 'a'. Repeating a key keeps its last value.
            legend[k] = HexDigit(hex[0]) * 16 + HexDigit(hex[1]);
        } else {
            error = Where(name, at) + "unknown line \"" + word + "\"";
            return false;
        }
    }
    if (picture.width == 0) {
        error = name + ": no \"size\" line before \"chars\"";
        return false;
    }
    if (at == lines.size()) {
        error = name + ": no \"chars\" layer";
        return false;
    }
    ++at;
    const auto w = static_cast<std::size_t>(picture.width);
    const auto h = static_cast<std::size_t>(picture.height);
    // The cells start as zeros. The character layer fills the even bytes, and the colour layer
    // fills the odd ones.
    picture.cells.assign(w * h * 2, 0);

    // Character layer: exactly height lines; short lines are padded with spaces.
    if (lines.size() - at < h) {
        error = name + ": character layer has fewer than " + std::to_string(h) + " rows";
        return false;
    }
    std::u32string decoded;
    for (std::size_t y = 0; y < h; ++y, ++at) {
        if (!DecodeUtf8(lines[at], decoded)) {
            error = Where(name, at) + "not valid UTF-8";
            return false;
        }
        if (decoded.size() > w) {
            error = Where(name, at) + "row is " + std::to_string(decoded.size()) + " cells wide, more than " +
                    std::to_string(w);
            return false;
        }
        for (std::size_t x = 0; x < w; ++x) {
            // Missing columns at the end of a row become spaces. Code page 437 conversion is
            // checked for these padding spaces as well.
            const char32_t cp = x < decoded.size() ? decoded[x] : U' ';
            const int byte = display::UnicodeToCp437(cp);
            if (byte < 0) {
                std::ostringstream msg;
                msg << Where(name, at) << "column " << x + 1 << ": U+" << std::hex << std::uppercase
                    << static_cast<unsigned>(cp) << " is not in code page 437";
                error = msg.str();
                return false;
            }
            picture.cells[(y * w + x) * 2] = static_cast<std::uint8_t>(byte);
        }
    }

    // Colour layer: its header line, then exactly height rows of width keys.
    while (at < lines.size() && IsSkippable(lines[at])) ++at;
    // The header must be exactly "colours", with no leading or trailing spaces.
    if (at == lines.size() || lines[at] != "colours") {
        error = name + ": expected \"colours\" after the character layer";
        return false;
    }
    ++at;
    if (lines.size() - at < h) {
        error = name + ": colour layer has fewer than " + std::to_string(h) + " rows";
        return false;
    }
    for (std::size_t y = 0; y < h; ++y, ++at) {
        const std::string& row = lines[at];
        // Unlike character rows, colour rows are not padded. Each row must have exactly width
        // keys.
        if (row.size() != w) {
            error = Where(name, at) + "colour row is " + std::to_string(row.size()) + " keys, expected " +
                    std::to_string(w);
            return false;
        }
        for (std::size_t x = 0; x < w; ++x) {
            const auto k = static_cast<unsigned char>(row[x]);
            if (k >= 128 || legend[k] < 0) {
                error = Where(name, at) + "column " + std::to_string(x + 1) + ": colour key '" +
                        std::string(1, row[x]) + "' has no \"colour\" line";
                return false;
            }
            picture.cells[(y * w + x) * 2 + 1] = static_cast<std::uint8_t>(legend[k]);
        }
    }
    // Anything other than blank or comment lines after the last colour row is an error, so a stray
    // extra row is caught.
    for (; at < lines.size(); ++at) {
        if (!IsSkippable(lines[at])) {
            error = Where(name, at) + "unexpected text after the colour layer";
            return false;
        }
    }
    return true;
}

}  // namespace art
