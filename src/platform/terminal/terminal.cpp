// A first, plain terminal backend: full redraw each frame. To be replaced by
// the damage-tracking encoder.
#include "platform/terminal/terminal.h"

#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace platform::terminal {

namespace {

Options Chosen;
termios Saved{};
bool Taken = false;

const char* const Cp437[256] = {
    " ", "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼",
    " ", "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "?",
    "@", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O",
    "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_",
    "`", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o",
    "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|", "}", "~", "⌂",
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", " ",
};

int Ansi(int console) { return (console & 8) | ((console & 1) << 2) | (console & 2) | ((console & 4) >> 2); }

}  // namespace

void Configure(const Options& options) { Chosen = options; }

bool OutputIsTerminal() { return isatty(STDOUT_FILENO) != 0; }

std::uint32_t GetTickCount() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void SetConsoleTitle(const char* title) { std::printf("\x1b]2;%s\x07", title); }

void SetupConsole(int, int) {
    if (tcgetattr(STDIN_FILENO, &Saved) == 0) {
        termios raw = Saved;
        cfmakeraw(&raw);
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
        Taken = true;
    }
    std::fputs("\x1b[?1049h\x1b[?25l", stdout);
    std::fflush(stdout);
}

int WriteConsoleCells(const display::ConsoleCell* cells) {
    static std::string frame;
    frame.clear();
    frame += "\x1b[H";
    for (int row = 0; row < display::ScreenRows; ++row) {
        frame += "\x1b[" + std::to_string(row + 1) + ";1H";
        for (int column = 0; column < display::ScreenColumns; ++column) {
            const auto& cell = cells[row * display::ScreenColumns + column];
            const int fg = Ansi(cell.attribute & 15), bg = Ansi(cell.attribute >> 4);
            frame += "\x1b[" + std::to_string(fg < 8 ? 30 + fg : 82 + fg) + ";" +
                     std::to_string(bg < 8 ? 40 + bg : 92 + bg) + "m";
            frame += Cp437[cell.character];
        }
    }
    return write(STDOUT_FILENO, frame.data(), frame.size()) > 0;
}

bool KeyWaiting() {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(STDIN_FILENO, &set);
    timeval none{};
    return select(STDIN_FILENO + 1, &set, nullptr, nullptr, &none) > 0;
}

int ReadKey() {
    unsigned char byte = 0;
    return read(STDIN_FILENO, &byte, 1) == 1 ? byte : 0;
}

void RestoreConsole() {
    std::fputs("\x1b[0m\x1b[?25h\x1b[?1049l", stdout);
    std::fflush(stdout);
    if (Taken) tcsetattr(STDIN_FILENO, TCSANOW, &Saved);
    Taken = false;
}

}  // namespace platform::terminal
