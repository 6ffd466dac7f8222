#pragma once
// The kitty graphics encoder: the rasteriser's 640x400 picture, placed as a
// PicturePlacement says, sent as a 16-colour PNG that replaces the last one
// in place under the same image and placement ids, or only its changed rows
// written into the image on screen. Where kitty enlarges the image itself
// the picture goes at 1x and kitty scales it to the placement's size.

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/terminal/byte_buffer.h"
#include "platform/terminal/picture_placement.h"
#include "platform/terminal/sixel_encoder.h"

namespace platform::terminal {

// Our image's id: one image, one placement, for the whole run.
inline constexpr int KittyImageId = 1;
inline constexpr int KittyPlacementId = 1;

// The kitty query (a 1x1 image the terminal only checks and answers for);
// a terminal that knows the protocol answers ESC _ G i=31;OK ESC \ .
inline constexpr std::string_view KittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
// Deletes our image and its data (answers silenced).
inline constexpr std::string_view KittyDelete = "\x1b_Ga=d,d=I,i=1,q=2\x1b\\";

// How the picture goes to the terminal: the image sent, the picture's place
// in it, and where the image is placed and how large it is shown.
struct KittyPlan {
    int sendScale = 1;  // image pixels per picture pixel, each way
    int width = 0;      // the image sent, in its pixels
    int height = 0;
    int pictureX = 0;   // the picture's top-left in the image
    int pictureY = 0;
    int column = 0;     // the cell the image is placed at (0-based)
    int row = 0;
    int offsetX = 0;    // and the pixel offset inside it
    int offsetY = 0;
    int cellColumns = 0;  // the cells kitty stretches the image over (c=, r=),
    int cellRows = 0;     // 0 when it is shown at its own size
};

// The plan for a placement in an area. With terminalEnlarges (kitty itself,
// which enlarges by a whole number pixel-exact), a picture above 1x is sent
// at 1x, padded with black to whole cells at its scale, and shown over
// those cells; otherwise, or when the padded image would leave the text
// area, it is sent at its scale.
KittyPlan PlanKittyImage(const PicturePlacement& place, const PixelArea& area, bool terminalEnlarges);

// Appends the picture as kitty graphics: the whole image, transmitted and
// placed at the plan's cell (cursor motion first), when shown is empty (a
// fresh screen) or the changed band would take more than one chunk, or
// else only the band of rows that differ from shown, written into the
// image on screen. False, appending nothing, when picture equals
// shown or the image does not fit out.
bool AppendKittyImage(ByteBuffer& out, IndexPicture picture, std::span<const std::uint8_t> shown,
                      const KittyPlan& plan);

}  // namespace platform::terminal
