/*
 * Picks the largest whole scale, up to 4, at which the picture fits both the pixel area and the
 * caller's limits, centres it, and splits its top-left into a cell and an offset within that cell.
 */
#include "platform/terminal/picture_placement.h"

#include <algorithm>

#include "display/cell_raster.h"

namespace platform::terminal {

namespace {

// The most a picture is enlarged: 2560x1600, past the largest common
// screens' text areas at 1x pixels.
constexpr int MaxScale = 4;

// A room of 0 or less sets no limit; room 1300 for width 640 gives 2.
int FitScale(int room, int picture) { return room > 0 ? room / picture : MaxScale; }

}  // namespace

PicturePlacement PlacePicture(const PixelArea& area, int maxWidth, int maxHeight, int yStep) {
    using display::PictureHeight;
    using display::PictureWidth;
    int scale = std::min({MaxScale, FitScale(area.width, PictureWidth), FitScale(area.height, PictureHeight),
                          FitScale(maxWidth, PictureWidth), FitScale(maxHeight, PictureHeight)});
    if (area.width <= 0 || area.height <= 0) scale = 1;
    PicturePlacement place;
    place.scale = std::max(scale, 1);
    place.x = std::max(0, (area.width - PictureWidth * place.scale) / 2);
    place.y = std::max(0, (area.height - PictureHeight * place.scale) / 2);
    // Rounds y down to a multiple of yStep: y 100 with step 6 becomes 96.
    if (yStep > 1) place.y -= place.y % yStep;
    if (area.cellWidth > 0 && area.cellHeight > 0) {
        place.column = place.x / area.cellWidth;
        place.offsetX = place.x % area.cellWidth;
        place.row = place.y / area.cellHeight;
        place.offsetY = place.y % area.cellHeight;
    }
    return place;
}

}  // namespace platform::terminal
