#pragma once
// The containers a capture writes, found by the file name's extension, and
// the FFmpeg muxer and encoders each one uses. A table read top to bottom.
//
// Video is H.264 (libx264) in both containers, or FFV1 with --lossless,
// which only Matroska carries among these. Audio is AAC in MP4 (what every
// MP4 player expects) and FLAC in Matroska: the soundtrack exactly, as
// rendered, for a file meant to be kept or edited.

#include <string_view>

namespace platform::capture {

struct Container {
    const char* extension;        // lower case, with the dot
    const char* muxer;            // FFmpeg's short name for the muxer
    const char* videoEncoder;     // FFmpeg's encoder names
    const char* losslessEncoder;  // nullptr: --lossless is refused
    const char* audioEncoder;
};

inline constexpr Container Containers[] = {
    {".mp4", "mp4", "libx264", nullptr, "aac"},
    {".mkv", "matroska", "libx264", "ffv1", "flac"},
};

// The container for this file name (its extension compared without regard
// to case), or nullptr.
constexpr const Container* FindContainer(std::string_view path) {
    for (const Container& container : Containers) {
        const std::string_view extension(container.extension);
        if (path.size() <= extension.size()) continue;
        const std::string_view tail = path.substr(path.size() - extension.size());
        bool same = true;
        for (std::size_t i = 0; i < extension.size(); ++i) {
            const char c = tail[i] >= 'A' && tail[i] <= 'Z' ? static_cast<char>(tail[i] - 'A' + 'a') : tail[i];
            same = same && c == extension[i];
        }
        // A bare ".mp4" names no file, only an extension.
        if (same && path[path.size() - extension.size() - 1] != '/') return &container;
    }
    return nullptr;
}

static_assert(FindContainer("show.MKV") == &Containers[1]);
static_assert(FindContainer(".mp4") == nullptr && FindContainer("dir/.mp4") == nullptr);
static_assert(FindContainer("show.avi") == nullptr && FindContainer("show.mp4.part") == nullptr);

}  // namespace platform::capture
