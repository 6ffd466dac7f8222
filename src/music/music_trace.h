#pragma once
// A record of what the audio side did, for finding out why it came late:
// every wake-up of the server writer or the device callback (when it woke,
// how much room the output had, how much was still queued, how long the
// render took) and every time the output ran dry. Kept in a fixed table
// while the show plays and written out when the output stops, only when
// GLYPHWERK_AUDIO_TRACE names a file (read once, before the output starts).

#include <cstdint>

namespace music::detail::trace {

// Main thread, before the output starts: reads GLYPHWERK_AUDIO_TRACE.
void Arm();
bool Armed();

// Audio side. A wake-up: woke (NowMicros), room in frames, queued before
// the write (microseconds of audio still to be heard), the render's time.
void Wake(std::int64_t woke, int roomFrames, std::int64_t queuedMicros, std::int64_t renderMicros);
// The output ran out of audio (any thread).
void Underrun();

// Main thread, after the output stopped: writes the table out and empties it.
void Flush(const char* label);

}  // namespace music::detail::trace
