/*
 * Computes where the picture goes. BaseSize gives the 1x picture for an aspect. LargestWholeScale
 * gives the whole multiple of it that fits an area, at least 1. FitPicture centres the largest
 * whole multiple in an output, or, below 1x, shrinks the picture keeping its shape.
 */
#include "platform/window/letterbox.h"

#include <algorithm>
#include <cstdint>

namespace platform::window {

Size BaseSize(Aspect aspect) { return aspect == Aspect::Monitor4x3 ? Size{640, 480} : Size{640, 400}; }

int LargestWholeScale(Size base, Size area) {
    if (base.width < 1 || base.height < 1) return 1;
    return std::max(1, std::min(area.width / base.width, area.height / base.height));
}

Rect FitPicture(Size base, Size output) {
    if (output.width < 1 || output.height < 1 || base.width < 1 || base.height < 1) return {0, 0, 0, 0};
    const int scale = std::min(output.width / base.width, output.height / base.height);
    int width = base.width * scale, height = base.height * scale;
    if (scale < 1) {
        // Cross-multiplied in 64 bits: is the output relatively wider than the picture?
        const std::int64_t outputByBase = std::int64_t{output.width} * base.height;
        const std::int64_t baseByOutput = std::int64_t{base.width} * output.height;
        // Example: base 640x400 in a 400x300 output gives scale 0; 400*400=160000 is less than
        // 640*300=192000, so the width fills: 400x250, placed at y 25.
        if (outputByBase >= baseByOutput) {
            height = output.height;
            width = static_cast<int>(std::int64_t{output.height} * base.width / base.height);
        } else {
            width = output.width;
            height = static_cast<int>(std::int64_t{output.width} * base.height / base.width);
        }
    }
    return {(output.width - width) / 2, (output.height - height) / 2, width, height};
}

}  // namespace platform::window
