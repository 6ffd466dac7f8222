#include "platform/terminal/keyboard.h"

#include <array>
#include <cstddef>

namespace platform::terminal {

namespace {

constexpr unsigned char Esc = 0x1b;
constexpr unsigned char Bel = 0x07;

// Where the decoder stands between two bytes.
enum class State {
    Ground,        // between keys
    Escape,        // after an ESC: a sequence or the Escape key, not known yet
    Csi,           // ESC [ ...: up to its final byte
    Ss3,           // ESC O: one more byte
    String,        // ESC P, _, ], ^ or X ...: up to BEL or ESC backslash
    StringEscape,  // an ESC inside a string: its end, or a new sequence
};

State Now = State::Ground;
// When the pending ESC was read.
std::int64_t EscapeReadMs = 0;
// A CSI's parameters, kept for kitty key reports; longer ones are no key.
std::array<char, 32> CsiText;
std::size_t CsiLength = 0;
bool CsiTooLong = false;

// Holds every key one read can bring (one byte each at most).
std::array<int, 512> Queue;
std::size_t Head = 0;
std::size_t Count = 0;

void Push(int key) {
    if (Count == Queue.size()) {
        if (key == EscapeKeyCode) Queue[(Head + Count - 1) % Queue.size()] = key;
        return;
    }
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

// A byte between keys. UTF-8: a lead byte is one key, continuation bytes
// belong to it.
void Ground(unsigned char c, std::int64_t nowMs) {
    if (c == Esc) {
        Now = State::Escape;
        EscapeReadMs = nowMs;
    } else if (c < 0x80) {
        Push(c);
    } else if (c >= 0xc0) {
        Push(OtherKeyCode);
    }
}

// The byte after an ESC decides what the ESC began.
void AfterEscape(unsigned char c, std::int64_t nowMs) {
    switch (c) {
    case '[':
        Now = State::Csi;
        CsiLength = 0;
        CsiTooLong = false;
        return;
    case 'O': Now = State::Ss3; return;
    case 'P': case '_': case ']': case '^': case 'X': Now = State::String; return;
    case Esc:
        // Escape pressed twice: the first is the key, the second waits.
        Push(EscapeKeyCode);
        EscapeReadMs = nowMs;
        return;
    default:
        Push(OtherKeyCode);  // Alt+key; a UTF-8 character's rest is skipped as in Ground
        Now = State::Ground;
    }
}

void InCsi(unsigned char c, std::int64_t nowMs) {
    if (c == Esc) {  // a cut-off sequence: the new one starts here
        Ground(c, nowMs);
        return;
    }
    if (!IsCsiFinal(c)) {
        if (CsiLength < CsiText.size()) {
            CsiText[CsiLength++] = static_cast<char>(c);
        } else {
            CsiTooLong = true;
        }
        return;
    }
    Now = State::Ground;
    // Keys have plain parameters; a private marker (< = > ?) starts a reply.
    const bool reply = CsiLength > 0 && CsiText[0] >= 0x3c && CsiText[0] <= 0x3f;
    if (c == 'u' && !CsiTooLong && !reply) {
        Push(KittyKey(std::span<const char>(CsiText.data(), CsiLength)));
    } else {
        // Arrows, function keys; also a terminal's CSI reply, which only
        // counts as "not Escape".
        Push(OtherKeyCode);
    }
}

void Step(unsigned char c, std::int64_t nowMs) {
    switch (Now) {
    case State::Ground: Ground(c, nowMs); return;
    case State::Escape: AfterEscape(c, nowMs); return;
    case State::Csi: InCsi(c, nowMs); return;
    case State::Ss3:
        Now = State::Ground;
        if (c == Esc) {
            Ground(c, nowMs);
        } else {
            Push(OtherKeyCode);  // keypad, F1-F4
        }
        return;
    case State::String:
        if (c == Bel) Now = State::Ground;
        if (c == Esc) {
            Now = State::StringEscape;
            EscapeReadMs = nowMs;
        }
        return;
    case State::StringEscape:
        // ST ends the string; any other byte makes that ESC a new sequence's.
        if (c == '\\') {
            Now = State::Ground;
        } else {
            AfterEscape(c, nowMs);
        }
        return;
    }
}

}  // namespace

void DecodeKeys(std::span<const char> bytes, std::int64_t nowMs) {
    for (const char byte : bytes) Step(static_cast<unsigned char>(byte), nowMs);
    // An ESC with nothing after it for long enough was the key itself, also
    // one inside an unfinished string (Alt+P and the like begin one).
    const bool escapePending = Now == State::Escape || Now == State::StringEscape;
    if (escapePending && nowMs - EscapeReadMs >= EscapeWaitMs) {
        Push(EscapeKeyCode);
        Now = State::Ground;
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
    Now = State::Ground;
}

}  // namespace platform::terminal
