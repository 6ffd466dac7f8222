#pragma once
// The scene timeline: one call per frame picks a scene from the music's
// position, draws it and presents exactly once, or sets QuitFlag when the
// music has passed the last scene.

namespace shell {

void RunSceneFrame();

}  // namespace shell
