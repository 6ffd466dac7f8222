// The helper behind bench/sync_offset.sh: how far the show's pictures are
// from the sound it plays, end to end, through a PulseAudio null sink.
//
//   sync_probe fixture <module path>
//     Writes the fixture module: a silent lead-in on order 0 that jumps to
//     order 8, then orders 8 to 11 of SceneRows rows each with a short
//     square-wave burst (the click) on row 0. Those orders select the four
//     ripple scenes, one colour each, so the first frame of every new scene
//     is told by its colours alone.
//
//   sync_probe measure <module path> <out dir> <monitor ms> -- <program> [args...]
//     Records the null sink's monitor, runs the program in a pseudo-terminal
//     of 80x50 cells, stamps the arrival of every frame, replays the frames
//     through libvterm to see what each shows, sends Escape after the song,
//     and prints, for each scene change, how long after its click was heard
//     the first frame of the new scene arrived. Exit 0 when every change
//     was measured, 1 when not.
//
// One clock for both sides: CLOCK_MONOTONIC (the program's steady clock).
// Frames: the time the write that ends the frame (the synchronized-update
// end) is read from the terminal side, i.e. when a terminal could show it.
// Sound: the moment a recorded sample was played by the null sink, from the
// record stream's own latency reports (see HeardClock below).
//
// What a figure holds: the frame's own delay (it shows the position it read
// when it began, and the terminal backend then waits for its present slot),
// the frame interval (a change heard just after a frame read the position
// waits for the next frame), and any error in the position the show reads.
#include <poll.h>
#include <pty.h>
#include <pulse/pulseaudio.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <libopenmpt/libopenmpt.hpp>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "../../tests/unit/music_xm_fixture.h"
#include "shell/scene_table.h"

namespace {

constexpr int Rate = 44100;
constexpr int Rows = 50;
constexpr int Columns = 80;

// One scene change of the fixture: the click's order (on row 0), and the
// console colours that only the new scene shows (its ripple ramp; the scene
// before is black or another ramp).
struct Change {
    int order;
    std::array<int, 2> colours;
    const char* name;
};

constexpr std::array<Change, 4> Changes = {{
    {8, {4, 12}, "black -> red ripple"},
    {9, {5, 13}, "red -> magenta ripple"},
    {10, {2, 10}, "magenta -> green ripple"},
    {11, {1, 9}, "green -> blue ripple"},
}};

// The show's running order must still put these scenes on these orders.
constexpr bool OrderShows(int order, shell::DrawSceneFn draw) {
    for (const shell::SceneRow& row : shell::SceneTable) {
        if (row.orderFirst <= order && order <= row.orderLast) return row.draw == draw;
    }
    return false;
}
static_assert(OrderShows(Changes[0].order, shell::scenes::RedRipple));
static_assert(OrderShows(Changes[1].order, shell::scenes::MagentaRipple));
static_assert(OrderShows(Changes[2].order, shell::scenes::GreenRippleFlicker));
static_assert(OrderShows(Changes[3].order, shell::scenes::BlueRippleCredits));
static_assert(OrderShows(0, shell::scenes::CheckerPlanesFromBlack), "the lead-in starts from black");

// A frame shows the new scene once this many cells carry its colours; a
// ripple fills thousands from its first frame.
constexpr int SceneCells = 200;

constexpr int LeadInRows = 32;  // 2.56 s: the server's stream has settled
constexpr int SceneRows = 16;   // 1.28 s a scene

std::int64_t NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// ---- the fixture -----------------------------------------------------------

int WriteFixture(const char* path) {
    xmfixture::Song song;
    xmfixture::Pattern& leadIn = song.AddPattern(LeadInRows);
    leadIn.At(LeadInRows - 1, 1) = xmfixture::Cell{0, 0, 0, xmfixture::EffectPositionJump, Changes[0].order};
    xmfixture::Pattern& scene = song.AddPattern(SceneRows);
    scene.At(0, 0) = xmfixture::Cell{xmfixture::NoteA4, 1, 0, 0, 0};
    scene.At(1, 0) = xmfixture::Cell{xmfixture::NoteOff, 0, 0, 0, 0};
    // Orders before the first change are never played (the lead-in jumps
    // over them) but must exist: the show reads the order's index.
    song.orders.assign(static_cast<std::size_t>(Changes[0].order), 0);
    for (std::size_t i = 0; i < Changes.size(); ++i) song.orders.push_back(1);
    if (!xmfixture::Write(path, song)) {
        std::fprintf(stderr, "sync_probe: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

// ---- the monitor recording -------------------------------------------------

// One timing report of the record stream: the read index it is about, when
// it came back, and the stream's latency in it (negative for a
// monitor: its data arrives before the sink plays it).
struct TimingReport {
    std::int64_t readIndex;  // frames
    std::int64_t atNs;
    std::int64_t latencyUs;
};

struct Recorder {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    std::vector<std::int16_t> samples;  // interleaved stereo
    std::vector<TimingReport> reports;
    std::vector<std::int64_t> arrivals;  // per read: its end frame, then when it came
    bool timingAsked = false;
};

// A fresh report from the server, taken as it arrives: the library's
// interpolation between reports was seen to drift by milliseconds a
// second, so none is used (the stream has no INTERPOLATE_TIMING).
void OnTiming(pa_stream* stream, int success, void* user) {
    auto& rec = *static_cast<Recorder*>(user);
    rec.timingAsked = false;
    pa_usec_t latency = 0;
    int negative = 0;
    if (!success || pa_stream_get_latency(stream, &latency, &negative) != 0) return;
    // The latency is that of the frame at the report's read index.
    const pa_timing_info* timing = pa_stream_get_timing_info(stream);
    if (timing == nullptr || timing->read_index_corrupt) return;
    const auto us = static_cast<std::int64_t>(latency);
    rec.reports.push_back({timing->read_index / 4, NowNs(), negative ? -us : us});
}

void OnRead(pa_stream* stream, std::size_t, void* user) {
    auto& rec = *static_cast<Recorder*>(user);
    const void* data = nullptr;
    std::size_t bytes = 0;
    while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &bytes) == 0 && bytes > 0) {
        // A hole (data lost by the server) keeps its length as silence, so
        // frame counts stay those of the stream.
        const auto* in = static_cast<const std::int16_t*>(data);
        for (std::size_t i = 0; i < bytes / 2; ++i) rec.samples.push_back(in == nullptr ? 0 : in[i]);
        pa_stream_drop(stream);
        rec.arrivals.push_back(static_cast<std::int64_t>(rec.samples.size() / 2));
        rec.arrivals.push_back(NowNs());
    }
    if (!rec.timingAsked) {
        pa_operation* asking = pa_stream_update_timing_info(stream, OnTiming, &rec);
        if (asking != nullptr) {
            rec.timingAsked = true;
            pa_operation_unref(asking);
        }
    }
}

void Wake(pa_context*, void* loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0); }
void WakeStream(pa_stream*, void* loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0); }

// Records the null sink's monitor in blocks of monitorMs, as parec
// --latency-msec does (the sink then renders in blocks that short).
bool StartRecording(Recorder& rec, int monitorMs) {
    rec.samples.reserve(static_cast<std::size_t>(Rate) * 2 * 60);
    rec.reports.reserve(20000);
    rec.arrivals.reserve(40000);
    rec.loop = pa_threaded_mainloop_new();
    if (rec.loop == nullptr || pa_threaded_mainloop_start(rec.loop) < 0) return false;
    pa_threaded_mainloop_lock(rec.loop);
    rec.context = pa_context_new(pa_threaded_mainloop_get_api(rec.loop), "sync_probe");
    pa_context_set_state_callback(rec.context, Wake, rec.loop);
    bool ok = pa_context_connect(rec.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
    while (ok && pa_context_get_state(rec.context) != PA_CONTEXT_READY) {
        ok = PA_CONTEXT_IS_GOOD(pa_context_get_state(rec.context));
        if (ok) pa_threaded_mainloop_wait(rec.loop);
    }
    if (ok) {
        const pa_sample_spec format{PA_SAMPLE_S16LE, Rate, 2};
        rec.stream = pa_stream_new(rec.context, "sync_probe monitor", &format, nullptr);
        pa_stream_set_state_callback(rec.stream, WakeStream, rec.loop);
        pa_stream_set_read_callback(rec.stream, OnRead, &rec);
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(static_cast<pa_usec_t>(monitorMs) * 1000, &format));
        ok = pa_stream_connect_record(rec.stream, "nullout.monitor", &attr, PA_STREAM_ADJUST_LATENCY) >= 0;
        while (ok && pa_stream_get_state(rec.stream) != PA_STREAM_READY) {
            ok = PA_STREAM_IS_GOOD(pa_stream_get_state(rec.stream));
            if (ok) pa_threaded_mainloop_wait(rec.loop);
        }
    }
    pa_threaded_mainloop_unlock(rec.loop);
    return ok;
}

void StopRecording(Recorder& rec) {
    if (rec.loop == nullptr) return;
    pa_threaded_mainloop_lock(rec.loop);
    if (rec.stream != nullptr) {
        pa_stream_disconnect(rec.stream);
        pa_stream_unref(rec.stream);
    }
    if (rec.context != nullptr) {
        pa_context_disconnect(rec.context);
        pa_context_unref(rec.context);
    }
    pa_threaded_mainloop_unlock(rec.loop);
    pa_threaded_mainloop_stop(rec.loop);
    pa_threaded_mainloop_free(rec.loop);
    rec.loop = nullptr;
}

// When the sink played recording frame `frame`, in ns. Each timing report
// says: the frame at the read position is played at the report's time
// minus the stream's latency. A report can only reach us late (the server
// answers from its main thread, which may be busy), and a late answer
// makes the frame seem played later; so the estimate is a low percentile
// of the reports within a second of the frame, not their median. Through
// the program's own stream the reports were seen to fall on two levels
// about a sink block apart; through SDL's they agree within a millisecond.
//
// The check beside it: a read that returns a chunk comes after the sink
// posted the chunk's last frame, and the sink posts a frame about one of
// its blocks (the monitor latency asked for, or less) before it plays it;
// so the lead, estimate minus the earliest arrival, should come out near
// that block.
struct HeardClock {
    double ns;
    double spreadMs;  // largest minus smallest estimate used
    double leadMs;    // how long before it is played the monitor delivered it
};

HeardClock HeardAt(const Recorder& rec, std::int64_t frame) {
    std::vector<double> origins;
    for (const TimingReport& c : rec.reports) {
        if (std::llabs(c.readIndex - frame) > Rate) continue;
        origins.push_back(static_cast<double>(c.atNs) - c.latencyUs * 1e3 - c.readIndex * 1e9 / Rate);
    }
    double earliestArrival = 1e300;
    for (std::size_t i = 0; i + 1 < rec.arrivals.size(); i += 2) {
        const std::int64_t end = rec.arrivals[i];
        if (std::llabs(end - frame) > Rate) continue;
        earliestArrival = std::min(earliestArrival, static_cast<double>(rec.arrivals[i + 1]) - end * 1e9 / Rate);
    }
    if (origins.empty()) return {-1, 0, 0};
    std::sort(origins.begin(), origins.end());
    const double origin = origins[origins.size() / 10];
    return {origin + frame * 1e9 / Rate, (origins.back() - origins.front()) / 1e6, (origin - earliestArrival) / 1e6};
}

// ---- the clicks ------------------------------------------------------------

// Frames where a sound starts after at least QuietFrames of quiet.
std::vector<std::int64_t> Onsets(const std::vector<float>& mono) {
    constexpr float Loud = 0.05f;
    constexpr std::int64_t QuietFrames = Rate / 10;
    std::vector<std::int64_t> onsets;
    std::int64_t lastLoud = -QuietFrames - 1;
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(mono.size()); ++i) {
        if (std::fabs(mono[static_cast<std::size_t>(i)]) <= Loud) continue;
        if (i - lastLoud > QuietFrames) onsets.push_back(i);
        lastLoud = i;
    }
    return onsets;
}

// How long after its row starts each click's onset is found, when the
// module is rendered alone as the show's player renders it (the player's
// volume ramp delays the crossing of the threshold a little).
std::vector<double> ClickDelays(const char* path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    const std::map<std::string, std::string> options{{"load.skip_subsongs_init", "1"}};
    openmpt::module module(file, std::clog, options);
    module.set_repeat_count(0);
    std::vector<float> mono, left(1024), right(1024);
    for (;;) {
        const std::size_t got = module.read(Rate, left.size(), left.data(), right.data());
        if (got == 0) break;
        for (std::size_t i = 0; i < got; ++i) mono.push_back((left[i] + right[i]) / 2);
    }
    const std::vector<std::int64_t> onsets = Onsets(mono);
    std::vector<double> delays;
    if (onsets.size() != Changes.size()) {
        error = "the fixture rendered alone has " + std::to_string(onsets.size()) + " clicks";
        return delays;
    }
    for (std::size_t i = 0; i < Changes.size(); ++i) {
        const double rowStart = module.set_position_order_row(Changes[i].order, 0);
        delays.push_back(static_cast<double>(onsets[i]) / Rate - rowStart);
    }
    // Each delay is relative to its own row, so only their sameness matters.
    return delays;
}

// ---- the program in a pseudo-terminal --------------------------------------

// What a frame shows: cells per console colour, and when it arrived.
struct Frame {
    std::int64_t beginNs;
    std::int64_t endNs;
    std::array<int, 16> colourCells;
};

int ConsoleColour(const VTermColor& colour) {
    if ((colour.type & VTERM_COLOR_DEFAULT_MASK) != 0 || !VTERM_COLOR_IS_INDEXED(&colour)) return -1;
    const int i = colour.indexed.idx;
    // ANSI and console colour numbers differ by swapping bits 0 and 2.
    return i < 16 ? (i & 0b1010) | ((i & 1) << 2) | ((i >> 2) & 1) : -1;
}

std::array<int, 16> CountColours(VTermScreen* screen) {
    std::array<int, 16> counts{};
    for (int row = 0; row < Rows; ++row) {
        for (int column = 0; column < Columns; ++column) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen, {row, column}, &cell);
            const int fg = ConsoleColour(cell.fg);
            const int bg = ConsoleColour(cell.bg);
            const bool blank = cell.chars[0] == 0 || cell.chars[0] == U' ';
            if (!blank && fg >= 0) ++counts[static_cast<std::size_t>(fg)];
            if (bg >= 0) ++counts[static_cast<std::size_t>(bg)];
        }
    }
    return counts;
}

// Answers to the program's queries go back through the terminal.
void Answer(const char* bytes, std::size_t length, void* user) {
    const int fd = *static_cast<int*>(user);
    while (length > 0) {
        const ssize_t n = write(fd, bytes, length);
        if (n <= 0) return;
        bytes += n;
        length -= static_cast<std::size_t>(n);
    }
}

constexpr std::string_view FrameBegin = "\x1b[?2026h";
constexpr std::string_view FrameEnd = "\x1b[?2026l";

// Runs argv in an 80x50 pseudo-terminal until seconds have passed, then
// sends Escape and waits for it to end; every frame is stamped and read.
bool RunProgram(char** argv, double seconds, std::vector<Frame>& frames) {
    winsize size{};
    size.ws_row = Rows;
    size.ws_col = Columns;
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) return false;
    if (child == 0) {
        setenv("TERM", "xterm-256color", 0);
        execvp(argv[0], argv);
        _exit(127);
    }
    VTerm* vt = vterm_new(Rows, Columns);
    vterm_set_utf8(vt, 1);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    vterm_output_set_callback(vt, Answer, &master);

    std::string pending;     // bytes not yet fed to the emulator
    std::int64_t beginNs = -1;
    const std::int64_t start = NowNs();
    bool escapeSent = false;
    std::int64_t giveUp = 0;
    std::array<char, 65536> buffer{};
    for (;;) {
        pollfd p{master, POLLIN, 0};
        poll(&p, 1, 5);
        const std::int64_t now = NowNs();
        if (!escapeSent && now - start > static_cast<std::int64_t>(seconds * 1e9)) {
            Answer("\x1b", 1, &master);
            escapeSent = true;
            giveUp = now + 3'000'000'000;
        }
        if (escapeSent && giveUp > 0 && now > giveUp) {
            kill(child, SIGTERM);
            giveUp = 0;
        }
        if ((p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
        const ssize_t n = read(master, buffer.data(), buffer.size());
        if (n <= 0) break;  // the program has ended and closed the terminal
        pending.append(buffer.data(), static_cast<std::size_t>(n));
        // Feed whole frames (and whatever comes between them) as they end.
        for (;;) {
            if (beginNs < 0) {
                const std::size_t b = pending.find(FrameBegin);
                if (b == std::string::npos) break;
                beginNs = now;
                vterm_input_write(vt, pending.data(), b);
                pending.erase(0, b);
            }
            const std::size_t e = pending.find(FrameEnd);
            if (e == std::string::npos) break;
            vterm_input_write(vt, pending.data(), e + FrameEnd.size());
            pending.erase(0, e + FrameEnd.size());
            frames.push_back({beginNs, now, CountColours(screen)});
            beginNs = -1;
        }
    }
    close(master);
    int status = 0;
    waitpid(child, &status, 0);
    vterm_free(vt);
    return true;
}

// ---- putting both together -------------------------------------------------

int Measure(const char* module, const std::string& outDir, int monitorMs, char** argv) {
    std::string error;
    const std::vector<double> delays = ClickDelays(module, error);
    if (delays.empty()) {
        std::printf("sync_probe: %s\n", error.c_str());
        return 1;
    }
    Recorder rec;
    if (!StartRecording(rec, monitorMs)) {
        std::puts("sync_probe: cannot record nullout.monitor");
        StopRecording(rec);
        return 1;
    }
    timespec settle{0, 300'000'000};
    nanosleep(&settle, nullptr);
    const double songSeconds = (LeadInRows + SceneRows * static_cast<double>(Changes.size())) * 0.08;
    std::vector<Frame> frames;
    frames.reserve(4000);
    // Escape well after the song: the start on a busy machine and a deep
    // output buffer (SDL's PulseAudio stream holds half a second) both put
    // the last change later than the song's length after launch.
    const bool ran = RunProgram(argv, songSeconds + 2.0, frames);
    nanosleep(&settle, nullptr);
    StopRecording(rec);
    if (!ran) {
        std::puts("sync_probe: cannot start the program in a pseudo-terminal");
        return 1;
    }

    // Kept for a closer look: the recording, the reads and the frames.
    std::ofstream(outDir + "/monitor.raw", std::ios::binary)
        .write(reinterpret_cast<const char*>(rec.samples.data()),
               static_cast<std::streamsize>(rec.samples.size() * sizeof(std::int16_t)));
    std::ofstream reads(outDir + "/reads.txt");
    for (const TimingReport& c : rec.reports) reads << "timing " << c.readIndex << ' ' << c.atNs << ' ' << c.latencyUs << '\n';
    for (std::size_t i = 0; i + 1 < rec.arrivals.size(); i += 2) {
        reads << "read " << rec.arrivals[i] << ' ' << rec.arrivals[i + 1] << '\n';
    }
    std::ofstream frameLog(outDir + "/frames.txt");
    for (const Frame& f : frames) {
        frameLog << f.beginNs << ' ' << f.endNs;
        for (const int n : f.colourCells) frameLog << ' ' << n;
        frameLog << '\n';
    }

    std::vector<float> mono;
    for (std::size_t i = 0; i + 1 < rec.samples.size(); i += 2) {
        mono.push_back((rec.samples[i] + rec.samples[i + 1]) / 65536.0f);
    }
    const std::vector<std::int64_t> clicks = Onsets(mono);
    std::printf("recorded %.2f s in %zu reads with %zu timing reports, %zu frames, %zu clicks heard\n",
                static_cast<double>(mono.size()) / Rate, rec.arrivals.size() / 2, rec.reports.size(), frames.size(),
                clicks.size());
    if (clicks.size() != Changes.size()) {
        std::printf("sync_probe: expected %zu clicks\n", Changes.size());
        return 1;
    }
    bool all = true;
    std::size_t next = 0;
    for (std::size_t i = 0; i < Changes.size(); ++i) {
        const Change& change = Changes[i];
        const HeardClock clock = HeardAt(rec, clicks[i]);
        if (clock.ns < 0) {
            std::printf("order %d: no latency report near its click\n", change.order);
            all = false;
            continue;
        }
        const double rowHeardNs = clock.ns - delays[i] * 1e9;
        while (next < frames.size() && frames[next].colourCells[static_cast<std::size_t>(change.colours[0])] +
                                                 frames[next].colourCells[static_cast<std::size_t>(change.colours[1])] <
                                             SceneCells) {
            ++next;
        }
        if (next == frames.size()) {
            std::printf("order %d (%s): no frame shows the new scene\n", change.order, change.name);
            all = false;
            break;
        }
        const double offsetMs = (static_cast<double>(frames[next].endNs) - rowHeardNs) / 1e6;
        const double previousMs =
            next == 0 ? NAN : (static_cast<double>(frames[next - 1].endNs) - rowHeardNs) / 1e6;
        std::printf(
            "order %2d row 0 (%s): offset %+6.1f ms (frame before at %+6.1f ms; monitor lead %.1f ms, clock spread %.1f ms)\n",
            change.order, change.name, offsetMs, previousMs, clock.leadMs, clock.spreadMs);
        std::printf("figures %.2f %.2f\n", offsetMs, clock.spreadMs);
    }
    return all ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "fixture") == 0) return WriteFixture(argv[2]);
    if (argc >= 7 && std::strcmp(argv[1], "measure") == 0 && std::strcmp(argv[5], "--") == 0) {
        return Measure(argv[2], argv[3], std::atoi(argv[4]), argv + 6);
    }
    std::fputs("usage: sync_probe fixture <module path>\n"
               "       sync_probe measure <module path> <out dir> <monitor ms> -- <program> [args...]\n",
               stderr);
    return 2;
}
