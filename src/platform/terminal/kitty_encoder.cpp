// How a picture becomes kitty graphics bytes, all rules here:
//  - The enlarged picture is sent as 24-bit RGB (f=24), zlib-compressed
//    (o=z), base64 in chunks of at most 4096 characters (m=1 on all but the
//    last), with a=T: transmitted and placed at once.
//  - Always image id KittyImageId and placement id KittyPlacementId: a new
//    image replaces the old one's data and its placement, so the screen
//    holds one image and changes without flicker.
//  - It is placed at the placement's cell with the offset inside it (X, Y),
//    the cursor not moved (C=1), and nothing answered (q=2), so no reply
//    ever reaches the keyboard.
//  - A picture equal to the one on screen sends nothing.
//  - Each row is compressed as it is enlarged, so no enlarged picture is
//    ever held; the compressor is set up once and reset for every image.
#include "platform/terminal/kitty_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "display/console_palette.h"
#include "platform/terminal/escapes.h"

namespace platform::terminal {

namespace {

using display::PictureHeight;
using display::PictureWidth;

constexpr int MaxScale = 4;
// The compressed image: the show's busiest picture at the largest scale
// takes a small part of this.
std::array<std::uint8_t, 4 << 20> Compressed;
// One enlarged row of RGB.
std::array<std::uint8_t, PictureWidth * MaxScale * 3> Row;

z_stream Stream{};
bool StreamReady = false;

// Compresses the enlarged picture into Compressed; its size, or 0 when it
// does not fit.
std::size_t Compress(IndexPicture picture, int scale) {
    if (!StreamReady) {
        // Level 1: the picture is mostly long runs and repeated rows, which
        // the fastest level finds as well as any.
        if (deflateInit(&Stream, 1) != Z_OK) return 0;
        StreamReady = true;
    } else {
        deflateReset(&Stream);
    }
    Stream.next_out = Compressed.data();
    Stream.avail_out = static_cast<uInt>(Compressed.size());
    const std::size_t rowBytes = static_cast<std::size_t>(PictureWidth) * scale * 3;
    for (int y = 0; y < PictureHeight; ++y) {
        std::uint8_t* to = Row.data();
        const std::uint8_t* from = &picture[static_cast<std::size_t>(y) * PictureWidth];
        for (int x = 0; x < PictureWidth; ++x) {
            const std::uint32_t rgb = display::ConsolePalette[from[x] & 15];
            for (int s = 0; s < scale; ++s) {
                *to++ = static_cast<std::uint8_t>(rgb >> 16);
                *to++ = static_cast<std::uint8_t>(rgb >> 8);
                *to++ = static_cast<std::uint8_t>(rgb);
            }
        }
        for (int s = 0; s < scale; ++s) {
            Stream.next_in = Row.data();
            Stream.avail_in = static_cast<uInt>(rowBytes);
            const bool last = y == PictureHeight - 1 && s == scale - 1;
            const int result = deflate(&Stream, last ? Z_FINISH : Z_NO_FLUSH);
            if (Stream.avail_in != 0 || (last && result != Z_STREAM_END)) return 0;
        }
    }
    return Compressed.size() - Stream.avail_out;
}

constexpr std::string_view Base64Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void AppendBase64(ByteBuffer& out, const std::uint8_t* data, std::size_t size) {
    if (out.capacity - out.length < (size + 2) / 3 * 4) {
        out.overflowed = true;
        return;
    }
    char* to = out.data + out.length;
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const std::uint32_t v = data[i] << 16 | data[i + 1] << 8 | data[i + 2];
        *to++ = Base64Digits[v >> 18];
        *to++ = Base64Digits[(v >> 12) & 63];
        *to++ = Base64Digits[(v >> 6) & 63];
        *to++ = Base64Digits[v & 63];
    }
    if (i < size) {
        const std::uint32_t v = data[i] << 16 | (i + 1 < size ? data[i + 1] << 8 : 0);
        *to++ = Base64Digits[v >> 18];
        *to++ = Base64Digits[(v >> 12) & 63];
        *to++ = i + 1 < size ? Base64Digits[(v >> 6) & 63] : '=';
        *to++ = '=';
    }
    out.length = static_cast<std::size_t>(to - out.data);
}

// Raw bytes a chunk carries: 4096 base64 characters.
constexpr std::size_t ChunkBytes = 3072;

}  // namespace

bool AppendKittyImage(ByteBuffer& out, IndexPicture picture, std::span<const std::uint8_t> shown,
                      const PicturePlacement& place) {
    if (shown.size() >= picture.size() && std::memcmp(picture.data(), shown.data(), picture.size()) == 0) {
        return false;
    }
    const int scale = std::clamp(place.scale, 1, MaxScale);
    const std::size_t size = Compress(picture, scale);
    if (size == 0) return false;
    const std::size_t start = out.length;
    escape::AppendCursorPosition(out, place.row, place.column);
    Append(out, "\x1b_Ga=T,f=24,o=z,s=");
    AppendDecimal(out, PictureWidth * scale);
    Append(out, ",v=");
    AppendDecimal(out, PictureHeight * scale);
    Append(out, ",i=");
    AppendDecimal(out, KittyImageId);
    Append(out, ",p=");
    AppendDecimal(out, KittyPlacementId);
    if (place.offsetX > 0) {
        Append(out, ",X=");
        AppendDecimal(out, place.offsetX);
    }
    if (place.offsetY > 0) {
        Append(out, ",Y=");
        AppendDecimal(out, place.offsetY);
    }
    Append(out, ",C=1,q=2");
    for (std::size_t at = 0; at < size; at += ChunkBytes) {
        const std::size_t length = std::min(ChunkBytes, size - at);
        // Later chunks carry only the m key.
        Append(out, at == 0 ? std::string_view(",") : std::string_view("\x1b_G"));
        Append(out, at + length < size ? "m=1;" : "m=0;");
        AppendBase64(out, Compressed.data() + at, length);
        Append(out, "\x1b\\");
    }
    if (out.overflowed) {
        out.length = start;
        return false;
    }
    return true;
}

}  // namespace platform::terminal
