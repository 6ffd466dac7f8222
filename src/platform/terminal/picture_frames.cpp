#include "platform/terminal/picture_frames.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/terminal/escapes.h"
#include "platform/terminal/kitty_encoder.h"

namespace platform::terminal {

namespace {

PictureFormat Format = PictureFormat::Sixel;
PicturePlacement Place;
KittyPlan Kitty;
// The picture on screen, valid when Known.
std::array<std::uint8_t, display::PicturePixels> Shown;
bool Known = false;
// The largest frame: a kitty image at 4x of a busy picture, or a sixel one
// of noise, stays well inside.
std::array<char, 6 << 20> FrameStorage;

}  // namespace

void ResetPictureFrames(PictureFormat format, const PicturePlacement& place, const PixelArea& area,
                        bool terminalEnlarges) {
    Format = format;
    Place = place;
    Kitty = PlanKittyImage(place, area, terminalEnlarges);
    Known = false;
}

void ForgetPicture() { Known = false; }

std::string_view EncodePictureFrame(IndexPicture picture) {
    ByteBuffer out = MakeByteBuffer(FrameStorage);
    const std::span<const std::uint8_t> shown = Known ? std::span<const std::uint8_t>(Shown) : std::span<const std::uint8_t>();
    Append(out, escape::BeginSynchronized);
    // A full redraw first clears the border around the picture to black
    // (24-bit, so whatever the palette holds).
    if (!Known) {
        escape::AppendColours(out, -1, 0, true);
        Append(out, escape::ClearScreen);
    }
    bool sent = false;
    if (Format == PictureFormat::Kitty) {
        sent = AppendKittyImage(out, picture, shown, Kitty);
    } else {
        // The image starts at the top-left corner; the cursor goes back
        // where it was.
        Append(out, "\x1b" "7");
        escape::AppendCursorPosition(out, 0, 0);
        sent = AppendSixelImage(out, picture, shown, Place);
        Append(out, "\x1b" "8");
    }
    Append(out, escape::EndSynchronized);
    if (!sent || out.overflowed) return {};
    std::copy(picture.begin(), picture.end(), Shown.begin());
    Known = true;
    return View(out);
}

}  // namespace platform::terminal
