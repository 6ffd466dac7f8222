// Windows has no PulseAudio server to try: SDL's own devices (WASAPI) are
// the way out, so the server output never connects.
#include "music/music_internal.h"

namespace music::detail::server {

bool Open() { return false; }
bool Start() { return false; }
bool Stop() { return false; }
bool Lost() { return false; }
void Close() {}

}  // namespace music::detail::server

namespace music::detail::watch {

bool Start() { return false; }
std::int64_t HeardAtNext(int) { return -1; }
void Forget() {}
void Stop() {}

}  // namespace music::detail::watch
