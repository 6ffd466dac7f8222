#include "cloud_texture.h"

#include <algorithm>
#include <array>

namespace art {
namespace {

constexpr std::uint32_t CloudSeed = 0x56454C4Du;  // fixed: the texture never changes between builds
constexpr int OctaveCount = 6;
constexpr int CoarsestCell = 64;  // lattice spacing of the first octave, a divisor of CloudSize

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

    // Stretch to the grey range, clipping the thinnest percent at either end
    // so the mid intensities carry most of the picture.
    std::vector<std::int64_t> sorted = sum;
    std::sort(sorted.begin(), sorted.end());
    const std::int64_t low = sorted[sorted.size() / 100];
    const std::int64_t high = sorted[sorted.size() - 1 - sorted.size() / 100];
    std::vector<std::uint8_t> texture(sum.size());
    const std::int64_t span = std::max<std::int64_t>(high - low, 1);
    for (std::size_t i = 0; i < sum.size(); ++i) {
        const std::int64_t v = std::clamp(sum[i], low, high);
        texture[i] = static_cast<std::uint8_t>(CloudLowGrey + (v - low) * (CloudHighGrey - CloudLowGrey + 1) / (span + 1));
    }
    return texture;
}

}  // namespace art
