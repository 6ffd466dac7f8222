#include "shell/prepare_startup.h"

#include "assets/asset_buffers.h"
#include "assets/load_file.h"
#include "display/colour_ramps.h"
#include "display/reveal_orders.h"
#include "effects/checkerboards.h"
#include "effects/dot_objects.h"
#include "effects/greetings.h"
#include "effects/ripple.h"
#include "effects/scrolls.h"
#include "render3d/mesh.h"
#include "render3d/mesh_scenes.h"
#include "render3d/renderer.h"
#include "render3d/tube.h"

namespace shell {

display::Canvas RotozoomStill{};
display::Canvas TubeStill{};

// The order matters where one step reads what another wrote: the texture
// and the vertices precede the tube still, the font precedes the greetings,
// and the wide picture leaves the load buffer before the tall one uses it.
void PrepareStartup() {
    effects::BuildPointClouds();
    render3d::BuildCameraPaths();
    effects::DrawRotozoomChecker(RotozoomStill, 0);
    effects::BuildRippleTables();
    display::BuildRevealOrders();
    render3d::BuildTube(render3d::TubeMesh, render3d::TubeRings);
    render3d::FillXorTexture(0);
    render3d::AnimateTube(render3d::TubeMesh, render3d::TubeRings, 0);
    // The tube scene's own arguments at scene clock 0.
    render3d::RenderObject(TubeStill, 0, 0, 0, 0, 0, 0, 1280, 800, -65536, render3d::TubeMesh,
                           render3d::XorTexture, display::GreenRamp, 0, 5);
    assets::LoadFile("data/fontti.raw", assets::FontPixels);
    effects::BuildGreetings();
    assets::LoadFile("data/cloud.raw", assets::CloudTexture);
    assets::RemapCloudTexture();
    render3d::LoadMesh("data/kukka01.3df", render3d::FlowerMesh, 1);
    assets::LoadFile("data/credits.bin", assets::CreditsSheet);
    assets::LoadFile("data/velmora.bin", assets::LogoScreen);
    assets::FixLogoLastRow();
    effects::BuildScrollSheets();
}

}  // namespace shell
