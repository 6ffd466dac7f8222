#pragma once
// Layered text-mode picture sources: a character layer in UTF-8 (code page
// 437 glyphs) and a colour layer of one key per cell, each key bound to an
// attribute byte by a legend. See assets/art/README.md for the format.

#include <cstdint>
#include <string>
#include <vector>

namespace art {

struct TextPicture {
    int width = 0;                    // cells per row
    int height = 0;                   // rows
    std::vector<std::uint8_t> cells;  // width * height (character, attribute) pairs, row-major
};

// Parses a layered source; name prefixes error messages ("name:line: what").
bool ParseTextPicture(const std::string& text, const std::string& name, TextPicture& picture, std::string& error);

}  // namespace art
