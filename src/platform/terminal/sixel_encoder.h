#pragma once
// The sixel encoder: the rasteriser's 640x400 picture of colour numbers as
// one sixel image anchored at the screen's top-left corner, enlarged and
// placed as a PicturePlacement says, sending only the bands (six pixel rows
// of the image) that differ from the picture the terminal already shows.

#include <cstdint>
#include <span>

#include "display/cell_raster.h"
#include "platform/terminal/byte_buffer.h"
#include "platform/terminal/picture_placement.h"

namespace platform::terminal {

using IndexPicture = std::span<const std::uint8_t, display::PicturePixels>;

inline constexpr int SixelBandHeight = 6;

// Sixel display mode (DECSDM): images do not scroll the screen and start at
// its top-left corner. Set while the terminal is ours.
inline constexpr std::string_view SixelDisplayModeOn = "\x1b[?80h";
inline constexpr std::string_view SixelDisplayModeOff = "\x1b[?80l";

// Appends one sixel image (DCS ... ST) of picture at place (place.y a
// multiple of SixelBandHeight), sending only the bands where picture and
// shown differ; every band when shown is empty. Returns false, appending
// nothing, when no band differs. Unsent pixels keep what the screen shows
// (a transparent background).
bool AppendSixelImage(ByteBuffer& out, IndexPicture picture, std::span<const std::uint8_t> shown,
                      const PicturePlacement& place);

}  // namespace platform::terminal
