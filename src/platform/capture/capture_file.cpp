// The capture's file. Rules, in the order a capture meets them:
//
// - The container comes from the file name's extension (containers.h);
//   another extension, or --lossless in a container that cannot carry
//   FFV1, is refused before anything is created.
// - The file is written under a hidden temporary name in the same
//   directory (".NAME.XXXXXX", made with mkstemp so no other file is ever
//   overwritten), then renamed over the final name when it is complete:
//   readers never see half a video, and a capture that fails or is
//   interrupted leaves nothing behind. The same directory keeps the rename
//   atomic; the final file gets the usual permissions (0666 less umask).
// - Every FFmpeg call's result is checked; the first failure becomes the
//   one error line the caller prints, and Abandon removes the file.
// - FFmpeg's own logging is off: its lines would interleave with the
//   progress bar, and every failure is reported once, by us.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

#include "platform/capture/capture_internal.h"
#include "platform/printable.h"

namespace platform::capture {

namespace detail {

AVFormatContext* Output = nullptr;

namespace {

std::array<char, 1024> ErrorLine{};
AVPacket* Packet = nullptr;
std::string FinalPath;
std::string TempPath;
const Container* ContainerOverride = nullptr;  // tests: what a build may lack

const Container* ChooseContainer(const char* path) {
    return ContainerOverride != nullptr ? ContainerOverride : FindContainer(path);
}

// Where the temporary file goes: ".NAME.XXXXXX" beside the final name,
// NAME cut short so the whole stays within a file name's limit.
constexpr std::size_t MaxTempStem = 200;

std::string TempTemplate(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return directory + "." + name.substr(0, MaxTempStem) + ".XXXXXX";
}

// Creates the temporary file with the permissions a new file would get.
const char* CreateTempFile() {
    std::string pattern = TempTemplate(FinalPath);
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return Fail("cannot write %s: %s", Printable(FinalPath).c_str(), std::strerror(errno));
    TempPath = pattern;
    const mode_t mask = umask(0);
    umask(mask);
    const int chmodFailed = fchmod(fd, 0666 & ~mask);
    const int error = errno;
    close(fd);
    if (chmodFailed != 0) return Fail("cannot write %s: %s", Printable(FinalPath).c_str(), std::strerror(error));
    return nullptr;
}

const char* OpenFile(const Settings& settings, const Container& container, display::CellFontView font) {
    FinalPath = settings.path;
    struct stat existing{};
    if (stat(settings.path, &existing) == 0 && S_ISDIR(existing.st_mode)) {
        return Fail("cannot write %s: %s", Printable(FinalPath).c_str(), std::strerror(EISDIR));
    }
    const AVOutputFormat* format = av_guess_format(container.muxer, nullptr, nullptr);
    if (format == nullptr) return Fail("this build of FFmpeg cannot write %s files", container.muxer);
    if (const char* error = CreateTempFile()) return error;
    // "file:" so that a name with a colon is never taken for a protocol.
    const std::string url = "file:" + TempPath;
    int result = avformat_alloc_output_context2(&Output, format, nullptr, url.c_str());
    if (result < 0) return FailWith("cannot start the muxer", result);
    Packet = av_packet_alloc();
    if (Packet == nullptr) return FailWith("cannot start the muxer", AVERROR(ENOMEM));
    if (const char* error = OpenVideo(settings, container, font)) return error;
    if (const char* error = OpenAudio(container)) return error;
    result = avio_open(&Output->pb, url.c_str(), AVIO_FLAG_WRITE);
    if (result < 0) return WriteFailed(result);
    AVDictionary* options = nullptr;
    // MP4: the index goes in front when the file is complete, so players
    // and browsers can start before they have the whole file.
    if (std::strcmp(container.muxer, "mp4") == 0) av_dict_set(&options, "movflags", "+faststart", 0);
    result = avformat_write_header(Output, &options);
    av_dict_free(&options);
    if (result < 0) return WriteFailed(result);
    return nullptr;
}

}  // namespace

const char* Fail(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(ErrorLine.data(), ErrorLine.size(), format, args);
    va_end(args);
    return ErrorLine.data();
}

const char* FailWith(const char* what, int error) {
    std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
    av_strerror(error, text.data(), text.size());
    return Fail("%s: %s", what, text.data());
}

const char* WriteFailed(int error) {
    std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
    av_strerror(error, text.data(), text.size());
    return Fail("cannot write %s: %s", Printable(FinalPath).c_str(), text.data());
}

const char* EncodeAndWrite(AVCodecContext* encoder, AVStream* stream, const AVFrame* frame) {
    int result = avcodec_send_frame(encoder, frame);
    if (result < 0) return FailWith("the encoder refused a frame", result);
    while (true) {
        result = avcodec_receive_packet(encoder, Packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return nullptr;
        if (result < 0) return FailWith("the encoder failed", result);
        av_packet_rescale_ts(Packet, encoder->time_base, stream->time_base);
        Packet->stream_index = stream->index;
        // Takes the packet's data and leaves it blank for the next one.
        result = av_interleaved_write_frame(Output, Packet);
        if (result < 0) return WriteFailed(result);
    }
}

namespace {

// Everything but the file on disk.
void CloseAll() {
    if (Output != nullptr && Output->pb != nullptr) avio_closep(&Output->pb);
    avformat_free_context(Output);
    Output = nullptr;
    CloseVideo();
    CloseAudio();
    av_packet_free(&Packet);
}

}  // namespace

}  // namespace detail

using namespace detail;

namespace testing {
void UseContainer(const Container* container) { ContainerOverride = container; }
}  // namespace testing

bool Available() { return true; }

const char* Open(const Settings& settings, display::CellFontView font) {
    Abandon();
    av_log_set_level(AV_LOG_QUIET);
    const Container* container = ChooseContainer(settings.path);
    if (container == nullptr) {
        return Fail("%s: not a container the capture writes (use a name ending in .mp4 or .mkv)",
                    Printable(settings.path).c_str());
    }
    if (settings.lossless && container->losslessEncoder == nullptr) {
        return Fail("--lossless: FFV1 video goes in .mkv files, not %s", container->extension);
    }
    if (const char* error = OpenFile(settings, *container, font)) {
        // The line stays in ErrorLine, which Abandon does not touch.
        Abandon();
        return error;
    }
    return nullptr;
}

const char* WriteFrame(const display::ConsoleCell* cells) { return EncodeVideo(cells); }

const char* WriteAudio(const float* samples, int frames) { return EncodeAudio(samples, frames); }

const char* Finish() {
    const char* error = DrainVideo();
    if (error == nullptr) error = DrainAudio();
    if (error == nullptr) {
        const int result = av_write_trailer(Output);
        if (result < 0) error = WriteFailed(result);
    }
    if (error == nullptr) {
        const int result = avio_closep(&Output->pb);
        if (result < 0) error = WriteFailed(result);
    }
    if (error == nullptr && std::rename(TempPath.c_str(), FinalPath.c_str()) != 0) {
        error = Fail("cannot write %s: %s", Printable(FinalPath).c_str(), std::strerror(errno));
    }
    if (error != nullptr) {
        Abandon();
        return error;
    }
    TempPath.clear();
    CloseAll();
    return nullptr;
}

void Abandon() {
    CloseAll();
    if (!TempPath.empty()) unlink(TempPath.c_str());
    TempPath.clear();
}

Description Describe() {
    const FrameSize size = VideoSize();
    return {size.width, size.height, VideoName(), AudioName()};
}

}  // namespace platform::capture
