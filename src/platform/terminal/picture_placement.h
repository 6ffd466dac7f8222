#pragma once
// Where the 640x400 picture goes in a terminal that draws images: enlarged
// by the largest whole number that fits the terminal's text area in pixels
// (and the largest image the terminal takes), and centred on it.

namespace platform::terminal {

// The terminal's text area and one cell, in pixels (0 where unknown).
struct PixelArea {
    int width = 0;
    int height = 0;
    int cellWidth = 0;
    int cellHeight = 0;
};

struct PicturePlacement {
    int scale = 1;  // every picture pixel is a scale x scale square
    int x = 0;      // the picture's top-left pixel in the text area
    int y = 0;
    // The same point as a cell (0-based) and an offset inside it, for
    // outputs placed at the cursor; all 0 when the cell size is unknown.
    int column = 0;
    int row = 0;
    int offsetX = 0;
    int offsetY = 0;
};

// The placement in this area. maxWidth x maxHeight caps the enlarged
// picture (0: no cap); y is rounded down to a multiple of yStep (sixel
// bands are 6 pixels). An area too small for even 1x (or unknown) gives
// scale 1 at the top left.
PicturePlacement PlacePicture(const PixelArea& area, int maxWidth, int maxHeight, int yStep);

}  // namespace platform::terminal
