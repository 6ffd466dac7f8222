#pragma once
// Keyboard input from a terminal: bytes in, key codes out. The decoder
// keeps its place between reads, so a sequence split over several reads
// (a slow link, a terminal's late reply arriving a byte at a time) is still
// one sequence. ESC starts every sequence and is also the Escape key: a
// lone ESC is Escape only once nothing has followed it for EscapeWaitMs,
// as terminal programs decide it. CSI, SS3, DCS, APC, OSC, SOS and PM
// sequences are keys or terminal replies, never Escape.

#include <cstdint>
#include <span>

namespace platform::terminal {

inline constexpr int EscapeKeyCode = 27;
// Any key without a one-byte code: arrows, function keys, Alt+key, non-ASCII.
inline constexpr int OtherKeyCode = 256;

// How long a lone ESC waits for the rest of a sequence before it counts as
// the Escape key. Longer than the gaps within one reply over a slow link,
// short enough that nobody notices it after pressing Escape.
inline constexpr std::int64_t EscapeWaitMs = 80;

// Decodes what was read at nowMs (any millisecond clock that does not go
// back) and queues one code per key; a reply is dropped. Call it also when
// nothing was read (an empty span): that is when a pending ESC turns into
// the Escape key. Kitty keyboard reports (CSI code ; modifiers u) give the
// key's code, with Ctrl+letter as its control code; Escape arrives as
// CSI 27 u.
void DecodeKeys(std::span<const char> bytes, std::int64_t nowMs);

// The queue of decoded keys, oldest first. When it is full further keys
// are dropped, but an Escape takes the last place: quitting is never lost.
bool KeyQueued();
int PopKey();  // 0 when the queue is empty
// Empties the queue and forgets any sequence under way.
void ClearKeys();

}  // namespace platform::terminal
