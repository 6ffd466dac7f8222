#pragma once
// 16.16 fixed-point helpers shared by the renderer and the effects.
// All arithmetic wraps in two's complement (the build passes -fwrapv).

#include <cmath>
#include <cstdint>

namespace math {

// Signed 16.16 value: raw / 65536. 1.0 is FixedOne.
using Fixed = std::int32_t;
inline constexpr Fixed FixedOne = 65536;

// Returns floor(a * b / 65536) truncated to 32 bits: the full 64-bit product
// shifted right arithmetically, no rounding term, no saturation.
constexpr Fixed FixMul(Fixed a, Fixed b) {
    return static_cast<Fixed>(static_cast<std::uint32_t>(
        (static_cast<std::int64_t>(a) * static_cast<std::int64_t>(b)) >> 16));
}

// Returns trunc((a << 16) / b) truncated to 32 bits. b must not be 0; every
// caller guarantees that (the projection substitutes 1 for a zero divisor).
constexpr Fixed FixDiv(Fixed a, Fixed b) {
    const std::int64_t wide = static_cast<std::int64_t>(
        static_cast<std::uint64_t>(static_cast<std::int64_t>(a)) << 16);
    return static_cast<Fixed>(static_cast<std::uint32_t>(wide / static_cast<std::int64_t>(b)));
}

// Returns floor(x + 0.5): halves round towards positive infinity.
inline std::int32_t RoundToInt(double x) {
    return static_cast<std::int32_t>(std::floor(x + 0.5));
}

}  // namespace math
