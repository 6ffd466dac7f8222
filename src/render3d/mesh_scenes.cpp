// Placeholder until the flower scene lands.
#include "render3d/mesh_scenes.h"

namespace render3d {

std::array<std::int32_t, CameraPathEntries> PathX{};
std::array<std::int32_t, CameraPathEntries> PathZ{};

void BuildCameraPaths() {}
void DrawFlowerScene(display::Canvas& canvas, std::int32_t, int) { canvas.fill(16); }

}  // namespace render3d
