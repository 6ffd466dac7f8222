#pragma once
// Where each pixel of a video frame comes from in the 640x400 picture: the
// picture enlarged by a whole number, and for 4:3 stretched further to
// 640x480 times that number, the way a 4:3 monitor showed the mode and the
// window shows it. Both are nearest-neighbour sampling at pixel centres, so
// every video pixel is exactly one picture pixel.

#include <cstdint>

#include "display/cell_raster.h"
#include "platform/window/letterbox.h"

namespace platform::capture {

struct FrameSize {
    int width;
    int height;
};

constexpr FrameSize VideoFrameSize(window::Aspect aspect, int scale) {
    const int baseHeight = aspect == window::Aspect::Monitor4x3 ? 480 : display::PictureHeight;
    return {display::PictureWidth * scale, baseHeight * scale};
}

// The picture row that video row y (of frameHeight rows) shows: the row
// under its centre, floor((y + 1/2) * PictureHeight / frameHeight).
constexpr int SourceRow(int y, int frameHeight) {
    return static_cast<int>((2 * std::int64_t{y} + 1) * display::PictureHeight / (2 * std::int64_t{frameHeight}));
}

static_assert(SourceRow(0, 800) == 0 && SourceRow(1, 800) == 0 && SourceRow(799, 800) == 399, "2x: rows in pairs");
static_assert(SourceRow(5, 480) == 4 && SourceRow(6, 480) == 5 && SourceRow(479, 480) == 399,
              "4:3: six video rows for every five picture rows");

}  // namespace platform::capture
