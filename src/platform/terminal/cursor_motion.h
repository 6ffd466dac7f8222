#pragma once
// Where the terminal's cursor is and the cheapest bytes that move it.

#include "platform/terminal/byte_buffer.h"

namespace platform::terminal {

// The cursor in terminal cells (0-based). After a glyph in the last column
// the cursor stays there with a wrap pending: the next glyph goes to the
// start of the next row, and relative moves from there are not trusted.
struct Cursor {
    int row = 0;
    int column = 0;
    bool known = false;
    bool pendingWrap = false;
};

enum class Vertical { None, LineFeeds, Down, Up, Absolute };
enum class Horizontal { None, Return, ReturnForward, Forward, Back, Backspaces, Absolute };

struct Move {
    int bytes;
    bool absolute;  // CUP; otherwise vertical then horizontal
    Vertical vertical;
    Horizontal horizontal;
};

// The cheapest way from the cursor to (row, column): nothing, the pending
// wrap (only when a glyph follows: forGlyph), CR, LF, relative, row or
// column absolute, or CUP. The target must lie inside the screen and no
// scroll region may be set (line feeds are used to go down).
Move PlanMove(const Cursor& cursor, int row, int column, bool forGlyph);

// Appends the cheapest move and updates the cursor.
void MoveCursor(ByteBuffer& out, Cursor& cursor, int row, int column, bool forGlyph);

// The cursor after a glyph printed at it, in a terminal this wide (inline:
// the frame encoder calls it for every glyph it sends).
inline void AdvancePastGlyph(Cursor& cursor, int terminalColumns) {
    if (cursor.pendingWrap) {  // the glyph went to the next row's start
        ++cursor.row;
        cursor.column = 0;
        cursor.pendingWrap = false;
    }
    if (cursor.column + 1 >= terminalColumns) {
        cursor.pendingWrap = true;
    } else {
        ++cursor.column;
    }
}

}  // namespace platform::terminal
