#pragma once
// The music adapter: plays the show's XM module and tells the timeline the
// current order and row. Start and free run on the main thread before and
// after the frame loop; the position queries are cheap and lock-free.

#include <cstdint>

namespace music {

inline constexpr const char* ModulePath = "data/bubblin2.xm";

// Before the console is taken: opens the audio device, or settles for the
// silent clock-paced output (forced by mute) and says so on stderr.
void PrepareAudio(bool mute);

// Starts the module; 1 = playing, 0 = failed (no song is then held).
int MusicStart(const char* fileName);

// Current position in the order list and row in the pattern, from 0.
int MusicGetOrder();
int MusicGetRow();

// Stops and releases the song; 0 and nothing else when none is held.
int MusicFree();

// Called for every Zxx command that the song plays, on the audio thread.
void OnZxxEvent(void* module, std::uint8_t parameter);

// Frames mode and tests: from now on the position queries answer these
// values instead of a player's.
void UseScriptedPosition(int order, int row);

}  // namespace music
