// The capture's driver. It runs the show the way frames mode does, on the
// headless backend with the clock and the music position set for every
// frame, only the script is made here: the clock is the video frame's tick
// (capture_schedule.h) and the position is read from the music rendered
// offline in step with it. So a captured frame is the frames-mode record of
// the same tick and position, and the same frame the real-time show
// presents when its music is there at that tick.
//
// - Every frame from the start is drawn, even before --from: which scene
//   restarts its clock when depends on every frame before.
// - The audio is rendered from the start too; what falls between --from and
//   --to (or the music's end) goes into the file, in step with the frames.
// - A frame that presents nothing (the show has passed its last scene)
//   repeats the last picture: the show's closing black stays on screen
//   while the closing pattern of the music fades out. Frames go on until
//   the music ends, so the whole show's file ends with its music.

#include "shell/capture_mode.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

#include "assets/data_files.h"
#include "display/cell_font.h"
#include "platform/capture/capture.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/printable.h"
#include "shell/capture_progress.h"
#include "shell/capture_schedule.h"
#include "shell/frames_mode.h"
#include "music/music.h"
#include "music/music_probe.h"

namespace shell {

namespace {

static_assert(CaptureAudioRate == platform::capture::AudioRate);
static_assert(DefaultCaptureScale == platform::capture::DefaultScale && MaxCaptureScale == platform::capture::MaxScale);

using Clock = std::chrono::steady_clock;

// Audio is rendered and handed to the encoder this many frames at a time.
constexpr int ChunkFrames = 4096;
std::array<float, ChunkFrames * platform::capture::AudioChannels> Chunk{};

// The progress bar is redrawn at most this often.
constexpr auto ProgressInterval = std::chrono::milliseconds(200);

volatile std::sig_atomic_t StopSignal = 0;
void NoteStopSignal(int signal) { StopSignal = signal; }

struct AudioState {
    std::int64_t rendered = 0;   // samples of the show rendered so far
    std::int64_t songEnd = -1;   // where the music ended (-1: not yet)
    std::int64_t from = 0;       // the file's audio: samples [from, to)
    std::int64_t to = std::numeric_limits<std::int64_t>::max();
};

// Renders the music up to sample target, writing what lies in the file's
// range (and before the music's end) into it.
const char* AdvanceMusic(AudioState& audio, std::int64_t target) {
    while (audio.rendered < target) {
        const int frames = static_cast<int>(std::min<std::int64_t>(ChunkFrames, target - audio.rendered));
        const int song = music::RenderOffline(Chunk.data(), frames);
        if (audio.songEnd < 0 && music::OfflineSongEnded()) audio.songEnd = audio.rendered + song;
        const std::int64_t first = std::max(audio.rendered, audio.from);
        // Nothing after the music's end: the file ends with it.
        const std::int64_t to = audio.songEnd >= 0 ? std::min(audio.to, audio.songEnd) : audio.to;
        const std::int64_t end = std::min(audio.rendered + frames, to);
        if (first < end) {
            const float* samples = Chunk.data() + (first - audio.rendered) * platform::capture::AudioChannels;
            if (const char* error = platform::capture::WriteAudio(samples, static_cast<int>(end - first))) return error;
        }
        audio.rendered += frames;
    }
    return nullptr;
}

// Renders until the music ends (the player stops at the end of the order
// list and at a loop back, so it always does).
const char* FinishMusic(AudioState& audio) {
    while (audio.songEnd < 0) {
        if (const char* error = AdvanceMusic(audio, audio.rendered + ChunkFrames)) return error;
    }
    return nullptr;
}

class ProgressBar {
  public:
    ProgressBar(bool shown, std::int64_t total, int fps) : shown_(shown), total_(total), fps_(fps) {}

    void Update(std::int64_t done, bool force = false) {
        if (!shown_) return;
        const Clock::time_point now = Clock::now();
        if (!force && now - lastDrawn_ < ProgressInterval) return;
        lastDrawn_ = now;
        std::array<char, 96> line{};
        FormatProgress({done, total_, fps_, Seconds()}, line);
        std::fprintf(stderr, "\r%s\033[K", line.data());
        std::fflush(stderr);
    }

    void Clear() {
        if (shown_) std::fputs("\r\033[K", stderr);
    }

    double Seconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

  private:
    bool shown_;
    std::int64_t total_;
    int fps_;
    Clock::time_point start_ = Clock::now();
    Clock::time_point lastDrawn_{};
};

// The library's length of the song is an estimate: a --from this far past
// it is refused before anything is drawn; one nearer is found out by the
// capture itself.
constexpr std::int64_t SongLengthSlackMs = 1000;
constexpr const char* NothingToCapture = "nothing to capture: --from is past the end of the music";

int Fail(const char* line) {
    std::fprintf(stderr, "glyphwerk: %s\n", line);
    return 1;
}

platform::capture::Settings SettingsOf(const Options& options) {
    return {.path = options.capturePath.c_str(),
            .scale = options.scale,
            .aspect = options.aspect4x3 ? platform::window::Aspect::Monitor4x3
                                        : platform::window::Aspect::Square16x10,
            .framesPerSecond = options.framesPerSecond,
            .lossless = options.lossless};
}

void Summarise(const Options& options, std::int64_t frames, double seconds) {
    const platform::capture::Description what = platform::capture::Describe();
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(options.capturePath, error);
    const double megabytes = error ? 0.0 : static_cast<double>(bytes) / 1e6;
    const double length = static_cast<double>(frames) / options.framesPerSecond;
    std::array<char, 16> took{};
    FormatDuration(seconds, took);
    std::fprintf(stderr, "glyphwerk: wrote %s: %.2f s of %dx%d at %d fps, %s and %s, %.1f MB, in %s (%.1fx real time)\n",
                 platform::Printable(options.capturePath).c_str(), length, what.width, what.height,
                 options.framesPerSecond, what.video, what.audio, megabytes, took.data(),
                 seconds > 0 ? length / seconds : 0.0);
}

// The capture proper, once the file is open and the show started.
const char* Record(const Options& options, ProgressBar& progress, std::int64_t firstFrame, std::int64_t endFrame,
                   std::int64_t& written) {
    const int fps = options.framesPerSecond;
    AudioState audio;
    audio.from = CaptureFrameSample(firstFrame, fps);
    if (endFrame != std::numeric_limits<std::int64_t>::max()) audio.to = CaptureFrameSample(endFrame, fps);
    written = 0;
    for (std::int64_t k = 0; k < endFrame; ++k) {
        if (StopSignal != 0) return "stopped";
        const std::uint32_t tick = CaptureFrameTick(k, fps);
        const std::int64_t target = CaptureTickSamples(tick);
        if (const char* error = AdvanceMusic(audio, target)) return error;
        // No frame starts once the music has ended.
        if (audio.songEnd >= 0 && audio.songEnd <= target) break;
        const std::uint32_t position = music::RenderedOffline();
        RunScriptedFrame(tick, static_cast<int>(position >> 16), static_cast<int>(position & 0xffff));
        if (k < firstFrame) continue;
        if (const char* error = platform::capture::WriteFrame(platform::headless::LastCells().data())) return error;
        progress.Update(++written);
    }
    if (written == 0) return NothingToCapture;
    // The audio to the end of the last frame, or to the music's end.
    if (audio.to == std::numeric_limits<std::int64_t>::max()) {
        if (const char* error = FinishMusic(audio)) return error;
        audio.to = audio.songEnd;
    } else if (audio.songEnd >= 0) {
        audio.to = std::min(audio.to, audio.songEnd);
    }
    return AdvanceMusic(audio, audio.to);
}

}  // namespace

int RunCapture(const Options& options) {
    const platform::capture::Settings settings = SettingsOf(options);
    if (!platform::capture::Available()) return Fail(platform::capture::Open(settings, display::CellFont));
    if (!(assets::CheckDataFiles(false) && assets::CheckCellFont())) return 1;
    const std::string modulePath = assets::DataPath(music::ModulePath);
    if (const std::string problem = music::ModuleProblem(modulePath); !problem.empty()) {
        std::fprintf(stderr, "glyphwerk: --capture needs the music: %s: %s\n", platform::Printable(modulePath).c_str(),
                     platform::Printable(problem).c_str());
        return 1;
    }

    platform::UseBackend(platform::Backend::Headless);
    StartScripted(0);
    if (music::MusicStartOffline(music::ModulePath, platform::capture::AudioRate) == 0) {
        std::fprintf(stderr, "glyphwerk: --capture needs the music: %s\n",
                     platform::Printable(music::MusicStartError()).c_str());
        return 1;
    }
    // The music's length is known now: a start past it is refused before
    // the file is made and the show drawn up to it.
    const double songSeconds = music::OfflineSongSeconds();
    if (options.fromMs > static_cast<std::int64_t>(songSeconds * 1000) + SongLengthSlackMs) {
        music::MusicFree();
        // The start as given, to the millisecond, without trailing zeros.
        std::array<char, 32> from{};
        std::snprintf(from.data(), from.size(), "%.3f", static_cast<double>(options.fromMs) / 1000);
        std::string_view shown(from.data());
        while (shown.back() == '0') shown.remove_suffix(1);
        if (shown.back() == '.') shown.remove_suffix(1);
        std::fprintf(stderr, "glyphwerk: nothing to capture: --from %.*s is past the end of the music (%.1f s)\n",
                     static_cast<int>(shown.size()), shown.data(), songSeconds);
        return 2;
    }
    if (const char* error = platform::capture::Open(settings, display::CellFont)) {
        music::MusicFree();
        return Fail(error);
    }
    // Ctrl+C, kill or a closed terminal stop the capture at the next frame,
    // and the temporary file goes with it.
    std::signal(SIGINT, NoteStopSignal);
    std::signal(SIGTERM, NoteStopSignal);
#ifdef SIGHUP
    std::signal(SIGHUP, NoteStopSignal);
#endif

    const int fps = options.framesPerSecond;
    const std::int64_t firstFrame = CaptureFrameAt(options.fromMs, fps);
    const std::int64_t endFrame =
        options.toMs == NoEnd ? std::numeric_limits<std::int64_t>::max() : CaptureFrameAt(options.toMs, fps);
    const auto songFrames = static_cast<std::int64_t>(std::ceil(music::OfflineSongSeconds() * fps));
    const std::int64_t expected = std::max<std::int64_t>(0, std::min(endFrame, songFrames) - firstFrame);
    ProgressBar progress(!options.quiet && isatty(fileno(stderr)), expected, fps);

    std::int64_t written = 0;
    const char* error = Record(options, progress, firstFrame, endFrame, written);
    if (error == nullptr) {
        progress.Update(written, true);
        error = platform::capture::Finish();
    }
    progress.Clear();
    music::MusicFree();
    if (error != nullptr) {
        platform::capture::Abandon();
        if (StopSignal != 0) {
            std::fprintf(stderr, "glyphwerk: capture stopped by a signal; %s not written\n",
                         platform::Printable(options.capturePath).c_str());
            return 128 + StopSignal;
        }
        Fail(error);
        return error == NothingToCapture ? 2 : 1;
    }
    if (!options.quiet) Summarise(options, written, progress.Seconds());
    return 0;
}

}  // namespace shell
