#pragma once
// One scratch region with three users that never overlap in time: the
// start-up load buffer, the ScratchScreen that some scenes rewrite whole
// every frame, and the depth sort's first index list. Nothing in it survives
// from one use to the next.

#include <array>
#include <cstdint>
#include <span>

#include "display/canvas.h"

namespace display {

// Large enough for the tallest picture file.
inline constexpr int LoadBufferBytes = 73920;
inline constexpr int SortListEntries = 4096;

// Stored as int32 so the sort list is a real int32 array; the byte views
// below are allowed to alias it.
extern std::array<std::int32_t, LoadBufferBytes / 4> ScratchRegion;

inline std::span<std::uint8_t, LoadBufferBytes> LoadBuffer() {
    return std::span<std::uint8_t, LoadBufferBytes>(reinterpret_cast<std::uint8_t*>(ScratchRegion.data()),
                                                    LoadBufferBytes);
}

inline std::span<std::uint8_t, TextScreenBytes> ScratchScreen() {
    return LoadBuffer().first<TextScreenBytes>();
}

inline std::span<std::int32_t, SortListEntries> SortScratchA() {
    return std::span<std::int32_t, LoadBufferBytes / 4>(ScratchRegion).first<SortListEntries>();
}

}  // namespace display
