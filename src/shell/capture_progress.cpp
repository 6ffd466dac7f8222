/*
 * Formats the capture's progress line and durations into caller buffers through snprintf, so each
 * result ends terminated and is cut short when the buffer is small. FormatProgress calls
 * FormatDuration for the time left, which it estimates from the mean wall time per written frame.
 */
#include "shell/capture_progress.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace shell {

namespace {

constexpr int BarWidth = 20;

}  // namespace

void FormatDuration(double seconds, std::span<char> out) {
    if (out.empty()) return;
    // Rounded up, negatives as 0: 59.2 s becomes 60, shown "1:00".
    const auto whole = static_cast<long long>(std::ceil(std::max(0.0, seconds)));
    // From an hour on, hours appear: 3725 s gives "1:02:05".
    if (whole >= 3600) {
        std::snprintf(out.data(), out.size(), "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    } else {
        std::snprintf(out.data(), out.size(), "%lld:%02lld", whole / 60, whole % 60);
    }
}

void FormatProgress(const CaptureProgress& progress, std::span<char> out) {
    if (out.empty()) return;
    // Raising total to done keeps an undercounting estimate from showing past 100%.
    const std::int64_t total = std::max(progress.total, progress.done);
    const double fraction = total > 0 ? static_cast<double>(progress.done) / static_cast<double>(total) : 0.0;
    std::array<char, BarWidth + 1> bar{};
    // Truncated: 0.43 of 20 columns is 8.6, so 8 '#'.
    const int filled = static_cast<int>(fraction * BarWidth);
    for (int i = 0; i < BarWidth; ++i) bar[static_cast<std::size_t>(i)] = i < filled ? '#' : '.';
    const double videoSeconds = static_cast<double>(progress.done) / progress.framesPerSecond;
    const double speed = progress.elapsed > 0 ? videoSeconds / progress.elapsed : 0.0;
    std::array<char, 16> left{};
    if (progress.done > 0 && total > progress.done) {
        const double perFrame = progress.elapsed / static_cast<double>(progress.done);
        FormatDuration(perFrame * static_cast<double>(total - progress.done), left);
    } else {
        // Nothing written yet, or the estimate reached, shows "0:00" left.
        FormatDuration(0, left);
    }
    std::snprintf(out.data(), out.size(), "%3d%% [%s] frame %lld/%lld  %.1fx real time  %s left",
                  static_cast<int>(fraction * 100), bar.data(), static_cast<long long>(progress.done),
                  static_cast<long long>(total), speed, left.data());
}

}  // namespace shell
