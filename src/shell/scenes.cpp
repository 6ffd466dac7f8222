/*
 * Draws one frame of each scene into one shared canvas and presents it once. Most scenes draw an
 * effect and present the canvas whole. The wipe scenes call ApplyWipe first, then a masked present
 * that reads TransitionMask and mixes the canvas with a text screen: the logo, a credits page or
 * the scratch screen. Checker effects run on the raw platform tick and the rest on the scene
 * clock, so a checker keeps moving when a scene restarts its clock. Scenes 12 and 16 present
 * stills that PrepareStartup drew, so it must run before them.
 */
#include "shell/scenes.h"

#include <algorithm>

#include "assets/asset_buffers.h"
#include "display/masks.h"
#include "display/present.h"
#include "display/scratch.h"
#include "effects/bobs.h"
#include "effects/checkerboards.h"
#include "effects/dot_objects.h"
#include "effects/greetings.h"
#include "effects/ripple.h"
#include "effects/scrolls.h"
#include "shell/prepare_startup.h"
#include "platform/platform.h"
#include "render3d/mesh_scenes.h"
#include "render3d/tube.h"
#include "music/music.h"
#include "shell/wipes.h"

namespace shell::scenes {

namespace {

// The one canvas every scene draws into.
display::Canvas SceneCanvas{};

// First sheet rows of the credits pages, in the order the show uses them.
inline constexpr int CreditsPageA = 164;
inline constexpr int CreditsPageB = 53;
inline constexpr int CreditsPageC = 107;
inline constexpr int CreditsPageD = 0;

// Effects that run on the raw tick read it when they are called.
std::int32_t RawTick() { return static_cast<std::int32_t>(platform::GetTickCount()); }

// Zeroes the scratch screen and returns a view of it. Callers draw their checker first and only
// then blacken the scratch, which the masked present lays over the checker.
display::TextScreenView BlackScratchScreen() {
    const auto scratch = display::ScratchScreen();
    std::fill(scratch.begin(), scratch.end(), 0);  // (the web build's library has no std::ranges::fill)
    return display::ScratchScreen();
}

// The canvas is cleared so that cells the mask leaves to the canvas show black. The wipe runs
// after the clear and before the present that reads TransitionMask.
void PresentOverBlack(display::TextScreenView screen, const Wipe& wipe, std::int32_t t) {
    SceneCanvas.fill(0);
    ApplyWipe(wipe, t);
    display::PresentMasked(SceneCanvas, screen, display::TransitionMask);
}

// The flower's canvas holds the key colour wherever the mesh did not draw;
// the logo shows in every cell that the mesh does not cover whole.
void FlowerOverLogo(const SceneArgs& args, int variant) {
    // Variants 0 and 1 are scenes 2 and 3. The shape mask is rebuilt each frame from this frame's
    // canvas, so it follows the moving mesh.
    render3d::DrawFlowerScene(SceneCanvas, args.clock, variant);
    display::KeyColourMask(display::ShapeMask, SceneCanvas);
    display::PresentMasked(SceneCanvas, assets::LogoScreen, display::ShapeMask);
}

// The scrolls show the text screen alone; the canvas under it is black.
void PresentScratchAlone() {
    // An all-ones mask gives every cell to the scratch screen that the scroll has just written.
    SceneCanvas.fill(0);
    display::FillMaskOnes(display::TransitionMask);
    display::PresentMasked(SceneCanvas, display::ScratchScreen(), display::TransitionMask);
}

}  // namespace

void CheckerPlanesFromBlack(const SceneArgs& args) {
    effects::DrawCheckerPlanes(SceneCanvas, RawTick());
    const display::TextScreenView black = BlackScratchScreen();
    ApplyWipe(W0, args.clock);
    display::PresentMasked(SceneCanvas, black, display::TransitionMask);
}

// No wipe here: the plasma mask, taken from the scene clock, picks which cells show the logo over
// the checker.
void PlasmaLogo(const SceneArgs& args) {
    effects::DrawCheckerPlanes(SceneCanvas, RawTick());
    display::PlasmaMask(display::ShapeMask, args.clock);
    display::PresentMasked(SceneCanvas, assets::LogoScreen, display::ShapeMask);
}

void FlowerFromRight(const SceneArgs& args) { FlowerOverLogo(args, 0); }
void FlowerFromLeft(const SceneArgs& args) { FlowerOverLogo(args, 1); }

void LogoVanishes(const SceneArgs& args) { PresentOverBlack(assets::LogoScreen, W4, args.clock); }

// Scenes 5 to 8 differ only in DrawRippleTexture's last argument, 1 to 4.
void RedRipple(const SceneArgs& args) {
    effects::DrawRippleTexture(SceneCanvas, args.clock, 1);
    display::PresentCanvas(SceneCanvas);
}

void MagentaRipple(const SceneArgs& args) {
    effects::DrawRippleTexture(SceneCanvas, args.clock, 2);
    display::PresentCanvas(SceneCanvas);
}

void GreenRippleFlicker(const SceneArgs& args) {
    effects::DrawRippleTexture(SceneCanvas, args.clock, 3);
    // The row is asked afresh at every comparison, as the scene selection does.
    if (music::MusicGetRow() >= 52 && music::MusicGetRow() < 56) {
        // Rows 52 to 55 flicker with 40 and rows 56 to 59 with 20; other rows do not flicker. Row
        // 57 fails the first test and passes the second. Each test reads the row again, so a row
        // change between tests can skip both.
        effects::FlickerEvenColumns(SceneCanvas, args.clock, 40);
    } else if (music::MusicGetRow() >= 56 && music::MusicGetRow() < 60) {
        effects::FlickerEvenColumns(SceneCanvas, args.clock, 20);
    }
    display::PresentCanvas(SceneCanvas);
}

void BlueRippleCredits(const SceneArgs& args) {
    effects::DrawRippleTexture(SceneCanvas, args.clock, 4);
    ApplyWipe(W8, args.clock);
    display::PresentMasked(SceneCanvas, assets::CreditsPage(CreditsPageA), display::TransitionMask);
}

// Uses the same page A as scene 8, now wiped over black by W9.
void LastCreditsVanish(const SceneArgs& args) {
    PresentOverBlack(assets::CreditsPage(CreditsPageA), W9, args.clock);
}

void WideScroll(const SceneArgs& args) {
    effects::DrawWideScroll(args.clock);
    PresentScratchAlone();
}

void SecondCreditsAppear(const SceneArgs& args) {
    PresentOverBlack(assets::CreditsPage(CreditsPageB), W11, args.clock);
}

// Nothing is drawn into SceneCanvas here. The wipe reveals the rotozoom still drawn at start-up
// under page B.
void SecondCreditsToRotozoom(const SceneArgs& args) {
    ApplyWipe(W12, args.clock);
    display::PresentMasked(shell::RotozoomStill, assets::CreditsPage(CreditsPageB), display::TransitionMask);
}

// args.set is the order counted from 15, clamped to 0..3. At order 17 the bobs use set 2.
void RotozoomBobs(const SceneArgs& args) {
    effects::DrawRotozoomChecker(SceneCanvas, args.clock);
    effects::DrawBobs(SceneCanvas, args.clock, args.set);
    display::PresentCanvas(SceneCanvas);
}

void TallScroll(const SceneArgs& args) {
    effects::DrawTallScroll(args.clock);
    PresentScratchAlone();
}

void ThirdCreditsAppear(const SceneArgs& args) {
    PresentOverBlack(assets::CreditsPage(CreditsPageC), W15, args.clock);
}

// Like scene 12, this presents a start-up still: the tube scene's first frame under page C.
void ThirdCreditsToTube(const SceneArgs& args) {
    ApplyWipe(W16, args.clock);
    display::PresentMasked(shell::TubeStill, assets::CreditsPage(CreditsPageC), display::TransitionMask);
}

void Tube(const SceneArgs& args) {
    render3d::DrawTubeScene(SceneCanvas, args.clock);
    display::PresentCanvas(SceneCanvas);
}

// The dot cloud is args.set, counted from order 26, so order 29 gives cloud 3.
void WarpedCheckerDots(const SceneArgs& args) {
    effects::DrawWarpedChecker(SceneCanvas, RawTick());
    effects::DrawDotObjects(SceneCanvas, args.clock, args.set);
    display::PresentCanvas(SceneCanvas);
}

void FirstCreditsOverWarp(const SceneArgs& args) {
    effects::DrawWarpedChecker(SceneCanvas, RawTick());
    ApplyWipe(W19, args.clock);
    display::PresentMasked(SceneCanvas, assets::CreditsPage(CreditsPageD), display::TransitionMask);
}

void FirstCreditsToScroller(const SceneArgs& args) {
    effects::DrawScrollingChecker(SceneCanvas, RawTick());
    ApplyWipe(W20, args.clock);
    display::PresentMasked(SceneCanvas, assets::CreditsPage(CreditsPageD), display::TransitionMask);
}

// Scenes 21 and 23 share this function. It reads no argument, so the scroll follows only the raw
// tick and runs on unbroken across scene 22.
void ScrollingChecker(const SceneArgs&) {
    effects::DrawScrollingChecker(SceneCanvas, RawTick());
    display::PresentCanvas(SceneCanvas);
}

void Greetings(const SceneArgs& args) {
    effects::DrawScrollingChecker(SceneCanvas, RawTick());
    effects::DrawGreetings(SceneCanvas, args.clock);
    display::PresentCanvas(SceneCanvas);
}

// Mirrors scene 0. The black scratch screen is masked over the checker as W24 advances with the
// scene clock.
void BlackCoversChecker(const SceneArgs& args) {
    effects::DrawScrollingChecker(SceneCanvas, RawTick());
    const display::TextScreenView black = BlackScratchScreen();
    ApplyWipe(W24, args.clock);
    display::PresentMasked(SceneCanvas, black, display::TransitionMask);
}

}  // namespace shell::scenes
