#include "platform/console/console.h"

// windows.h is kept to this file: its macros (SetConsoleTitle, GetTickCount
// and friends stand for the A or W functions) would rename the show's own
// functions wherever it was seen. Only the A-suffixed calls are used here.
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <mmsystem.h>
#undef SetConsoleTitle
#undef GetTickCount

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/platform.h"
#include "platform/terminal/pacing.h"

namespace platform::console {

namespace {

HANDLE Output = INVALID_HANDLE_VALUE;  // the show's screen buffer while it is taken
HANDLE Found = INVALID_HANDLE_VALUE;   // the screen buffer the show started from
HANDLE Input = INVALID_HANDLE_VALUE;
bool Taken = false;
bool OwnBuffer = false;  // false: no second buffer could be made, the found one is drawn on
bool PeriodSet = false;

// What was found, for RestoreConsole.
CONSOLE_SCREEN_BUFFER_INFO FoundInfo{};
CONSOLE_CURSOR_INFO FoundCursor{};
DWORD FoundInputMode = 0;
bool InputModeSaved = false;
std::array<char, 1024> FoundTitle{};
bool TitleSaved = false;
UINT FoundCodePage = 0;

SHORT Width = display::ScreenColumns;
SHORT Height = display::ScreenRows;
std::array<CHAR_INFO, display::CellCount> Grid{};

terminal::Pacer Pace = terminal::MakePacer(terminal::DefaultFramesPerSecond);

// Set by the control handler (its own thread); read as an Escape.
std::atomic<bool> StopAsked{false};
// Signalled once the console is given back, so that the handler of a
// closing window lets the system end the process only then.
HANDLE Restored = nullptr;

BOOL WINAPI OnControl(DWORD event) {
    StopAsked.store(true, std::memory_order_release);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // The process ends when this returns: give the show a moment to
        // stop its sound and give the console back.
        if (Restored != nullptr) WaitForSingleObject(Restored, 3000);
    }
    return TRUE;
}

// The window can only be as large as the buffer and the buffer no smaller
// than the window: shrink the window to one cell, size the buffer, then
// open the window over all of it.
void SizeBuffer(HANDLE buffer, COORD size, SMALL_RECT window) {
    const SMALL_RECT tiny{0, 0, 0, 0};
    SetConsoleWindowInfo(buffer, TRUE, &tiny);
    SetConsoleScreenBufferSize(buffer, size);
    SetConsoleWindowInfo(buffer, TRUE, &window);
}

void WaitForSlot() {
    using Clock = std::chrono::steady_clock;
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
    const std::int64_t slot = terminal::TakeSlot(Pace, now);
    if (slot > now) std::this_thread::sleep_for(std::chrono::nanoseconds(slot - now));
}

// Key presses taken from the console input but not yet handed out. When it
// is full further keys are dropped, but Escape takes the last place:
// quitting is never lost.
std::array<int, 512> Keys{};
std::size_t KeyHead = 0, KeyCount = 0;

void PushKey(int key) {
    if (KeyCount == Keys.size()) {
        if (key == EscapeKey) Keys[(KeyHead + KeyCount - 1) % Keys.size()] = key;
        return;
    }
    Keys[(KeyHead + KeyCount) % Keys.size()] = key;
    ++KeyCount;
}

// The show's code of a key press: Escape, a character, or for keys without
// one (arrows, function keys) a code apart from Escape and every character.
int KeyCode(const KEY_EVENT_RECORD& key) {
    if (key.wVirtualKeyCode == VK_ESCAPE) return EscapeKey;
    const auto character = static_cast<unsigned char>(key.uChar.AsciiChar);
    return character != 0 ? character : 256 + key.wVirtualKeyCode;
}

// Takes everything waiting in the console input, many records a call (a
// paste is thousands of them, and each call is a round trip to the console
// host), and queues the key presses; releases, mouse, focus and resize
// events are dropped. Peek, not GetNumberOfConsoleInputEvents: wine's
// console host reads the terminal under it only when the input is peeked
// or waited on.
void TakeInput() {
    std::array<INPUT_RECORD, 256> records{};
    for (;;) {
        DWORD got = 0;
        if (Input == INVALID_HANDLE_VALUE ||
            !PeekConsoleInputA(Input, records.data(), static_cast<DWORD>(records.size()), &got) || got == 0) {
            return;
        }
        DWORD taken = 0;
        if (!ReadConsoleInputA(Input, records.data(), got, &taken) || taken == 0) return;
        for (DWORD i = 0; i < taken; ++i) {
            const INPUT_RECORD& record = records[i];
            if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) PushKey(KeyCode(record.Event.KeyEvent));
        }
        if (KeyCount > 0) return;
    }
}

}  // namespace

void SetFramesPerSecond(int framesPerSecond) { Pace = terminal::MakePacer(framesPerSecond); }

bool OutputIsConsole() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    return GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info) != 0;
}

std::uint32_t GetTickCount() {
    // timeGetTime counts in true milliseconds once the timer period is 1 ms
    // (SetupConsole asks for it); it wraps modulo 2^32 like the show's clocks.
    return static_cast<std::uint32_t>(timeGetTime());
}

void SetConsoleTitle(const char* title) {
    if (!TitleSaved) {
        TitleSaved = GetConsoleTitleA(FoundTitle.data(), static_cast<DWORD>(FoundTitle.size())) > 0;
    }
    SetConsoleTitleA(title);
}

void SetupConsole(int width, int height) {
    if (Taken) return;
    // The grid holds the show's 80x50 cells and no more.
    Width = static_cast<SHORT>(std::clamp(width, 1, display::ScreenColumns));
    Height = static_cast<SHORT>(std::clamp(height, 1, display::ScreenRows));
    Found = GetStdHandle(STD_OUTPUT_HANDLE);
    Input = GetStdHandle(STD_INPUT_HANDLE);
    GetConsoleScreenBufferInfo(Found, &FoundInfo);
    GetConsoleCursorInfo(Found, &FoundCursor);
    if (Restored == nullptr) Restored = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ResetEvent(Restored);
    SetConsoleCtrlHandler(OnControl, TRUE);
    PeriodSet = timeBeginPeriod(1) == TIMERR_NOERROR;

    Output = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       CONSOLE_TEXTMODE_BUFFER, nullptr);
    OwnBuffer = Output != INVALID_HANDLE_VALUE && SetConsoleActiveScreenBuffer(Output);
    if (!OwnBuffer) {
        if (Output != INVALID_HANDLE_VALUE) CloseHandle(Output);
        Output = Found;
    }
    SizeBuffer(Output, COORD{Width, Height}, SMALL_RECT{0, 0, static_cast<SHORT>(Width - 1),
                                                         static_cast<SHORT>(Height - 1)});
    const CONSOLE_CURSOR_INFO hidden{FoundCursor.dwSize == 0 ? 25u : FoundCursor.dwSize, FALSE};
    SetConsoleCursorInfo(Output, &hidden);
    // The cells are code page 437 bytes; a console set to another code
    // page (850, 1252, UTF-8) would show other glyphs for the upper half.
    FoundCodePage = GetConsoleOutputCP();
    SetConsoleOutputCP(437);

    // Key presses only, one at a time as they come; Ctrl+C still reaches
    // the control handler. Quick-edit selection would freeze the show while
    // the user drags, so it is off too.
    InputModeSaved = GetConsoleMode(Input, &FoundInputMode) != 0;
    if (InputModeSaved) SetConsoleMode(Input, ENABLE_PROCESSED_INPUT | ENABLE_EXTENDED_FLAGS);
    StopAsked.store(false, std::memory_order_release);
    Taken = true;
    // Any exit through the C runtime gives the console back too.
    static const bool restoreAtExit = std::atexit(RestoreConsole) == 0;
    (void)restoreAtExit;
}

int WriteConsoleCells(const display::ConsoleCell* cells) {
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const display::ConsoleCell& cell = cells[y * display::ScreenColumns + x];
            CHAR_INFO& out = Grid[y * Width + x];
            // Byte 0 is a blank to the console, but some hosts (wine's)
            // draw it as '?': it goes out as the space it stands for.
            out.Char.AsciiChar = static_cast<CHAR>(cell.character == 0 ? ' ' : cell.character);
            out.Attributes = cell.attribute;
        }
    }
    SMALL_RECT area{0, 0, static_cast<SHORT>(Width - 1), static_cast<SHORT>(Height - 1)};
    const BOOL written = WriteConsoleOutputA(Output, Grid.data(), COORD{Width, Height}, COORD{0, 0}, &area);
    WaitForSlot();
    return written ? 1 : 0;
}

bool KeyWaiting() {
    if (StopAsked.load(std::memory_order_acquire)) return true;
    if (KeyCount == 0) TakeInput();
    return KeyCount > 0;
}

int ReadKey() {
    if (StopAsked.load(std::memory_order_acquire)) return EscapeKey;
    if (KeyCount == 0) TakeInput();
    if (KeyCount == 0) return 0;
    const int key = Keys[KeyHead];
    KeyHead = (KeyHead + 1) % Keys.size();
    --KeyCount;
    return key;
}

void RestoreConsole() {
    if (!Taken) return;
    Taken = false;
    if (OwnBuffer) {
        SetConsoleActiveScreenBuffer(Found);
        CloseHandle(Output);
    } else {
        SizeBuffer(Found, FoundInfo.dwSize, FoundInfo.srWindow);
        SetConsoleCursorInfo(Found, &FoundCursor);
    }
    Output = INVALID_HANDLE_VALUE;
    if (InputModeSaved) SetConsoleMode(Input, FoundInputMode);
    if (TitleSaved) SetConsoleTitleA(FoundTitle.data());
    if (FoundCodePage != 0) SetConsoleOutputCP(FoundCodePage);
    if (PeriodSet) timeEndPeriod(1);
    PeriodSet = false;
    SetEvent(Restored);
}

}  // namespace platform::console
