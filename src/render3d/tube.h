#pragma once
// The procedural tube: a twisting square tunnel with a scrolling checker
// texture, and the scene that flies down it.

#include <array>
#include <cstdint>

#include "display/canvas.h"
#include "render3d/fillers.h"
#include "render3d/mesh.h"

namespace render3d {

inline constexpr int TubeRings = 256;

// Two-colour 32x32 checker, rewritten every frame of the tube scene.
extern std::array<std::uint8_t, TexturePageTexels> XorTexture;

// Writes the tube record for R rings; returns the number of ints written.
int BuildTube(Mesh& mesh, int rings);
// Rewrites the rings' vertices for time t (scene clock, ms).
void AnimateTube(Mesh& mesh, int rings, std::int32_t t);
// The checker texture scrolled for scene clock t (t = 0 at start-up).
void FillXorTexture(std::int32_t t);

// One frame of the tube scene into the canvas (texture, vertices, render);
// the caller presents it.
void DrawTubeScene(display::Canvas& canvas, std::int32_t t);

}  // namespace render3d
