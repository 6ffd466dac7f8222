#include "platform/terminal/keyboard.h"

#include <array>
#include <cstddef>

namespace platform::terminal {

namespace {

constexpr char Esc = 0x1b;

// A small ring; keys beyond it in one read are dropped (one is read a frame).
std::array<int, 64> Queue;
std::size_t Head = 0;
std::size_t Count = 0;

void Push(int key) {
    if (Count == Queue.size()) return;
    Queue[(Head + Count) % Queue.size()] = key;
    ++Count;
}

bool IsCsiFinal(unsigned char c) { return c >= 0x40 && c <= 0x7e; }

// A kitty report CSI code [; modifiers [: event]] u, parameters in text.
int KittyKey(std::span<const char> parameters) {
    int code = 0;
    int modifiers = 1;
    std::size_t i = 0;
    for (; i < parameters.size() && parameters[i] >= '0' && parameters[i] <= '9'; ++i) {
        code = code * 10 + (parameters[i] - '0');
        if (code > 0x10ffff) return OtherKeyCode;
    }
    // Skip alternate key codes (":shifted:base").
    while (i < parameters.size() && parameters[i] != ';') ++i;
    if (i < parameters.size()) {
        modifiers = 0;
        for (++i; i < parameters.size() && parameters[i] >= '0' && parameters[i] <= '9'; ++i) {
            modifiers = modifiers * 10 + (parameters[i] - '0');
            if (modifiers > 255) return OtherKeyCode;
        }
    }
    const int pressed = modifiers - 1;  // bit 0 shift, bit 1 alt, bit 2 ctrl
    if (pressed == 0) return code < 128 ? code : OtherKeyCode;
    if (pressed == 4 && code >= 'a' && code <= 'z') return code & 0x1f;
    return OtherKeyCode;
}

// Length of a UTF-8 sequence from its lead byte (1 for anything odd).
std::size_t Utf8Length(unsigned char lead) {
    if (lead >= 0xf0 && lead < 0xf8) return 4;
    if (lead >= 0xe0) return lead < 0xf0 ? 3 : 1;
    if (lead >= 0xc0) return 2;
    return 1;
}

}  // namespace

void DecodeKeys(std::span<const char> bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c != Esc) {
            const std::size_t length = Utf8Length(c);
            Push(length == 1 && c < 0x80 ? c : OtherKeyCode);
            i += length;
            continue;
        }
        // ESC at the end of what was waiting, or before another ESC: the key itself.
        if (i + 1 == bytes.size() || bytes[i + 1] == Esc) {
            Push(EscapeKeyCode);
            ++i;
            continue;
        }
        if (bytes[i + 1] == '[') {
            std::size_t end = i + 2;
            while (end < bytes.size() && !IsCsiFinal(static_cast<unsigned char>(bytes[end]))) ++end;
            if (end < bytes.size() && bytes[end] == 'u') {
                Push(KittyKey(bytes.subspan(i + 2, end - i - 2)));
            } else {
                Push(OtherKeyCode);  // arrows, function keys, or a cut-off sequence
            }
            i = end + 1;
            continue;
        }
        // ESC O x (keypad, F1-F4) or ESC <key> (Alt+key): one other key.
        i += bytes[i + 1] == 'O' ? 3 : 1 + Utf8Length(static_cast<unsigned char>(bytes[i + 1]));
        Push(OtherKeyCode);
    }
}

bool KeyQueued() { return Count > 0; }

int PopKey() {
    if (Count == 0) return 0;
    const int key = Queue[Head];
    Head = (Head + 1) % Queue.size();
    --Count;
    return key;
}

void ClearKeys() {
    Head = 0;
    Count = 0;
}

}  // namespace platform::terminal
