/*
 * Keeps the headless backend in file-local state: a tick the caller sets, a copy of the last
 * written frame with a count of writes, and a 64-slot key ring that PushKey fills and ReadKey
 * drains; Reset empties all of it.
 */
#include "platform/headless/headless.h"

#include <algorithm>
#include <array>

namespace platform::headless {

namespace {

std::uint32_t CurrentTick = 0;
display::CellBuffer Stored{};
int Writes = 0;

// A small ring of pending key codes; tests never queue more than a few.
std::array<int, 64> Keys{};
std::size_t KeyHead = 0;
std::size_t KeyTail = 0;

}  // namespace

void SetTick(std::uint32_t tick) { CurrentTick = tick; }
std::uint32_t Tick() { return CurrentTick; }

const display::CellBuffer& LastCells() { return Stored; }
int WriteCount() { return Writes; }

void PushKey(int key) {
    // Head and tail only ever grow and are taken modulo 64 for the slot; their difference is the
    // queue length, so a push while 64 keys are pending is dropped.
    if (KeyTail - KeyHead < Keys.size()) {
        Keys[KeyTail++ % Keys.size()] = key;
    }
}

void Reset() {
    CurrentTick = 0;
    Stored = {};
    Writes = 0;
    KeyHead = KeyTail = 0;
}

void SetConsoleTitle(const char*) {}
void SetupConsole(int, int) {}

int WriteConsoleCells(const display::ConsoleCell* cells) {
    std::copy_n(cells, display::CellCount, Stored.begin());
    ++Writes;
    return 1;
}

bool KeyWaiting() { return KeyHead != KeyTail; }

int ReadKey() {
    if (KeyHead == KeyTail) return 0;
    return Keys[KeyHead++ % Keys.size()];
}

}  // namespace platform::headless
