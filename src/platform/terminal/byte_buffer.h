#pragma once
// A byte buffer over caller-owned fixed storage: the terminal backend builds
// each frame (and its set-up and restore sequences) in one of these, never on
// the heap, so it can also be used from a signal handler.

#include <cstddef>
#include <cstring>
#include <span>
#include <string_view>

namespace platform::terminal {

struct ByteBuffer {
    char* data;
    std::size_t capacity;
    std::size_t length = 0;
    bool overflowed = false;  // something did not fit and was dropped
};

inline ByteBuffer MakeByteBuffer(std::span<char> storage) { return {storage.data(), storage.size()}; }

// Appends the bytes if all of them fit; otherwise drops them and marks the
// buffer overflowed (callers treat an overflowed frame as lost).
inline void Append(ByteBuffer& out, std::string_view bytes) {
    if (bytes.size() > out.capacity - out.length) {
        out.overflowed = true;
        return;
    }
    // Most pieces are a glyph or a short sequence: a plain loop beats a
    // call, and working on locals keeps the char stores from forcing
    // reloads of the buffer's fields.
    char* to = out.data + out.length;
    const char* from = bytes.data();
    const std::size_t size = bytes.size();
    if (size <= 8) {
        for (std::size_t i = 0; i < size; ++i) to[i] = from[i];
    } else {
        std::memcpy(to, from, size);
    }
    out.length += size;
}

inline void Append(ByteBuffer& out, char c) {
    if (out.length == out.capacity) {
        out.overflowed = true;
        return;
    }
    out.data[out.length++] = c;
}

// Decimal digits of a non-negative value, no leading zeros.
inline void AppendDecimal(ByteBuffer& out, int value) {
    char digits[12];
    int count = 0;
    unsigned v = static_cast<unsigned>(value);
    do {
        digits[count++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (count > 0) Append(out, digits[--count]);
}

inline int DecimalLength(int value) {
    int length = 1;
    while (value >= 10) {
        value /= 10;
        ++length;
    }
    return length;
}

inline std::string_view View(const ByteBuffer& out) { return {out.data, out.length}; }

}  // namespace platform::terminal
