#pragma once
// When each rendered piece of the song is heard. The audio side renders
// ahead of the listener (a sound server's buffer, or the silent path's
// lead), so it notes, for every render step, the position it rendered and
// the moment that audio reaches the ear; the show then reads the newest
// position whose moment has come. One writer (the audio side) and one
// reader (the show's thread); lock-free, no allocation.

#include <cstdint>

namespace music::detail {

// Microseconds of the steady clock since the first call: the one time base
// of moments.
std::int64_t NowMicros();

// Forgets every noted position; the heard position is 0/0 again. Only while
// no output runs.
void ClearHeard();

// Audio side: the audio rendered with this position starts to be heard at
// moment (microseconds on NowMicros' scale; 0 or less: at once). Moments
// must not go backwards.
void NoteHeard(std::int64_t moment, std::uint32_t position);

// Reader: the newest noted position whose moment is at or before now; 0/0
// while none has come. Once the reader falls a whole ring behind (a process
// stopped for a while), the oldest positions still kept are skipped.
std::uint32_t HeardPosition(std::int64_t now);

}  // namespace music::detail
