#pragma once
// The capture backend: the show's pictures and music written into a video
// file instead of shown. It presents nothing and plays nothing: the caller
// hands it each video frame's cells and the audio in step, and it encodes
// them (H.264 or FFV1 video, AAC or FLAC audio) through FFmpeg's libraries.
// The file appears under its name only when Finish succeeds; until then it
// is written to a hidden temporary name beside it, which every failure
// removes. In a build without the libraries Open only says so.

#include <cstdint>

#include "display/canvas.h"
#include "display/cell_font.h"
#include "platform/window/letterbox.h"

namespace platform::capture {

// The audio the caller hands over: interleaved stereo float at this rate.
inline constexpr int AudioRate = 48000;
inline constexpr int AudioChannels = 2;

inline constexpr int DefaultScale = 2;
// 6x is 3840 pixels wide, as wide as common screens go.
inline constexpr int MaxScale = 6;

struct Settings {
    const char* path = nullptr;  // the file to write; its extension picks the container
    int scale = DefaultScale;    // the 640x400 picture enlarged by this whole number
    window::Aspect aspect = window::Aspect::Square16x10;
    int framesPerSecond = 60;
    bool lossless = false;       // FFV1 video (in .mkv only)
};

// False in a build without the video libraries.
bool Available();

// Opens the encoders and the temporary file, drawing with font (kept by
// the caller until Finish or Abandon). Returns nullptr, or one line saying
// what is wrong (nothing is then left on disk).
const char* Open(const Settings& settings, display::CellFontView font);

// Appends one video frame showing these cells.
const char* WriteFrame(const display::ConsoleCell* cells);

// Appends frames of audio (2 * frames floats, interleaved stereo at
// AudioRate) to the soundtrack.
const char* WriteAudio(const float* samples, int frames);

// Drains the encoders, completes the file and gives it its name. On an
// error nothing is left on disk.
const char* Finish();

// Stops and removes the temporary file; nothing reaches the final name.
// Safe after an error and when nothing is open.
void Abandon();

// What was written, for the summary line (valid after Open).
struct Description {
    int width;
    int height;
    const char* video;  // "H.264", "FFV1"
    const char* audio;  // "AAC", "FLAC"
};
Description Describe();

struct Container;
namespace testing {
// Makes Open use this container whatever the file's name (nullptr: by the
// name again), to reach what a build of FFmpeg may lack. Builds with the
// libraries only.
void UseContainer(const Container* container);
}  // namespace testing

}  // namespace platform::capture
