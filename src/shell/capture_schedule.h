#pragma once
// When each video frame of a capture happens, and which audio goes with it.
// Frame k is the frame the show draws at tick k * 1000 / fps (whole
// milliseconds, rounded down) after the start, with the music where it is
// after exactly the audio of those milliseconds has been rendered. In the
// file, frame k starts at k / fps seconds, and so does the audio sample
// k * AudioRate / fps (rounded down). All integer arithmetic, 64-bit.

#include <cstdint>

namespace shell {

inline constexpr std::int64_t CaptureAudioRate = 48000;
static_assert(CaptureAudioRate % 1000 == 0, "a millisecond is a whole number of samples");

// The show's clock for frame k.
constexpr std::uint32_t CaptureFrameTick(std::int64_t k, int fps) { return static_cast<std::uint32_t>(k * 1000 / fps); }

// The audio rendered before the music position of frame k is read.
constexpr std::int64_t CaptureTickSamples(std::uint32_t tick) { return std::int64_t{tick} * (CaptureAudioRate / 1000); }

// The audio sample at which frame k starts in the file's time line.
constexpr std::int64_t CaptureFrameSample(std::int64_t k, int fps) { return k * CaptureAudioRate / fps; }

// The first frame at or after ms milliseconds: ceil(ms * fps / 1000).
constexpr std::int64_t CaptureFrameAt(std::int64_t ms, int fps) { return (ms * fps + 999) / 1000; }

// One row per fact the capture relies on.
static_assert(CaptureFrameTick(1, 60) == 16 && CaptureFrameTick(2, 60) == 33 && CaptureFrameTick(3, 60) == 50,
              "60 fps: ticks are rounded down");
static_assert(CaptureTickSamples(CaptureFrameTick(1, 60)) <= CaptureFrameSample(1, 60),
              "a frame's music is read no later than the frame starts");
static_assert(CaptureFrameAt(1000, 60) == 60 && CaptureFrameAt(1001, 60) == 61 && CaptureFrameAt(0, 60) == 0,
              "--from 1 starts at frame 60");
static_assert(CaptureFrameSample(10906, 60) == 8'724'800, "the whole show's audio fits the 64-bit arithmetic");

}  // namespace shell
