#include "platform/printable.h"

#include <cstdint>

namespace platform {

namespace {

// Length of the valid UTF-8 sequence at the front of bytes, 0 if there is
// none. The ranges for the second byte rule out overlong forms, surrogates
// (U+D800..U+DFFF) and code points past U+10FFFF.
std::size_t Utf8SequenceLength(std::string_view bytes) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    std::uint8_t low = 0x80, high = 0xbf;  // allowed range of the second byte
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0) low = 0xa0;
        if (lead == 0xed) high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0) low = 0x90;
        if (lead == 0xf4) high = 0x8f;
    } else {
        return 0;
    }
    if (bytes.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xbf) return 0;
    }
    return length;
}

// The code point of a valid sequence of length bytes.
std::uint32_t CodePoint(std::string_view bytes, std::size_t length) {
    constexpr std::uint8_t LeadBits[] = {0, 0x7f, 0x1f, 0x0f, 0x07};
    std::uint32_t point = static_cast<std::uint8_t>(bytes[0]) & LeadBits[length];
    for (std::size_t i = 1; i < length; ++i) point = (point << 6) | (static_cast<std::uint8_t>(bytes[i]) & 0x3f);
    return point;
}

// Characters a terminal shows as nothing, as a plain space, or that reorder
// the text around them: quoted as they are, they hide what the text holds.
struct Range {
    std::uint32_t first, last;
};
constexpr Range Unseen[] = {
    {0x00a0, 0x00a0},    // no-break space
    {0x00ad, 0x00ad},    // soft hyphen
    {0x061c, 0x061c},    // Arabic letter mark
    {0x180e, 0x180e},    // Mongolian vowel separator
    {0x2000, 0x200f},    // spaces of other widths, zero-width ones, LRM, RLM
    {0x2028, 0x202f},    // line and paragraph separators, direction embeddings and overrides
    {0x205f, 0x206f},    // a space, word joiner, invisible operators, direction isolates
    {0x3000, 0x3000},    // ideographic space
    {0xfeff, 0xfeff},    // byte-order mark, zero-width no-break space
    {0xfff9, 0xfffb},    // interlinear annotation
    {0xe0000, 0xe007f},  // tags
};

bool IsUnseen(std::uint32_t point) {
    for (const Range& range : Unseen) {
        if (point >= range.first && point <= range.last) return true;
    }
    return false;
}

void AppendEscaped(std::string& out, std::uint8_t byte) {
    constexpr std::string_view Hex = "0123456789abcdef";
    out += "\\x";
    out += Hex[byte >> 4];
    out += Hex[byte & 15];
}

}  // namespace

std::string Printable(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        const auto lead = static_cast<std::uint8_t>(bytes.front());
        if (lead >= 0x20 && lead < 0x7f && lead != '\\') {
            out += bytes.front();
            bytes.remove_prefix(1);
            continue;
        }
        const std::size_t length = lead >= 0x80 ? Utf8SequenceLength(bytes) : 0;
        // U+0080..U+009F are encoded as C2 80..C2 9F: controls all the same.
        const bool c1 = length == 2 && lead == 0xc2 && static_cast<std::uint8_t>(bytes[1]) <= 0x9f;
        const bool unseen = length > 0 && IsUnseen(CodePoint(bytes, length));
        if (length == 0 || c1 || unseen) {
            const std::size_t count = c1 || unseen ? length : 1;
            for (std::size_t i = 0; i < count; ++i) AppendEscaped(out, static_cast<std::uint8_t>(bytes[i]));
            bytes.remove_prefix(count);
            continue;
        }
        out.append(bytes.substr(0, length));
        bytes.remove_prefix(length);
    }
    return out;
}

}  // namespace platform
