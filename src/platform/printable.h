#pragma once
// Text from outside (a script line, a path, an option, a library's message)
// made safe to quote on stderr, which is often the terminal itself: such
// bytes must never reach it as controls.

#include <string>
#include <string_view>

namespace platform {

// The bytes as text a terminal shows literally: printable ASCII and valid
// UTF-8 pass through; control characters (C0, DEL, and C1 as U+0080..U+009F),
// bytes that are not part of valid UTF-8 (stray, overlong, surrogate, past
// U+10FFFF, cut short) and the backslash itself come out as \xHH, one per
// byte, so every escape reads back unambiguously. So do characters that show
// as nothing or as a plain space, or that reorder the text (a byte-order
// mark, a no-break space, a direction override): \xef\xbb\xbf.
std::string Printable(std::string_view bytes);

}  // namespace platform
