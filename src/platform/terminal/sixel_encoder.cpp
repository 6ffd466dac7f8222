// How a picture becomes sixel bytes, all rules here:
//  - One image a frame, DCS P1=0 P2=1 (pixels not sent stay as they are)
//    with raster attributes 1:1, so a pixel of the image is a pixel of the
//    screen. With sixel display mode on, the image starts at the screen's
//    top-left corner; the cursor is homed first, so a terminal that places
//    sixels at the cursor instead puts it in the same place.
//  - The 16 colour registers are set in every image: some terminals give
//    each image registers of its own.
//  - The image is cut into bands of six rows. A band is sent when any
//    picture row it shows differs from the picture on screen; any other
//    band is one graphics new line ('-'), and the bands after the last one
//    sent are left out.
//  - A band sent is painted in full: for each colour in it, one pass of
//    sixels over the band ('$' back to its start between colours), so every
//    pixel of the picture in it is set and nothing else is. A pass skips
//    the columns left of the picture with one repeated blank sixel and ends
//    at its last set sixel.
//  - Runs of one sixel longer than three go out as a repeat ('!count').
#include "platform/terminal/sixel_encoder.h"

#include <array>
#include <cstring>

#include "display/console_palette.h"

namespace platform::terminal {

namespace {

using display::PictureHeight;
using display::PictureWidth;

constexpr int Colours = 16;

void AppendRun(ByteBuffer& out, char sixel, int count) {
    if (count > 3) {
        Append(out, '!');
        AppendDecimal(out, count);
        Append(out, sixel);
    } else {
        for (int i = 0; i < count; ++i) Append(out, sixel);
    }
}

// Sixel colour components are percentages: nearest of 0..100.
int Percent(std::uint32_t component) { return static_cast<int>((component * 100 + 127) / 255); }

void AppendRegisters(ByteBuffer& out) {
    for (int c = 0; c < Colours; ++c) {
        const std::uint32_t rgb = display::ConsolePalette[c];
        Append(out, '#');
        AppendDecimal(out, c);
        Append(out, ";2;");
        AppendDecimal(out, Percent(rgb >> 16));
        Append(out, ';');
        AppendDecimal(out, Percent((rgb >> 8) & 0xff));
        Append(out, ';');
        AppendDecimal(out, Percent(rgb & 0xff));
    }
}

// The picture row shown by image row y, or -1 above and below the picture.
int PictureRow(int y, const PicturePlacement& place) {
    const int row = y - place.y;
    if (row < 0 || row >= PictureHeight * place.scale) return -1;
    return row / place.scale;
}

// Does any picture row in band differ from the picture shown?
bool BandChanged(int band, const std::array<bool, PictureHeight>& rowChanged, const PicturePlacement& place) {
    for (int r = 0; r < SixelBandHeight; ++r) {
        const int row = PictureRow(band * SixelBandHeight + r, place);
        if (row >= 0 && rowChanged[row]) return true;
    }
    return false;
}

// One band's six bits per picture column for each colour.
std::array<std::array<std::uint8_t, PictureWidth>, Colours> BandBits;

void AppendBand(ByteBuffer& out, IndexPicture picture, int band, const PicturePlacement& place) {
    unsigned used = 0;
    for (auto& bits : BandBits) bits.fill(0);
    for (int r = 0; r < SixelBandHeight; ++r) {
        const int row = PictureRow(band * SixelBandHeight + r, place);
        if (row < 0) continue;
        const std::uint8_t* pixels = &picture[static_cast<std::size_t>(row) * PictureWidth];
        const std::uint8_t bit = static_cast<std::uint8_t>(1 << r);
        for (int x = 0; x < PictureWidth; ++x) {
            const int colour = pixels[x] & 15;
            BandBits[colour][x] |= bit;
            used |= 1u << colour;
        }
    }
    bool first = true;
    for (int colour = 0; colour < Colours; ++colour) {
        if ((used & (1u << colour)) == 0) continue;
        if (!first) Append(out, '$');
        first = false;
        Append(out, '#');
        AppendDecimal(out, colour);
        if (place.x > 0) AppendRun(out, '?', place.x);
        const std::uint8_t* bits = BandBits[colour].data();
        int last = PictureWidth - 1;
        while (bits[last] == 0) --last;  // the colour is used, so some sixel is set
        for (int x = 0; x <= last;) {
            int end = x + 1;
            while (end <= last && bits[end] == bits[x]) ++end;
            AppendRun(out, static_cast<char>('?' + bits[x]), (end - x) * place.scale);
            x = end;
        }
    }
}

}  // namespace

bool AppendSixelImage(ByteBuffer& out, IndexPicture picture, std::span<const std::uint8_t> shown,
                      const PicturePlacement& place) {
    std::array<bool, PictureHeight> rowChanged;
    bool any = false;
    for (int row = 0; row < PictureHeight; ++row) {
        const std::size_t at = static_cast<std::size_t>(row) * PictureWidth;
        rowChanged[row] = shown.size() < picture.size() ||
                          std::memcmp(&picture[at], &shown[at], PictureWidth) != 0;
        any = any || rowChanged[row];
    }
    if (!any) return false;

    const int bands = (place.y + PictureHeight * place.scale + SixelBandHeight - 1) / SixelBandHeight;
    int lastSent = -1;
    for (int band = 0; band < bands; ++band) {
        if (BandChanged(band, rowChanged, place)) lastSent = band;
    }
    Append(out, "\x1bP0;1;0q\"1;1");
    AppendRegisters(out);
    for (int band = 0; band <= lastSent; ++band) {
        if (BandChanged(band, rowChanged, place)) AppendBand(out, picture, band, place);
        if (band < lastSent) Append(out, '-');
    }
    Append(out, "\x1b\\");
    return true;
}

}  // namespace platform::terminal
