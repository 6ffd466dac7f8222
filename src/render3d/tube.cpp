// Placeholder until the tube lands.
#include "render3d/tube.h"

namespace render3d {

std::array<std::uint8_t, TexturePageBytes> XorTexture{};

int BuildTube(Mesh&, int) { return 0; }
void AnimateTube(Mesh&, int, std::int32_t) {}
void FillXorTexture(std::int32_t) {}
void DrawTubeScene(display::Canvas& canvas, std::int32_t) { canvas.fill(0); }

}  // namespace render3d
