#pragma once
// The capture's progress bar and summary line.

#include <cstdint>
#include <span>

namespace shell {

struct CaptureProgress {
    std::int64_t done;     // frames written
    std::int64_t total;    // frames expected (an estimate: 0 when unknown)
    int framesPerSecond;   // of the video
    double elapsed;        // seconds of wall time so far
};

// The bar, one line without its newline, at most 79 columns:
// " 43% [#########...........] frame 4700/10906  5.2x real time  0:21 left".
// Percent and time left are clamped to the estimate. Writes a terminated
// string into out (cut short if out is too small).
void FormatProgress(const CaptureProgress& progress, std::span<char> out);

// "M:SS" (or "H:MM:SS") of whole seconds, rounded up.
void FormatDuration(double seconds, std::span<char> out);

}  // namespace shell
