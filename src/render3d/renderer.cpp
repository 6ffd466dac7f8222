// Placeholder until the renderer lands.
#include "render3d/renderer.h"

namespace render3d {

void RenderObject(display::Canvas& canvas, int, int, int, math::Fixed, math::Fixed, math::Fixed, std::int32_t,
                  std::int32_t, math::Fixed, const Mesh&, std::span<const std::uint8_t>,
                  const display::ColourRamp&, std::int32_t clear, int) {
    if (clear >= 0) canvas.fill(static_cast<std::uint8_t>(clear));
}

}  // namespace render3d
