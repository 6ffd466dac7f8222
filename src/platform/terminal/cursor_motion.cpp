/*
 * Finds and writes the fewest bytes that move the terminal cursor to a target cell. PlanMove only
 * counts bytes: it tries staying put, the glyph's own pending wrap and a forward CUF first, and
 * otherwise weighs each pairing of a vertical and a horizontal move against a full CUP. MoveCursor
 * follows its plan with the escape helpers and records the cursor at the target, so the caller's
 * one Cursor, through its known and pendingWrap flags, decides which relative moves can be
 * trusted.
 */
#include "platform/terminal/cursor_motion.h"

#include <array>

#include "platform/terminal/escapes.h"

namespace platform::terminal {

Move PlanMove(const Cursor& cursor, int row, int column, bool forGlyph) {
    if (cursor.known) {
        // Already there costs zero bytes, and MoveCursor then writes nothing.
        if (!cursor.pendingWrap && cursor.row == row && cursor.column == column) {
            return {0, false, Vertical::None, Horizontal::None};
        }
        // With a wrap pending, the next glyph lands by itself at column 0 of the row below, so a
        // glyph bound there needs no move.
        if (cursor.pendingWrap && forGlyph && column == 0 && row == cursor.row + 1) {
            return {0, false, Vertical::None, Horizontal::None};
        }
    }
    const int dr = row - cursor.row;
    const int dc = column - cursor.column;
    // Forward along the row, the commonest move: CUF is never beaten (CHA
    // and CR + CUF count at least as many digits).
    if (cursor.known && !cursor.pendingWrap && dr == 0 && dc > 0) {
        return {escape::RelativeMoveBytes(dc), false, Vertical::None, Horizontal::Forward};
    }
    Move best{escape::CursorPositionBytes(row, column), true, Vertical::None, Horizontal::None};
    // An unknown cursor rules out every relative move, so the CUP stands.
    if (!cursor.known) return best;

    struct Option {
        int bytes;
        int kind;
    };
    std::array<Option, 3> verticals{};
    int verticalCount = 0;
    if (dr == 0) {
        verticals[verticalCount++] = {0, static_cast<int>(Vertical::None)};
    } else if (dr > 0) {
        // Line feed moves straight down (no output post-processing) and never
        // scrolls here: the target row is below the cursor, inside the screen.
        if (dr <= 3) verticals[verticalCount++] = {dr, static_cast<int>(Vertical::LineFeeds)};
        verticals[verticalCount++] = {escape::RelativeMoveBytes(dr), static_cast<int>(Vertical::Down)};
    } else {
        verticals[verticalCount++] = {escape::RelativeMoveBytes(-dr), static_cast<int>(Vertical::Up)};
    }
    verticals[verticalCount++] = {escape::AbsoluteMoveBytes(row), static_cast<int>(Vertical::Absolute)};

    std::array<Option, 5> horizontals{};
    int horizontalCount = 0;
    // With a wrap pending the column is not trusted, so staying, forward and back are left out and
    // only CR or column absolute remain.
    if (dc == 0 && !cursor.pendingWrap) horizontals[horizontalCount++] = {0, static_cast<int>(Horizontal::None)};
    if (column == 0) {
        // CR alone reaches column 0 in one byte; any other column costs CR plus a CUF from column
        // 0.
        horizontals[horizontalCount++] = {1, static_cast<int>(Horizontal::Return)};
    } else {
        horizontals[horizontalCount++] = {1 + escape::RelativeMoveBytes(column),
                                          static_cast<int>(Horizontal::ReturnForward)};
    }
    if (!cursor.pendingWrap && dc > 0) {
        horizontals[horizontalCount++] = {escape::RelativeMoveBytes(dc), static_cast<int>(Horizontal::Forward)};
    }
    if (!cursor.pendingWrap && dc < 0) {
        // One or two columns back are taken as that many one-byte backspaces.
        horizontals[horizontalCount++] = -dc <= 2 ? Option{-dc, static_cast<int>(Horizontal::Backspaces)}
                                                  : Option{escape::RelativeMoveBytes(-dc),
                                                           static_cast<int>(Horizontal::Back)};
    }
    horizontals[horizontalCount++] = {escape::AbsoluteMoveBytes(column), static_cast<int>(Horizontal::Absolute)};

    // Every pairing is tried; the strict comparison keeps the earlier option on a tie, and the CUP
    // already in best wins any tie. For example, from (5,10) to (7,0) two line feeds plus CR cost
    // 3 bytes.
    for (int v = 0; v < verticalCount; ++v) {
        for (int h = 0; h < horizontalCount; ++h) {
            const int bytes = verticals[v].bytes + horizontals[h].bytes;
            if (bytes < best.bytes) {
                best = {bytes, false, static_cast<Vertical>(verticals[v].kind),
                        static_cast<Horizontal>(horizontals[h].kind)};
            }
        }
    }
    return best;
}

void MoveCursor(ByteBuffer& out, Cursor& cursor, int row, int column, bool forGlyph) {
    const Move move = PlanMove(cursor, row, column, forGlyph);
    if (move.bytes == 0) return;  // already there, or the glyph's wrap takes it there
    if (move.absolute) {
        escape::AppendCursorPosition(out, row, column);
    } else {
        // Offsets from the cursor before it is overwritten below, the same ones PlanMove weighed.
        const int dr = row - cursor.row;
        const int dc = column - cursor.column;
        switch (move.vertical) {
            case Vertical::None: break;
            case Vertical::LineFeeds:
                for (int i = 0; i < dr; ++i) Append(out, escape::LineFeed);
                break;
            case Vertical::Down: escape::AppendCursorDown(out, dr); break;
            case Vertical::Up: escape::AppendCursorUp(out, -dr); break;
            case Vertical::Absolute: escape::AppendRowAbsolute(out, row); break;
        }
        switch (move.horizontal) {
            case Horizontal::None: break;
            case Horizontal::Return: Append(out, escape::CarriageReturn); break;
            case Horizontal::ReturnForward:
                Append(out, escape::CarriageReturn);
                escape::AppendCursorForward(out, column);
                break;
            case Horizontal::Forward: escape::AppendCursorForward(out, dc); break;
            case Horizontal::Back: escape::AppendCursorBack(out, -dc); break;
            case Horizontal::Backspaces:
                for (int i = 0; i < -dc; ++i) Append(out, escape::Backspace);
                break;
            case Horizontal::Absolute: escape::AppendColumnAbsolute(out, column); break;
        }
    }
    // Whatever was sent, the cursor now stands exactly at the target with no wrap pending.
    cursor = {row, column, true, false};
}

}  // namespace platform::terminal
