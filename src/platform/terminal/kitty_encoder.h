#pragma once
// The kitty graphics encoder: the rasteriser's 640x400 picture, enlarged as
// a PicturePlacement says, sent as one compressed RGB image that replaces
// the last one in place under the same image and placement ids.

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

// Appends the cursor motion to the placement's cell and the image
// transmitted and placed there; false, appending nothing, when picture
// equals shown (shown empty: never equal) or the compressed image does not
// fit out.
bool AppendKittyImage(ByteBuffer& out, IndexPicture picture, std::span<const std::uint8_t> shown,
                      const PicturePlacement& place);

}  // namespace platform::terminal
