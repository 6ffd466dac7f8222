#pragma once
// The music adapter: plays the show's XM module and tells the timeline the
// current order and row. Start and free run on the main thread before and
// after the frame loop; the position queries are cheap and lock-free.

#include <cstdint>
#include <string>

namespace music {

inline constexpr const char* ModulePath = "data/bubblin2.xm";

// Before the console is taken: opens the audio device, or settles for the
// silent clock-paced output (forced by mute) and says so on stderr. The
// device is opened on a thread of its own and waited for only briefly: if
// it takes longer (a busy sound server), the show starts on the silent
// clock and the music joins once the device is open. Without
// music (no module to play) it opens nothing and says nothing: the caller
// has reported the module.
void PrepareAudio(bool mute, bool withMusic = true);

// True when the music goes to a real audio device (false: the silent,
// clock-paced output). Waits for the choice PrepareAudio began.
bool PlaysThroughDevice();

// Loads the module ahead of MusicStart, before the console is taken: a file
// the player refuses is then said while stderr is the user's, and a slow
// load is no blank screen. "" when loaded, else why not (without the file's
// name). Only while no song plays; MusicStart of the same name plays it.
std::string MusicLoad(const char* fileName);

// Starts the module (the one MusicLoad loaded, if of this name); 1 =
// playing, 0 = failed (no song is then held).
int MusicStart(const char* fileName);

// Why the last MusicStart failed, as one line naming the file ("" after a
// success), for the shell to print once the console is its own again.
const char* MusicStartError();

// What went wrong with the sound while the song played, as one line for the
// shell to print after the show ("" when nothing did): the sound server
// that went away mid-show, the rest played silently in the music's time, or
// no device found once the show had started without waiting for one.
const char* MusicPlayNote();

// Current position in the order list and row in the pattern, from 0. Once
// the song has ended the order is the song's number of orders and the row 0.
int MusicGetOrder();
int MusicGetRow();

// Stops and releases the song: 1 when one was held; 0 and nothing else
// when none is.
int MusicFree();

// Called for every Zxx command that the song plays, on the audio thread,
// in channel order within a row. Records the event for the queries below.
void OnZxxEvent(void* module, std::uint8_t parameter);

// Zxx events seen since the program started, the last one's parameter, and
// the parameter of event number index (the last ZxxLogSize events are kept).
inline constexpr int ZxxLogSize = 256;
std::uint32_t ZxxEventCount();
std::uint8_t LastZxxParameter();
std::uint8_t ZxxEventParameter(std::uint32_t index);

// The capture's music: no device and no thread. The song is rendered on
// the calling thread at sampleRate, in pieces of any length the caller
// asks for, and the position is the one after exactly the audio rendered
// so far. Returns 1 when the song is loaded (MusicStartError says why not).
int MusicStartOffline(const char* fileName, int sampleRate);

// Renders the next frames interleaved stereo frames into out (2 * frames
// floats): the song, then silence once it has ended. Returns the frames of
// song among them.
int RenderOffline(float* out, int frames);

// The position after the audio rendered so far: order << 16 | row, the
// order being the song's number of orders once it has ended.
std::uint32_t RenderedOffline();
bool OfflineSongEnded();

// The song's length in seconds as the library computes it (0 without a
// song): an estimate for progress, never a bound.
double OfflineSongSeconds();

// Frames mode and tests: from now on the position queries answer these
// values instead of a player's.
void UseScriptedPosition(int order, int row);

// Seams for the tests; not for the show.
namespace testing {

// Makes the sound-system initialisation fail (true) or work again.
void FailInit(bool fail);
// Makes registering the Zxx events fail (true) or work again.
void FailZxxRegistration(bool fail);
// With manual rendering no device and no thread play the song: the caller
// advances it with RenderFrames.
void UseManualRendering(bool manual);
// Renders this many frames of the held song on the calling thread, in the
// same steps as the audio thread; returns the frames the song still had.
int RenderFrames(int frames);
// Forgets that the sound system was initialised (only with no song held).
void ResetSoundSystem();
// Hands the position queries back to the player.
void ClearScriptedPosition();
// How many times a module file was opened for loading.
int LoadAttempts();

}  // namespace testing

}  // namespace music
