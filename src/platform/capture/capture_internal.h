#pragma once
// What the capture's files share: the output file being written, the one
// packet that carries encoded data to it, and the error line. Only the
// capture backend includes this header.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "platform/capture/capture.h"
#include "platform/capture/containers.h"
#include "platform/capture/picture_rows.h"

namespace platform::capture::detail {

// The muxer writing the temporary file; nullptr when no capture is open.
extern AVFormatContext* Output;

// Sets the error line (one line, no newline) and returns it.
[[gnu::format(printf, 1, 2)]] const char* Fail(const char* format, ...);
// "what: FFmpeg's text for error".
const char* FailWith(const char* what, int error);
// A failed write: "cannot write PATH: reason".
const char* WriteFailed(int error);

// Sends frame (nullptr: the end) to encoder and writes every packet it
// gives back into stream, interleaved with the other stream's.
const char* EncodeAndWrite(AVCodecContext* encoder, AVStream* stream, const AVFrame* frame);

// The video stream: Open adds the stream to Output and starts its encoder;
// Encode draws the cells into the next frame; Drain sends the end; Close
// frees everything (safe when nothing is open).
const char* OpenVideo(const Settings& settings, const Container& container, display::CellFontView font);
const char* EncodeVideo(const display::ConsoleCell* cells);
const char* DrainVideo();
void CloseVideo();
const char* VideoName();
FrameSize VideoSize();

// The audio stream, the same way; Encode takes interleaved stereo floats.
const char* OpenAudio(const Container& container);
const char* EncodeAudio(const float* samples, int frames);
const char* DrainAudio();
void CloseAudio();
const char* AudioName();

}  // namespace platform::capture::detail
