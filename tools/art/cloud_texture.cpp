#include "cloud_texture.h"

#include <algorithm>

namespace art {
namespace {

constexpr std::uint32_t CloudSeed = 0x56454C4Du;  // fixed: the texture never changes between builds
constexpr int OctaveCount = 5;
constexpr int CoarsestCell = 32;  // lattice spacing of the first octave, a divisor of CloudSize

// A 32-bit integer hash (xorshift-multiply mix) of a lattice point.
std::uint32_t HashLattice(std::uint32_t x, std::uint32_t y, std::uint32_t octave) {
    std::uint32_t h = CloudSeed ^ (x * 0x9E3779B1u) ^ (y * 0x85EBCA77u) ^ (octave * 0xC2B2AE3Du);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// Lattice value in 0..65535; coordinates wrap at the octave's period, which
// is what makes the texture tile.
int LatticeValue(int x, int y, int period, int octave) {
    const auto wx = static_cast<std::uint32_t>(x % period);
    const auto wy = static_cast<std::uint32_t>(y % period);
    return static_cast<int>(HashLattice(wx, wy, static_cast<std::uint32_t>(octave)) >> 16);
}

// Smoothstep 3f^2 - 2f^3 of a 16.16 fraction in 0..65536, rounded down.
std::int64_t Fade(std::int64_t f) {
    return (f * f * (3 * 65536 - 2 * f)) >> 32;
}

}  // namespace

std::vector<std::uint8_t> BuildCloudTexture() {
    std::vector<std::int64_t> sum(CloudSize * CloudSize, 0);
    int cell = CoarsestCell;
    std::int64_t amplitude = 1024;
    for (int octave = 0; octave < OctaveCount && cell >= 1; ++octave) {
        const int period = CloudSize / cell;
        for (int y = 0; y < CloudSize; ++y) {
            const int gy = y / cell;
            const std::int64_t fy = Fade(static_cast<std::int64_t>(y % cell) * 65536 / cell);
            for (int x = 0; x < CloudSize; ++x) {
                const int gx = x / cell;
                const std::int64_t fx = Fade(static_cast<std::int64_t>(x % cell) * 65536 / cell);
                const std::int64_t a = LatticeValue(gx, gy, period, octave);
                const std::int64_t b = LatticeValue(gx + 1, gy, period, octave);
                const std::int64_t c = LatticeValue(gx, gy + 1, period, octave);
                const std::int64_t d = LatticeValue(gx + 1, gy + 1, period, octave);
                const std::int64_t top = a * 65536 + (b - a) * fx;
                const std::int64_t bottom = c * 65536 + (d - c) * fx;
                const std::int64_t value = (top * 65536 + (bottom - top) * fy) >> 32;  // 0..65535
                sum[y * CloudSize + x] += value * amplitude;
            }
        }
        cell /= 2;
        amplitude = amplitude * 5 / 9;  // a rough, billowy falloff
    }

    // Equalise: grey levels follow each texel's rank, so every intensity of
    // the remap covers about the same area and each colour ramp shows all
    // of its colours. Ties keep their index order, which keeps it stable.
    std::vector<int> order(sum.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return sum[a] < sum[b]; });
    std::vector<std::uint8_t> texture(sum.size());
    const auto levels = static_cast<std::int64_t>(CloudHighGrey - CloudLowGrey + 1);
    for (std::size_t rank = 0; rank < order.size(); ++rank) {
        texture[order[rank]] =
            static_cast<std::uint8_t>(CloudLowGrey + static_cast<std::int64_t>(rank) * levels /
                                                         static_cast<std::int64_t>(order.size()));
    }
    return texture;
}

}  // namespace art
