// Placeholder until the scene table lands: a moving test pattern drawn
// through the blend table, so the loop shows something.
#include "shell/timeline.h"

#include "display/canvas.h"
#include "display/present.h"
#include "math/trig.h"
#include "platform/platform.h"
#include "shell/show_state.h"

namespace shell {

namespace {
display::Canvas Canvas{};
}  // namespace

void RunSceneFrame() {
    const std::int32_t t = static_cast<std::int32_t>(platform::GetTickCount() - SceneStartTick);
    for (int y = 0; y < display::CanvasHeight; ++y) {
        for (int x = 0; x < display::CanvasWidth; ++x) {
            const std::int32_t v = math::SinTab[(x * 40 + t) & math::AngleMask] +
                                   math::SinTab[(y * 55 - t / 2) & math::AngleMask];
            Canvas[y * display::CanvasWidth + x] = static_cast<std::uint8_t>((v >> 13) & 15);
        }
    }
    display::PresentCanvas(Canvas);
}

}  // namespace shell
