// The capture read back through FFmpeg's demuxers and decoders: what the
// container says, the pictures against the rasteriser's pictures of the
// frames-mode records at the same ticks, the soundtrack against the module
// rendered alone, and the failures that must leave nothing on disk.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <libopenmpt/libopenmpt.hpp>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "decoded_file.h"
#include "display/canvas.h"
#include "display/cell_raster.h"
#include "platform/capture/capture.h"
#include "platform/capture/containers.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using capture_test::DecodedFile;
using capture_test::DecodeFile;

constexpr int Rate = 48000;
constexpr int RecordBytes = 1 + 8000;

// A fresh directory for one test's files, removed afterwards.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "glyphwerk-capture-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(path); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path)) names.push_back(entry.path().filename().string());
        return names;
    }
};

struct ProgramRun {
    int status;
    std::string errors;
};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program with these arguments (shell words), stdin and stderr as given.
ProgramRun RunProgram(const std::string& arguments, const fs::path& errors, const std::string& prefix = "") {
    const std::string command =
        prefix + "'" GLYPHWERK_BINARY "' " + arguments + " </dev/null 2>'" + errors.string() + "' >/dev/null";
    const int status = std::system(("sh -c \"" + command + "\"").c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ReadText(errors)};
}

std::unique_ptr<openmpt::module> LoadSong() {
    std::ifstream file(GLYPHWERK_DATA_DIR "/bubblin2.xm", std::ios::binary);
    auto song = std::make_unique<openmpt::module>(file);
    // Played once, and stopped at its end rather than faded, as the show
    // plays it.
    song->set_repeat_count(0);
    song->ctl_set_text("play.at_end", "stop");
    return song;
}

// The music's position after rendering exactly samples samples, for a run
// of ticks in order, from the module rendered alone.
struct Position {
    std::uint32_t tick;
    int order;
    int row;
};
std::vector<Position> PositionsAt(const std::vector<std::uint32_t>& ticks) {
    const std::unique_ptr<openmpt::module> song = LoadSong();
    std::vector<float> discard;
    std::int64_t rendered = 0;
    std::vector<Position> positions;
    for (const std::uint32_t tick : ticks) {
        const std::int64_t target = std::int64_t{tick} * (Rate / 1000);
        discard.resize(static_cast<std::size_t>(2 * (target - rendered)));
        if (target > rendered) song->read_interleaved_stereo(Rate, static_cast<std::size_t>(target - rendered), discard.data());
        rendered = target;
        positions.push_back({tick, song->get_current_order(), song->get_current_row()});
    }
    return positions;
}

// The module alone: samples [from, to) (to the end of the song for -1).
std::vector<float> SongAudio(std::int64_t from, std::int64_t to) {
    const std::unique_ptr<openmpt::module> song = LoadSong();
    std::vector<float> audio;
    std::array<float, 2 * 4096> chunk{};
    std::int64_t at = 0;
    while (to < 0 || at < to) {
        const auto want = static_cast<std::size_t>(to < 0 ? 4096 : std::min<std::int64_t>(4096, to - at));
        const std::size_t got = song->read_interleaved_stereo(Rate, want, chunk.data());
        for (std::size_t i = 0; i < got; ++i, ++at) {
            if (at >= from) audio.insert(audio.end(), {chunk[2 * i], chunk[2 * i + 1]});
        }
        if (got < want) break;
    }
    return audio;
}

double Correlation(const std::vector<float>& a, const std::vector<float>& b) {
    const std::size_t n = std::min(a.size(), b.size());
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        ab += double(a[i]) * b[i];
        aa += double(a[i]) * a[i];
        bb += double(b[i]) * b[i];
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

// Frame k's tick at fps, as the capture promises: k * 1000 / fps rounded down.
std::uint32_t TickOf(std::int64_t k, int fps) { return static_cast<std::uint32_t>(k * 1000 / fps); }

// The frames-mode records of frames 0..frames-1 at fps, positions from the
// module rendered alone.
std::vector<std::string> FramesModeRecords(int fps, std::int64_t frames, const TempDir& dir) {
    std::vector<std::uint32_t> ticks;
    for (std::int64_t k = 0; k < frames; ++k) ticks.push_back(TickOf(k, fps));
    std::ofstream script(dir.path / "script");
    for (const Position& p : PositionsAt(ticks)) script << p.tick << ' ' << p.order << ' ' << p.row << '\n';
    script.close();
    const std::string command = "'" GLYPHWERK_BINARY "' --frames <'" + (dir.path / "script").string() + "' >'" +
                                (dir.path / "records").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    const std::string all = ReadText(dir.path / "records");
    std::vector<std::string> records;
    for (std::size_t at = 0; at + RecordBytes <= all.size(); at += RecordBytes) records.push_back(all.substr(at, RecordBytes));
    fs::remove(dir.path / "script");
    fs::remove(dir.path / "records");
    return records;
}

display::CellFontBits ReadFont() {
    display::CellFontBits font{};
    std::ifstream(GLYPHWERK_DATA_DIR "/cellfont.raw", std::ios::binary)
        .read(reinterpret_cast<char*>(font.data()), font.size());
    return font;
}

// The rasteriser's 640x400 picture of one record.
std::vector<std::uint32_t> PictureOf(const std::string& record, const display::CellFontBits& font) {
    display::CellBuffer cells{};
    for (int i = 0; i < display::CellCount; ++i) {
        cells[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(record[1 + 2 * i]),
                                              static_cast<std::uint8_t>(record[2 + 2 * i])};
    }
    std::vector<std::uint32_t> picture(display::PicturePixels);
    display::RasteriseRgb(cells, font, picture);
    return picture;
}

// What a capture of [from, to) seconds must hold, and how it is asked for.
struct FileCase {
    const char* note;
    const char* options;
    const char* name;
    const char* container;
    const char* video;
    const char* pixelFormat;
    int width, height, fps;
    const char* audio;
    int fromMs, toMs;
};

const FileCase FileCases[] = {
    {"the default: H.264 4:4:4 and AAC in MP4 at 2x, 60 fps", "", "show.mp4", "mov,mp4,m4a,3gp,3g2,mj2", "h264",
     "yuv444p", 1280, 800, 60, "aac", 2000, 4000},
    {"Matroska carries H.264 with FLAC; 1x at 25 fps", "--scale 1 --fps 25", "show.mkv", "matroska,webm", "h264",
     "yuv444p", 640, 400, 25, "flac", 2000, 3000},
    {"lossless FFV1, 4:3 at 2x", "--lossless --aspect 4:3", "show.MKV", "matroska,webm", "ffv1", "bgr0", 1280, 960,
     60, "flac", 2000, 2500},
};

TEST(Capture, FileHoldsWhatWasAskedFor) {
    for (const FileCase& c : FileCases) {
        SCOPED_TRACE(c.note);
        TempDir dir;
        const fs::path file = dir.path / c.name;
        const ProgramRun run = RunProgram(std::string("--capture '") + file.string() + "' " + c.options + " --from " +
                                       std::to_string(c.fromMs / 1000.0) + " --to " + std::to_string(c.toMs / 1000.0),
                                   dir.path / "errors");
        fs::remove(dir.path / "errors");
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(dir.Names(), std::vector<std::string>{c.name}) << "no temporary file left";
        EXPECT_EQ(run.errors.find("glyphwerk: wrote "), 0u) << "one summary line: " << run.errors;

        const DecodedFile decoded = DecodeFile(file.string(), false);
        ASSERT_EQ(decoded.error, "");
        const double seconds = (c.toMs - c.fromMs) / 1000.0;
        EXPECT_EQ(decoded.container, c.container);
        EXPECT_NEAR(decoded.seconds, seconds, 0.05);
        EXPECT_EQ(decoded.videoStreams, 1);
        EXPECT_EQ(decoded.audioStreams, 1);
        EXPECT_EQ(decoded.videoCodec, c.video);
        EXPECT_EQ(decoded.pixelFormat, c.pixelFormat);
        EXPECT_EQ(decoded.width, c.width);
        EXPECT_EQ(decoded.height, c.height);
        EXPECT_DOUBLE_EQ(decoded.framesPerSecond, c.fps);
        EXPECT_EQ(decoded.videoFrames, static_cast<int>(std::lround(seconds * c.fps)));
        EXPECT_EQ(decoded.audioCodec, c.audio);
        EXPECT_EQ(decoded.sampleRate, Rate);
        EXPECT_EQ(decoded.channels, 2);

        // The soundtrack is the module alone over the same stretch of time,
        // sample for sample (no lag: the encoder's delay is accounted for).
        const std::int64_t from = std::int64_t{c.fromMs} * Rate / 1000, to = std::int64_t{c.toMs} * Rate / 1000;
        const std::vector<float> expected = SongAudio(from, to);
        EXPECT_NEAR(static_cast<double>(decoded.audio.size()), static_cast<double>(expected.size()), 2 * 1024);
        EXPECT_GE(Correlation(decoded.audio, expected), 0.999);
    }
}

// Frames are the rasteriser's pictures of frames mode's records at the
// frames' ticks, with the music's position after exactly the audio up to
// each tick: lossless ones exactly, and at 4:3 every video row is the
// picture row under its centre; H.264's, converted back as a player would,
// within a PSNR a viewer cannot tell from the picture (a wrong colour
// matrix or range costs far more than this allows).
TEST(Capture, FramesAreTheFramesModePictures) {
    struct Case {
        const char* options;
        const char* name;
        int scale;
        int height;
        int fps;
        int fromMs, toMs;
        double minimumPsnr;  // 0: exact
    };
    const Case cases[] = {
        {"--lossless --scale 1", "show.mkv", 1, 400, 60, 20000, 21000, 0},  // the logo on the plasma: every frame differs
        {"--lossless --aspect 4:3 --fps 30", "show.mkv", 2, 960, 30, 45000, 45500, 0},
        {"", "show.mp4", 2, 800, 60, 150000, 150500, 40},  // the tube: red, blue and magenta edges
    };
    const display::CellFontBits font = ReadFont();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        TempDir dir;
        const fs::path file = dir.path / c.name;
        const ProgramRun run = RunProgram("--capture '" + file.string() + "' --quiet " + c.options + " --from " +
                                              std::to_string(c.fromMs / 1000.0) + " --to " +
                                              std::to_string(c.toMs / 1000.0),
                                          dir.path / "errors");
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.errors, "") << "--quiet";
        const DecodedFile decoded = DecodeFile(file.string(), true);
        ASSERT_EQ(decoded.error, "");
        const std::int64_t first = std::int64_t{c.fromMs} * c.fps / 1000, end = std::int64_t{c.toMs} * c.fps / 1000;
        ASSERT_EQ(decoded.pictures.size(), static_cast<std::size_t>(end - first));
        const std::vector<std::string> records = FramesModeRecords(c.fps, end, dir);
        ASSERT_EQ(records.size(), static_cast<std::size_t>(end));
        int differing = 0;
        double worstPsnr = 1000;
        for (std::int64_t k = first; k < end; ++k) {
            const std::vector<std::uint32_t> picture = PictureOf(records[static_cast<std::size_t>(k)], font);
            const std::vector<std::uint32_t>& frame = decoded.pictures[static_cast<std::size_t>(k - first)];
            const int width = display::PictureWidth * c.scale;
            std::int64_t differentPixels = 0;
            double squares = 0;
            for (int y = 0; y < c.height; ++y) {
                const int row = static_cast<int>((y + 0.5) * display::PictureHeight / c.height);
                for (int x = 0; x < width; ++x) {
                    const std::uint32_t got = frame[static_cast<std::size_t>(y * width + x)];
                    const std::uint32_t want = picture[static_cast<std::size_t>(row * display::PictureWidth + x / c.scale)];
                    differentPixels += got != want;
                    for (int shift = 0; shift < 24; shift += 8) {
                        const double d = double((got >> shift) & 255) - double((want >> shift) & 255);
                        squares += d * d;
                    }
                }
            }
            const double meanSquare = squares / (3.0 * width * c.height);
            worstPsnr = std::min(worstPsnr, meanSquare == 0 ? 1000 : 10 * std::log10(255.0 * 255.0 / meanSquare));
            if (c.minimumPsnr == 0 && differentPixels != 0 && ++differing <= 3) {
                ADD_FAILURE() << "frame " << k << " (tick " << TickOf(k, c.fps) << "): " << differentPixels
                              << " pixels differ";
            }
        }
        EXPECT_EQ(differing, 0);
        EXPECT_GE(worstPsnr, c.minimumPsnr == 0 ? 1000 : c.minimumPsnr);
    }
}

// Without --to the file ends with the music, the show's closing black held
// over the closing chord's last ring and the closing pattern's silence; the
// audio is the song's end exactly.
TEST(Capture, WholeShowEndsWithTheMusic) {
    constexpr int Fps = 10;
    constexpr int FromMs = 178000;
    TempDir dir;
    const fs::path file = dir.path / "end.mkv";
    const ProgramRun run = RunProgram("--capture '" + file.string() + "' --lossless --scale 1 --fps 10 --from 178",
                               dir.path / "errors");
    ASSERT_EQ(run.status, 0) << run.errors;
    const DecodedFile decoded = DecodeFile(file.string(), true);
    ASSERT_EQ(decoded.error, "");
    const std::int64_t from = std::int64_t{FromMs} * Rate / 1000;
    const std::vector<float> expected = SongAudio(from, -1);
    const std::int64_t songEnd = from + static_cast<std::int64_t>(expected.size() / 2);
    EXPECT_GT(songEnd, std::int64_t{181} * Rate) << "the closing pattern plays on after the last scene";
    EXPECT_EQ(decoded.audio.size(), expected.size());
    EXPECT_GE(Correlation(decoded.audio, expected), 0.999);
    // A frame for every tick before the music's end.
    std::int64_t frames = 0;
    for (std::int64_t k = FromMs * Fps / 1000; std::int64_t{TickOf(k, Fps)} * (Rate / 1000) < songEnd; ++k) ++frames;
    ASSERT_EQ(decoded.pictures.size(), static_cast<std::size_t>(frames));
    const std::vector<std::uint32_t> black(display::PicturePixels, 0);
    EXPECT_EQ(decoded.pictures.back(), black);
    EXPECT_NE(decoded.pictures.front(), black);
    // Every frame is frames mode's, and once the show presents no more
    // (no scene after its last) the last picture it presented stays.
    const std::int64_t first = FromMs * Fps / 1000;
    const std::vector<std::string> records = FramesModeRecords(Fps, first + frames, dir);
    ASSERT_EQ(records.size(), static_cast<std::size_t>(first + frames));
    const display::CellFontBits font = ReadFont();
    std::size_t shown = 0;
    int held = 0;
    for (std::size_t k = 0; k < records.size(); ++k) {
        if (records[k][0] == 1) {
            shown = k;
        } else if (k >= static_cast<std::size_t>(first)) {
            ++held;
        }
        if (k < static_cast<std::size_t>(first)) continue;
        EXPECT_EQ(decoded.pictures[k - static_cast<std::size_t>(first)], PictureOf(records[shown], font))
            << "frame " << k;
    }
    EXPECT_GT(held, 10) << "the music outlasts the last scene by seconds";
}

// Each failure: one line on stderr naming it, status 1, and nothing left in
// the directory (no partial file, no temporary file).
TEST(Capture, FailuresSayWhyAndLeaveNothing) {
    struct Case {
        const char* note;
        const char* name;
        const char* options;
        const char* prefix;  // shell commands before the program
        const char* message;
    };
    const Case cases[] = {
        {"unknown container", "show.avi", "", "", "not a container the capture writes"},
        {"no extension at all", "show", "", "", "not a container the capture writes"},
        {"FFV1 does not go in MP4", "show.mp4", "--lossless", "", "FFV1 video goes in .mkv"},
        {"a directory that is not there", "missing/show.mp4", "", "", "No such file or directory"},
        {"a directory in the file's place", "taken.mkv", "", "mkdir taken.mkv; ", "Is a directory"},
        // A full disk as the program meets it: a write that fails (with the
        // signal the file size limit sends ignored, as a disk sends none).
        {"write error", "show.mp4", "", "ulimit -f 64; trap '' XFSZ; ", "File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        TempDir dir;
        const fs::path errors = fs::temp_directory_path() / ("glyphwerk-capture-errors-" + std::to_string(getpid()));
        const ProgramRun run = RunProgram("--capture '" + (dir.path / c.name).string() + "' --from 2 --to 6 " + c.options,
                                   errors, std::string("cd '") + dir.path.string() + "'; " + c.prefix);
        fs::remove(errors);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        std::vector<std::string> left = dir.Names();
        std::erase(left, "taken.mkv");
        EXPECT_EQ(left, std::vector<std::string>{});
    }
}

// A start past the music's end is refused from the music's length, before
// the file is made or the show drawn up to it: one line with that length,
// status 2 as for other refused options, nothing left behind.
TEST(Capture, StartPastTheMusicIsRefusedFirst) {
    TempDir dir;
    const fs::path errors = fs::temp_directory_path() / ("glyphwerk-capture-past-" + std::to_string(getpid()));
    const ProgramRun run = RunProgram("--capture '" + (dir.path / "show.mp4").string() + "' --from 100000", errors,
                                      std::string("cd '") + dir.path.string() + "'; ");
    fs::remove(errors);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find("--from 100000 is past the end of the music ("), std::string::npos) << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

// What a build of FFmpeg may lack (a muxer, an encoder) is named in the one
// line, before any file is made.
TEST(Capture, MissingLibraryFeatureIsNamed) {
    using platform::capture::Container;
    struct Case {
        Container container;
        bool lossless;
        const char* message;
    };
    const Case cases[] = {
        {{".mkv", "no-such-muxer", "libx264", "ffv1", "flac"}, false, "cannot write no-such-muxer files"},
        {{".mkv", "matroska", "no-such-video", "ffv1", "flac"}, false, "has no no-such-video encoder (H.264 video)"},
        {{".mkv", "matroska", "libx264", "no-such-lossless", "flac"}, true, "has no no-such-lossless encoder (FFV1"},
        {{".mkv", "matroska", "libx264", "ffv1", "no-such-audio"}, false, "has no no-such-audio encoder"},
    };
    const display::CellFontBits font{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TempDir dir;
        const std::string path = (dir.path / "show.mkv").string();
        platform::capture::testing::UseContainer(&c.container);
        const char* error = platform::capture::Open({.path = path.c_str(), .lossless = c.lossless}, font);
        platform::capture::testing::UseContainer(nullptr);
        ASSERT_NE(error, nullptr);
        EXPECT_NE(std::string(error).find(c.message), std::string::npos) << error;
        EXPECT_EQ(dir.Names(), std::vector<std::string>{});
    }
}

// Interrupted, the capture removes what it had written and exits 128 + signal.
TEST(Capture, InterruptedCaptureLeavesNothing) {
    TempDir dir;
    const std::string path = (dir.path / "show.mp4").string();
    std::vector<std::string> words = {GLYPHWERK_BINARY, "--capture", path, "--quiet"};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    // Wait for the temporary file, then for the encoder to be under way.
    for (int i = 0; i < 200 && dir.Names().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(dir.Names().size(), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(child, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGINT) << status;
    EXPECT_EQ(dir.Names(), std::vector<std::string>{});
}

}  // namespace
