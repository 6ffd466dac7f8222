#pragma once
// Every escape sequence the terminal backend sends, by name. Rows and
// columns are 0-based here; the sequences themselves count from 1.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/terminal/byte_buffer.h"

namespace platform::terminal::escape {

// Modes, set on taking the terminal and reset on giving it back.
inline constexpr std::string_view EnterAlternateScreen = "\x1b[?1049h";
inline constexpr std::string_view LeaveAlternateScreen = "\x1b[?1049l";
inline constexpr std::string_view HideCursor = "\x1b[?25l";
inline constexpr std::string_view ShowCursor = "\x1b[?25h";
// Kitty keyboard protocol, level 1 (disambiguate): Escape arrives as CSI 27 u.
// Terminals keep one stack per screen, so push after entering the alternate
// screen and pop before leaving it. Others ignore both.
inline constexpr std::string_view PushKittyKeyboard = "\x1b[>1u";
inline constexpr std::string_view PopKittyKeyboard = "\x1b[<u";
// Keep the user's window title on the terminal's title stack meanwhile.
inline constexpr std::string_view PushTitle = "\x1b[22;0t";
inline constexpr std::string_view PopTitle = "\x1b[23;0t";
// Synchronized output (DEC mode 2026): the terminal shows the frame whole.
inline constexpr std::string_view BeginSynchronized = "\x1b[?2026h";
inline constexpr std::string_view EndSynchronized = "\x1b[?2026l";
inline constexpr std::string_view ResetAttributes = "\x1b[0m";
inline constexpr std::string_view ResetPalette = "\x1b]104\x1b\\";
inline constexpr std::string_view ClearScreen = "\x1b[2J";
// Also homes the cursor.
inline constexpr std::string_view ResetScrollRegion = "\x1b[r";
inline constexpr std::string_view EraseToLineEnd = "\x1b[K";
inline constexpr std::string_view CarriageReturn = "\r";
// With output post-processing off this moves straight down one row.
inline constexpr std::string_view LineFeed = "\n";
inline constexpr std::string_view Backspace = "\b";

struct Rgb {
    std::uint8_t r, g, b;
};

// The classic console palette, indexed by console colour number.
inline constexpr std::array<Rgb, 16> ConsolePalette = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0x80}, {0x00, 0x80, 0x00}, {0x00, 0x80, 0x80},
    {0x80, 0x00, 0x00}, {0x80, 0x00, 0x80}, {0x80, 0x80, 0x00}, {0xc0, 0xc0, 0xc0},
    {0x80, 0x80, 0x80}, {0x00, 0x00, 0xff}, {0x00, 0xff, 0x00}, {0x00, 0xff, 0xff},
    {0xff, 0x00, 0x00}, {0xff, 0x00, 0xff}, {0xff, 0xff, 0x00}, {0xff, 0xff, 0xff},
}};

// Console colour number to ANSI colour number: console puts blue in bit 0
// and red in bit 2, ANSI the other way round; bit 3 (bright) stays.
constexpr int AnsiColour(int console) {
    return (console & 0b1010) | ((console & 1) << 2) | ((console >> 2) & 1);
}
static_assert(AnsiColour(1) == 4 && AnsiColour(4) == 1 && AnsiColour(9) == 12 && AnsiColour(6) == 3 && AnsiColour(14) == 11);

// OSC 4 setting the 16 ANSI palette entries to the console palette.
void AppendLoadPalette(ByteBuffer& out);

// OSC 2: the window title.
void AppendTitle(ByteBuffer& out, std::string_view title);

// xterm window operation: ask for a text area of rows x columns cells.
void AppendResizeRequest(ByteBuffer& out, int rows, int columns);

// SGR changing the foreground, the background or both (a colour < 0 is left
// alone), as console colours: 16-colour codes, or 24-bit ones of the
// console palette when truecolor.
void AppendColours(ByteBuffer& out, int foreground, int background, bool truecolor);

// Cursor motion; each *Bytes function gives the length of its sequence.
void AppendCursorPosition(ByteBuffer& out, int row, int column);  // CUP
int CursorPositionBytes(int row, int column);
void AppendCursorUp(ByteBuffer& out, int count);       // CUU
void AppendCursorDown(ByteBuffer& out, int count);     // CUD
void AppendCursorForward(ByteBuffer& out, int count);  // CUF
void AppendCursorBack(ByteBuffer& out, int count);     // CUB
int RelativeMoveBytes(int count);                       // any of the four
void AppendColumnAbsolute(ByteBuffer& out, int column);  // CHA
void AppendRowAbsolute(ByteBuffer& out, int row);        // VPA
int AbsoluteMoveBytes(int position);                     // CHA or VPA

// ECH: blanks count cells from the cursor in the current background; the
// cursor stays.
void AppendEraseCharacters(ByteBuffer& out, int count);
int EraseCharactersBytes(int count);

// DECSTBM: scroll region rows top..bottom (homes the cursor).
void AppendScrollRegion(ByteBuffer& out, int top, int bottom);
// SU / SD inside the scroll region; new rows take the current background.
void AppendScrollUp(ByteBuffer& out, int count);
void AppendScrollDown(ByteBuffer& out, int count);

}  // namespace platform::terminal::escape
