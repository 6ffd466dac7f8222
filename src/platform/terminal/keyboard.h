#pragma once
// Keyboard input from a terminal: bytes in, key codes out. A key's whole
// sequence arrives in one read, so a read ending in a bare ESC is the Escape
// key, while ESC [ ..., ESC O x and ESC <key> are other keys.

#include <span>

namespace platform::terminal {

inline constexpr int EscapeKeyCode = 27;
// Any key without a one-byte code: arrows, function keys, Alt+key, non-ASCII.
inline constexpr int OtherKeyCode = 256;

// Decodes everything that was waiting in one go and queues one code per key.
// Kitty keyboard reports (CSI code ; modifiers u) give the key's code, with
// Ctrl+letter as its control code; Escape arrives as CSI 27 u.
void DecodeKeys(std::span<const char> bytes);

// The queue of decoded keys, oldest first.
bool KeyQueued();
int PopKey();  // 0 when the queue is empty
void ClearKeys();

}  // namespace platform::terminal
