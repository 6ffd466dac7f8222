/*
 * Builds each escape sequence by appending its bytes to a ByteBuffer, and gives each cursor or
 * erase sequence a *Bytes twin that counts the same bytes without writing them, so a caller can
 * compare moves before sending one. Every CSI form goes through Csi and the shared count helpers,
 * so an append function and its byte count only agree while both keep the same rules for leaving
 * out parameters.
 */
#include "platform/terminal/escapes.h"

namespace platform::terminal::escape {

namespace {

constexpr std::string_view Csi = "\x1b[";

// CSI n <final>, leaving out n when it is 1 (every sequence used here
// defaults its parameter to 1).
void AppendCsiCount(ByteBuffer& out, int count, char final) {
    Append(out, Csi);
    if (count != 1) AppendDecimal(out, count);
    Append(out, final);
}

// The 3 is ESC, '[' and the final byte. For example, a count of 12 gives 3 + 2 = 5 for "\x1b[12X",
// and a count of 1 gives 3 because AppendCsiCount leaves it out.
int CsiCountBytes(int count) { return 3 + (count != 1 ? DecimalLength(count) : 0); }

void AppendHexByte(ByteBuffer& out, std::uint8_t value) {
    constexpr std::string_view Hex = "0123456789abcdef";
    // The high nibble is written first, so 0xc0 becomes "c0": the fixed two-digit form that the
    // OSC 4 rgb: fields use here.
    Append(out, Hex[value >> 4]);
    Append(out, Hex[value & 15]);
}

void AppendTruecolour(ByteBuffer& out, int selector, int console) {
    const Rgb& rgb = ConsolePalette[console];
    // The selector 38 or 48 picks foreground or background, and 2 marks the direct r;g;b form that
    // follows.
    AppendDecimal(out, selector);
    Append(out, ";2;");
    AppendDecimal(out, rgb.r);
    Append(out, ';');
    AppendDecimal(out, rgb.g);
    Append(out, ';');
    AppendDecimal(out, rgb.b);
}

// 16-colour SGR parameter: 30-37 / 90-97 foreground, 40-47 / 100-107 background.
int AnsiParameter(int console, bool background) {
    const int ansi = AnsiColour(console);
    // A trace: console 12 maps to ANSI 9, which is 8 or more, so 90 + 1 = 91, or 101 as a
    // background.
    return (ansi < 8 ? 30 + ansi : 90 + ansi - 8) + (background ? 10 : 0);
}

}  // namespace

void AppendLoadPalette(ByteBuffer& out) {
    Append(out, "\x1b]4");
    for (int console = 0; console < 16; ++console) {
        const Rgb& rgb = ConsolePalette[console];
        Append(out, ';');
        // Each palette entry is keyed by its ANSI number, so the 16-colour SGR codes from
        // AnsiParameter show the console palette.
        AppendDecimal(out, AnsiColour(console));
        Append(out, ";rgb:");
        AppendHexByte(out, rgb.r);
        Append(out, '/');
        AppendHexByte(out, rgb.g);
        Append(out, '/');
        AppendHexByte(out, rgb.b);
    }
    Append(out, "\x1b\\");
}

void AppendTitle(ByteBuffer& out, std::string_view title) {
    Append(out, "\x1b]2;");
    for (char c : title) {
        // Control bytes would end or break the sequence.
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) Append(out, c);
    }
    Append(out, "\x1b\\");
}

void AppendResizeRequest(ByteBuffer& out, int rows, int columns) {
    Append(out, "\x1b[8;");
    AppendDecimal(out, rows);
    Append(out, ';');
    AppendDecimal(out, columns);
    Append(out, 't');
}

void AppendColours(ByteBuffer& out, int foreground, int background, bool truecolor) {
    if (foreground < 0 && background < 0) return;
    Append(out, Csi);
    if (foreground >= 0) {
        if (truecolor) {
            AppendTruecolour(out, 38, foreground);
        } else {
            AppendDecimal(out, AnsiParameter(foreground, false));
        }
    }
    // The separator goes in only when both colours are written, so a lone colour gives one clean
    // parameter list.
    if (foreground >= 0 && background >= 0) Append(out, ';');
    if (background >= 0) {
        if (truecolor) {
            AppendTruecolour(out, 48, background);
        } else {
            AppendDecimal(out, AnsiParameter(background, true));
        }
    }
    Append(out, 'm');
}

void AppendCursorPosition(ByteBuffer& out, int row, int column) {
    Append(out, Csi);
    // With row 0 and a nonzero column the row is left empty: row 0, column 3 gives "\x1b[;4H", and
    // (0, 0) gives "\x1b[H". CursorPositionBytes must count exactly these omissions.
    if (row != 0 || column != 0) AppendDecimal(out, row + 1);
    if (column != 0) {
        Append(out, ';');
        AppendDecimal(out, column + 1);
    }
    Append(out, 'H');
}

int CursorPositionBytes(int row, int column) {
    int bytes = 3;
    if (row != 0 || column != 0) bytes += DecimalLength(row + 1);
    if (column != 0) bytes += 1 + DecimalLength(column + 1);
    return bytes;
}

void AppendCursorUp(ByteBuffer& out, int count) { AppendCsiCount(out, count, 'A'); }
void AppendCursorDown(ByteBuffer& out, int count) { AppendCsiCount(out, count, 'B'); }
void AppendCursorForward(ByteBuffer& out, int count) { AppendCsiCount(out, count, 'C'); }
void AppendCursorBack(ByteBuffer& out, int count) { AppendCsiCount(out, count, 'D'); }
int RelativeMoveBytes(int count) { return CsiCountBytes(count); }

// Column 0 becomes a count of 1, which is omitted, giving "\x1b[G"; AbsoluteMoveBytes counts the
// same position + 1.
void AppendColumnAbsolute(ByteBuffer& out, int column) { AppendCsiCount(out, column + 1, 'G'); }
void AppendRowAbsolute(ByteBuffer& out, int row) { AppendCsiCount(out, row + 1, 'd'); }
int AbsoluteMoveBytes(int position) { return CsiCountBytes(position + 1); }

void AppendEraseCharacters(ByteBuffer& out, int count) { AppendCsiCount(out, count, 'X'); }
int EraseCharactersBytes(int count) { return CsiCountBytes(count); }

void AppendScrollRegion(ByteBuffer& out, int top, int bottom) {
    Append(out, Csi);
    AppendDecimal(out, top + 1);
    Append(out, ';');
    AppendDecimal(out, bottom + 1);
    Append(out, 'r');
}

void AppendScrollUp(ByteBuffer& out, int count) { AppendCsiCount(out, count, 'S'); }
void AppendScrollDown(ByteBuffer& out, int count) { AppendCsiCount(out, count, 'T'); }

}  // namespace platform::terminal::escape
