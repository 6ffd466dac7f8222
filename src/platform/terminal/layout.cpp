/*
 * Places the fixed frame in the terminal and writes the too-small message; when ComputeLayout sets
 * tooSmall, the frame is laid out in one row fewer so that AppendSizeMessage's line can take the
 * last row.
 */
#include "platform/terminal/layout.h"

#include <algorithm>
#include <array>

namespace platform::terminal {

Layout ComputeLayout(int terminalColumns, int terminalRows, int frameColumns, int frameRows) {
    Layout layout;
    layout.terminalColumns = std::max(terminalColumns, 1);
    layout.terminalRows = std::max(terminalRows, 1);
    // Either short side makes it too small: a 70x30 terminal for an 80x25 frame clips columns and
    // still gives up a row to the message.
    layout.tooSmall = layout.terminalColumns < frameColumns || layout.terminalRows < frameRows;
    // A too-small terminal gives its last row to the message.
    const int rowsForFrame = layout.terminalRows - (layout.tooSmall ? 1 : 0);
    layout.visibleColumns = std::min(frameColumns, layout.terminalColumns);
    layout.visibleRows = std::min(frameRows, rowsForFrame);
    layout.originColumn = (layout.terminalColumns - layout.visibleColumns) / 2;
    layout.originRow = (rowsForFrame - layout.visibleRows) / 2;
    return layout;
}

void AppendSizeMessage(ByteBuffer& out, const Layout& layout, int frameColumns, int frameRows) {
    std::array<char, 160> storage{};
    ByteBuffer text = MakeByteBuffer(storage);
    Append(text, "Terminal is ");
    AppendDecimal(text, layout.terminalColumns);
    Append(text, 'x');
    AppendDecimal(text, layout.terminalRows);
    Append(text, ", the show needs ");
    AppendDecimal(text, frameColumns);
    Append(text, 'x');
    AppendDecimal(text, frameRows);
    Append(text, ": enlarge the window or use a smaller font.");
    // Cut at the terminal's width so the line never wraps.
    const std::size_t shown = std::min<std::size_t>(text.length, static_cast<std::size_t>(layout.terminalColumns));
    Append(out, View(text).substr(0, shown));
}

}  // namespace platform::terminal
