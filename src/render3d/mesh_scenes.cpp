#include "render3d/mesh_scenes.h"

#include <algorithm>

#include "assets/asset_buffers.h"
#include "display/colour_ramps.h"
#include "math/trig.h"
#include "render3d/renderer.h"

namespace render3d {

std::array<std::int32_t, CameraPathEntries> PathX{};
std::array<std::int32_t, CameraPathEntries> PathZ{};

namespace {

constexpr int PathXRise = 1024;                 // a quarter sine, then level
constexpr int PathZRise = 2048;                 // half a cosine, then level
constexpr std::int32_t CameraBackOff = 327680;  // 5.0 units behind the path
constexpr std::int32_t KeyColour = 16;
constexpr int SmoothShading = 2;

// Scene clocks outside the tables read their nearest end: both tables are
// level from their rise on, so a long scene simply holds its final pose.
int PathIndex(std::int32_t t) { return std::clamp(t, 0, CameraPathEntries - 1); }

}  // namespace

void BuildCameraPaths() {
    // Tails first, then the rises over them. The depth tail is 8.0, two units
    // past where the rise ends: the camera jumps once more at the end.
    PathZ.fill(math::CosTab[0] * 8);
    PathX.fill((math::SinTab[1024] * 160) >> 12);
    for (int i = 0; i < PathXRise; ++i) PathX[i] = (math::SinTab[i] * 160) >> 12;
    for (int i = 0; i < PathZRise; ++i) PathZ[i] = math::CosTab[2048 + i] * 6;
}

void DrawFlowerScene(display::Canvas& canvas, std::int32_t t, int variant) {
    const int u = t / 10;
    const int a = (u & 511) * 8;
    const int b = (u & 2047) * 2;
    const int c = (u & 1023) * 4;
    const int i = PathIndex(t);
    // Variant 0 glides in from the right, variant 1 from the left.
    const std::int32_t centreX = variant == 0 ? 3840 - PathX[i] : PathX[i] - 1280;
    const std::int32_t cameraZ = PathZ[i] - CameraBackOff;
    const display::ColourRamp& ramp = variant == 0 ? display::GreenRamp : display::MagentaRamp;
    RenderObject(canvas, a, b, c, 0, 0, 0, centreX, 800, cameraZ, FlowerMesh, assets::CloudTexture, ramp, KeyColour,
                 SmoothShading);
}

}  // namespace render3d
