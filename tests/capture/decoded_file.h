#pragma once
// A capture read back through libavformat and libavcodec, as a player
// reads it: what the container says, every video frame as 0x00RRGGBB
// pixels (FFV1's as they are, H.264's converted as its tags say) and the
// audio as interleaved stereo float.

#include <cstdint>
#include <string>
#include <vector>

namespace capture_test {

struct DecodedFile {
    std::string error;  // empty when the file was read
    std::string container;  // libavformat's demuxer name ("mov,mp4,...", "matroska,webm")
    double seconds = 0;     // the container's duration
    int videoStreams = 0;
    int audioStreams = 0;
    std::string videoCodec;
    std::string pixelFormat;
    int width = 0;
    int height = 0;
    double framesPerSecond = 0;  // the stream's average frame rate
    int videoFrames = 0;
    std::vector<std::vector<std::uint32_t>> pictures;  // with keepPictures
    std::string audioCodec;
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> audio;  // interleaved stereo
};

DecodedFile DecodeFile(const std::string& path, bool keepPictures);

}  // namespace capture_test
