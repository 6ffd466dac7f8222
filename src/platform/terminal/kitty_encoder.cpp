// How a picture becomes kitty graphics bytes, all rules here:
//  - The image is a PNG of 4-bit palette colours (f=100): the console's 16
//    colours, or as many of the first as the image uses. PNG is the one
//    compressed format kitty takes that holds a palette, and it is decoded
//    by kitty, so the picture goes at half a byte a pixel before zlib.
//  - Rows are filtered with "none" (palette pictures gain nothing from the
//    predictors) and compressed with zlib at DeflateLevel.
//  - Where kitty enlarges the picture itself (KittyPlan), the PNG is at 1x
//    and kitty shows it over c x r cells; otherwise at the placement's scale.
//  - A fresh screen gets the whole image with a=T: transmitted and placed at
//    once, always image id KittyImageId and placement id KittyPlacementId,
//    so a new image replaces the old one's data and its placement. It is
//    placed at the plan's cell with the offset inside it (X, Y), the cursor
//    not moved (C=1).
//  - Any later frame sends only the band of rows from the first that
//    differs from the picture on screen to the last, written over the image
//    on screen in place (a=f on its root frame r=1, X=1: no blending), when
//    that fits one chunk; a larger band goes as a whole image (a=T), as
//    kitty 0.26.5 shows a frame edit in several chunks stretched.
//  - Nothing is ever answered (q=2), so no reply reaches the keyboard.
//  - Base64 in chunks of at most 4096 characters, m=1 on all but the last,
//    which carry only the m key.
//  - A picture equal to the one on screen sends nothing.
//  - The compressor is set up once and reset for every image; rows are
//    packed one at a time, so no enlarged picture is ever held.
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
// The widest image: 4x, or 1x padded to whole cells.
constexpr int MaxImageWidth = PictureWidth * MaxScale;
// zlib's level: on the walk level 6 makes a third of level 1's bytes (2.2
// against 5.6 KB a frame at 1x) at under 1 ms a frame; level 9 saves little
// more (see bench_encoder_walk).
constexpr int DeflateLevel = 6;

// Raw bytes a chunk carries: 4096 base64 characters.
constexpr std::size_t ChunkBytes = 3072;

// The PNG: room for its header in front, then the IDAT chunk and IEND. The
// header is written last, right before the IDAT chunk, once the palette's
// length is known.
constexpr std::size_t HeaderRoom = 8 + (12 + 13) + (12 + 3 * 16);
std::array<std::uint8_t, 4 << 20> Png;
// One image row: its filter byte and packed pixels; and as colour numbers.
std::array<std::uint8_t, 1 + MaxImageWidth / 2 + 1> PackedRow;
std::array<std::uint8_t, MaxImageWidth + 1> IndexRow;

// The size of the last whole image sent, to judge bands by.
std::size_t LastWholeBytes = 0;

z_stream Stream{};
bool StreamReady = false;

void PutBigEndian(std::uint8_t* to, std::uint32_t value) {
    to[0] = static_cast<std::uint8_t>(value >> 24);
    to[1] = static_cast<std::uint8_t>(value >> 16);
    to[2] = static_cast<std::uint8_t>(value >> 8);
    to[3] = static_cast<std::uint8_t>(value);
}

// Finishes a chunk whose type and data of `length` bytes start at chunk + 4:
// its length in front, its CRC after. Returns the byte after it.
std::uint8_t* CloseChunk(std::uint8_t* chunk, std::size_t length) {
    PutBigEndian(chunk, static_cast<std::uint32_t>(length));
    const uLong crc = crc32(crc32(0, nullptr, 0), chunk + 4, static_cast<uInt>(length + 4));
    PutBigEndian(chunk + 8 + length, static_cast<std::uint32_t>(crc));
    return chunk + 12 + length;
}

// A part of the plan's image: columns left..left+width, rows top..top+height.
struct Region {
    int left, top, width, height;
};

// The picture row that image row y shows, or -1 in the padding.
int PictureRowOf(const KittyPlan& plan, int y) {
    const int row = y - plan.pictureY;
    return row >= 0 && row < PictureHeight * plan.sendScale ? row / plan.sendScale : -1;
}

// Fills IndexRow with the colours of the region's pixels in image row y
// (the picture's, black in the padding); returns the largest.
int FillIndexRow(IndexPicture picture, const KittyPlan& plan, const Region& region, int y) {
    std::uint8_t* to = IndexRow.data();
    const int pictureRow = PictureRowOf(plan, y);
    if (pictureRow < 0) {
        std::fill(to, to + region.width, std::uint8_t{0});
        return 0;
    }
    const std::uint8_t* from = &picture[static_cast<std::size_t>(pictureRow) * PictureWidth];
    const int pictureEnd = plan.pictureX + PictureWidth * plan.sendScale;
    int x = region.left;
    const int end = region.left + region.width;
    for (; x < std::min(plan.pictureX, end); ++x) *to++ = 0;
    int largest = 0;
    if (plan.sendScale == 1) {
        const int stop = std::min(pictureEnd, end);
        for (; x < stop; ++x) {
            const int colour = from[x - plan.pictureX] & 15;
            largest = std::max(largest, colour);
            *to++ = static_cast<std::uint8_t>(colour);
        }
    } else {
        for (; x < std::min(pictureEnd, end); ++x) {
            const int colour = from[(x - plan.pictureX) / plan.sendScale] & 15;
            largest = std::max(largest, colour);
            *to++ = static_cast<std::uint8_t>(colour);
        }
    }
    for (; x < end; ++x) *to++ = 0;
    return largest;
}

// Packs IndexRow's first `width` pixels two to a byte behind filter 0.
std::size_t PackRow(int width) {
    IndexRow[static_cast<std::size_t>(width)] = 0;
    std::uint8_t* to = PackedRow.data();
    *to++ = 0;
    for (int x = 0; x < width; x += 2) *to++ = static_cast<std::uint8_t>(IndexRow[x] << 4 | IndexRow[x + 1]);
    return static_cast<std::size_t>(to - PackedRow.data());
}

// The region of the plan's image as a PNG in Png; its bytes, or an empty
// span when it does not fit in `limit` bytes (the compressor stops there).
std::span<const std::uint8_t> EncodePng(IndexPicture picture, const KittyPlan& plan, const Region& region,
                                        std::size_t limit) {
    if (!StreamReady) {
        if (deflateInit(&Stream, DeflateLevel) != Z_OK) return {};
        StreamReady = true;
    } else {
        deflateReset(&Stream);
    }
    std::uint8_t* const idat = Png.data() + HeaderRoom;
    std::memcpy(idat + 4, "IDAT", 4);
    Stream.next_out = idat + 8;
    // The header takes at most HeaderRoom, the chunks around the data 24.
    const std::size_t room = std::min(Png.size(), limit) - HeaderRoom - 8 - 4 - 12;
    Stream.avail_out = static_cast<uInt>(room);
    int largest = 0;
    std::size_t rowBytes = 0;
    for (int y = region.top; y < region.top + region.height; ++y) {
        // Rows repeated by the enlargement (and padding rows) are packed once.
        const int pictureRow = PictureRowOf(plan, y);
        if (y == region.top || pictureRow != PictureRowOf(plan, y - 1)) {
            largest = std::max(largest, FillIndexRow(picture, plan, region, y));
            rowBytes = PackRow(region.width);
        }
        Stream.next_in = PackedRow.data();
        Stream.avail_in = static_cast<uInt>(rowBytes);
        const bool last = y == region.top + region.height - 1;
        const int result = deflate(&Stream, last ? Z_FINISH : Z_NO_FLUSH);
        if (Stream.avail_in != 0 || (last && result != Z_STREAM_END)) return {};
    }
    const std::size_t compressed = Stream.total_out;
    std::uint8_t* end = CloseChunk(idat, compressed);
    std::memcpy(end + 4, "IEND", 4);
    end = CloseChunk(end, 0);

    // The header, ending where the IDAT chunk starts.
    const int colours = largest + 1;
    const std::size_t headerLength = 8 + (12 + 13) + (12 + 3 * static_cast<std::size_t>(colours));
    std::uint8_t* const start = idat - headerLength;
    std::uint8_t* at = start;
    constexpr std::uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::memcpy(at, Signature, 8);
    at += 8;
    std::memcpy(at + 4, "IHDR", 4);
    PutBigEndian(at + 8, static_cast<std::uint32_t>(region.width));
    PutBigEndian(at + 12, static_cast<std::uint32_t>(region.height));
    constexpr std::uint8_t Format[5] = {4, 3, 0, 0, 0};  // 4 bits, palette, deflate, filters, no interlace
    std::memcpy(at + 16, Format, 5);
    at = CloseChunk(at, 13);
    std::memcpy(at + 4, "PLTE", 4);
    for (int c = 0; c < colours; ++c) {
        const std::uint32_t rgb = display::ConsolePalette[c];
        at[8 + 3 * c] = static_cast<std::uint8_t>(rgb >> 16);
        at[9 + 3 * c] = static_cast<std::uint8_t>(rgb >> 8);
        at[10 + 3 * c] = static_cast<std::uint8_t>(rgb);
    }
    CloseChunk(at, 3 * static_cast<std::size_t>(colours));
    return {start, static_cast<std::size_t>(end - start)};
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

// The payload in chunks behind the first chunk's keys (already appended,
// after "ESC _ G").
void AppendChunks(ByteBuffer& out, std::span<const std::uint8_t> payload) {
    for (std::size_t at = 0; at < payload.size(); at += ChunkBytes) {
        const std::size_t length = std::min(ChunkBytes, payload.size() - at);
        Append(out, at == 0 ? std::string_view(",") : std::string_view("\x1b_G"));
        Append(out, at + length < payload.size() ? "m=1;" : "m=0;");
        AppendBase64(out, payload.data() + at, length);
        Append(out, "\x1b\\");
    }
}

void AppendKey(ByteBuffer& out, std::string_view key, int value) {
    Append(out, key);
    AppendDecimal(out, value);
}

}  // namespace

KittyPlan PlanKittyImage(const PicturePlacement& place, const PixelArea& area, bool terminalEnlarges) {
    KittyPlan plan;
    const int scale = std::clamp(place.scale, 1, MaxScale);
    plan.sendScale = scale;
    plan.width = PictureWidth * scale;
    plan.height = PictureHeight * scale;
    plan.column = place.column;
    plan.row = place.row;
    plan.offsetX = place.offsetX;
    plan.offsetY = place.offsetY;
    const int cellWidth = area.cellWidth, cellHeight = area.cellHeight;
    if (!terminalEnlarges || scale == 1 || cellWidth <= 0 || cellHeight <= 0) return plan;

    // The cells from the placement's cell on that hold the picture at its
    // offset (rounded down to a whole image pixel), as many as make a whole
    // number of image pixels each way.
    const int left = place.offsetX - place.offsetX % scale;
    const int top = place.offsetY - place.offsetY % scale;
    int columns = (left + PictureWidth * scale + cellWidth - 1) / cellWidth;
    while (columns * cellWidth % scale != 0) ++columns;
    int rows = (top + PictureHeight * scale + cellHeight - 1) / cellHeight;
    while (rows * cellHeight % scale != 0) ++rows;
    if (place.column + columns > area.width / cellWidth || place.row + rows > area.height / cellHeight) return plan;
    if (columns * cellWidth / scale > MaxImageWidth) return plan;

    KittyPlan enlarged = plan;
    enlarged.sendScale = 1;
    enlarged.width = columns * cellWidth / scale;
    enlarged.height = rows * cellHeight / scale;
    enlarged.pictureX = left / scale;
    enlarged.pictureY = top / scale;
    enlarged.offsetX = 0;
    enlarged.offsetY = 0;
    enlarged.cellColumns = columns;
    enlarged.cellRows = rows;
    return enlarged;
}

bool AppendKittyImage(ByteBuffer& out, IndexPicture picture, std::span<const std::uint8_t> shown,
                      const KittyPlan& plan) {
    const bool fresh = shown.size() < picture.size();
    int firstRow = 0, lastRow = PictureHeight - 1;
    if (!fresh) {
        auto rowDiffers = [&](int row) {
            const std::size_t at = static_cast<std::size_t>(row) * PictureWidth;
            return std::memcmp(&picture[at], &shown[at], PictureWidth) != 0;
        };
        while (firstRow < PictureHeight && !rowDiffers(firstRow)) ++firstRow;
        if (firstRow == PictureHeight) return false;
        while (!rowDiffers(lastRow)) --lastRow;
    }
    const std::size_t start = out.length;
    std::span<const std::uint8_t> png;
    Region band{plan.pictureX, plan.pictureY + firstRow * plan.sendScale, PictureWidth * plan.sendScale,
                (lastRow + 1 - firstRow) * plan.sendScale};
    // A band that the last whole image says would not fit one chunk is not
    // tried: the whole image goes at once.
    const std::size_t bandEstimate = LastWholeBytes * static_cast<std::size_t>(lastRow + 1 - firstRow) / PictureHeight;
    if (!fresh && bandEstimate <= ChunkBytes) png = EncodePng(picture, plan, band, ChunkBytes);
    // kitty (0.26.5) loses a frame edit that comes in more than one chunk:
    // the image is then shown stretched. Such a band goes as a whole image.
    if (png.empty()) {
        png = EncodePng(picture, plan, {0, 0, plan.width, plan.height}, Png.size());
        if (png.empty()) return false;
        LastWholeBytes = png.size();
        escape::AppendCursorPosition(out, plan.row, plan.column);
        AppendKey(out, "\x1b_Ga=T,f=100,i=", KittyImageId);
        AppendKey(out, ",p=", KittyPlacementId);
        if (plan.offsetX > 0) AppendKey(out, ",X=", plan.offsetX);
        if (plan.offsetY > 0) AppendKey(out, ",Y=", plan.offsetY);
        if (plan.cellColumns > 0) {
            AppendKey(out, ",c=", plan.cellColumns);
            AppendKey(out, ",r=", plan.cellRows);
        }
        Append(out, ",C=1,q=2");
    } else {
        AppendKey(out, "\x1b_Ga=f,r=1,i=", KittyImageId);
        if (band.left > 0) AppendKey(out, ",x=", band.left);
        if (band.top > 0) AppendKey(out, ",y=", band.top);
        Append(out, ",X=1,f=100,q=2");
    }
    AppendChunks(out, png);
    if (out.overflowed) {
        out.length = start;
        return false;
    }
    return true;
}

}  // namespace platform::terminal
