#pragma once
// Frames as pictures for terminals that draw images (sixel, kitty): like
// the cell encoder, a model of what the screen shows (the last picture
// sent) and each frame's bytes in one buffer, wrapped in synchronized
// output, with nothing sent when the picture has not changed.

#include <string_view>

#include "platform/terminal/picture_placement.h"
#include "platform/terminal/sixel_encoder.h"

namespace platform::terminal {

enum class PictureFormat { Sixel, Kitty };

// Starts over with this format and placement in this text area: the
// screen's content is unknown, so the next frame clears it and sends the
// whole picture. terminalEnlarges: the terminal is kitty itself, which
// enlarges kitty images pixel-exact (see PlanKittyImage).
void ResetPictureFrames(PictureFormat format, const PicturePlacement& place, const PixelArea& area = {},
                        bool terminalEnlarges = false);

// Forgets what the screen shows (after a resume, or a frame that was built
// but never sent): the next frame is a full redraw.
void ForgetPicture();

// The bytes that put picture on the screen; empty when it is already
// there (or, never seen in the show, when the frame does not fit its
// buffer: it is skipped). The model assumes the bytes are sent: call
// ForgetPicture if they are not. The view stays valid until the next call.
std::string_view EncodePictureFrame(IndexPicture picture);

}  // namespace platform::terminal
