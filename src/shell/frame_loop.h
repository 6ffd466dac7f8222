#pragma once
// The show from start-up to shutdown on whatever backend is active.

namespace shell {

inline constexpr const char* ConsoleTitle = "Velmora Glyphwerk 2.0";

// Start-up in its fixed order (title, console, trig tables, preparation,
// music, scene clock), then frames until QuitFlag is set, then the song is
// freed. withMusic false skips starting the music (frames mode, tests).
void StartUp(bool withMusic);

// One frame of the loop: the timeline, then every key waiting (an Escape
// among them ends the show after this frame).
void RunFrame();

// Runs StartUp (the music only withMusic: a module refused before the
// console was taken is not loaded again), frames until quit, and shutdown;
// returns the exit status.
int RunShow(bool withMusic);

}  // namespace shell
