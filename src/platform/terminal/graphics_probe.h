#pragma once
// Asking the terminal what it draws: the kitty graphics query, the sixel
// geometry (XTSMGRAPHICS), the cell and text area sizes in pixels
// (XTWINOPS 16 t and 14 t), and last the primary device attributes (DA1),
// which every terminal answers: replies come in the order asked, so the
// DA1 reply means every other reply there will be is in. The replies are
// read and consumed here, none is left for the keyboard.

#include <cstddef>
#include <string_view>

#include "platform/terminal/byte_buffer.h"

namespace platform::terminal {

struct ProbeReplies {
    bool finished = false;  // the DA1 reply came
    bool kitty = false;     // the kitty query was answered OK
    bool sixel = false;     // DA1 lists attribute 4, sixel graphics
    int cellWidth = 0;      // one cell in pixels (16 t), 0 if not answered
    int cellHeight = 0;
    int areaWidth = 0;  // the text area in pixels (14 t)
    int areaHeight = 0;
    int sixelMaxWidth = 0;  // the largest sixel image (XTSMGRAPHICS)
    int sixelMaxHeight = 0;
    bool escapeTyped = false;  // a lone Escape came among the replies: the user's key
};

// The queries, DA1 last; the kitty query and the sixel geometry only when
// asked for.
void AppendProbeQueries(ByteBuffer& out, bool askKitty, bool askSixel);

// Reads the replies in bytes into replies, skipping anything else (keys
// typed meanwhile). Returns how many bytes were read whole; a reply cut
// off at the end is left for the next call with more bytes.
std::size_t ParseProbeReplies(std::string_view bytes, ProbeReplies& replies);

// Writes the queries to outputFd and reads inputFd (both the terminal, in
// raw mode) until the DA1 reply or timeoutMs milliseconds in all.
ProbeReplies ProbeTerminal(int inputFd, int outputFd, bool askKitty, bool askSixel, int timeoutMs);

}  // namespace platform::terminal
