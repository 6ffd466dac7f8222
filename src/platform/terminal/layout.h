#pragma once
// Where the fixed frame sits in a terminal of any size: centred in a larger
// one; in a smaller one clipped at the right and bottom (nothing may wrap or
// scroll), with the last terminal row kept for a line saying how to fix it.

#include "platform/terminal/byte_buffer.h"

namespace platform::terminal {

struct Layout {
    int terminalColumns = 0;
    int terminalRows = 0;
    int originColumn = 0;  // terminal cell of frame cell (0, 0)
    int originRow = 0;
    int visibleColumns = 0;  // frame cells shown, from the frame's top left
    int visibleRows = 0;
    bool tooSmall = false;  // the message row is terminalRows - 1
};

// Layout of a frameColumns x frameRows frame in the given terminal (sizes
// below 1 count as 1).
Layout ComputeLayout(int terminalColumns, int terminalRows, int frameColumns, int frameRows);

// The too-small message for this layout, clipped to the terminal's width.
void AppendSizeMessage(ByteBuffer& out, const Layout& layout, int frameColumns, int frameRows);

}  // namespace platform::terminal
