// Does kitty take the picture faster from shared memory? Run inside kitty
// (bench/kitty_transfer.sh does, on a virtual X server): the walk's frames
// rasterised first, then sent as fast as kitty reads them at the given
// scale, either as the terminal backend sends them (16-colour PNG, after
// the first only the changed rows, base64 in the escape codes) or as raw
// RGB in a POSIX shared memory object per frame (t=s, only its name in the
// escape code). A DA1 at the end is answered once kitty has read
// everything. Writes the wall time, this program's CPU time and the bytes
// written to RESULT.
//   bench_kitty_transfer direct|shm SCALE RESULT

#include <fcntl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "assets/data_files.h"
#include "display/cell_raster.h"
#include "display/console_palette.h"
#include "platform/terminal/byte_buffer.h"
#include "platform/terminal/kitty_encoder.h"
#include "platform/terminal/picture_placement.h"
#include "walk_frames.h"

namespace {

using platform::terminal::ByteBuffer;

void WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// One frame through shared memory: the enlarged RGB written into a new
// object that kitty reads and removes.
void SendShared(ByteBuffer& out, const std::uint8_t* picture, int scale, int frame) {
    const int width = display::PictureWidth * scale, height = display::PictureHeight * scale;
    const std::size_t size = static_cast<std::size_t>(width) * height * 3;
    char name[64];
    std::snprintf(name, sizeof name, "/glyphwerk-bench-%d-%d", static_cast<int>(getpid()), frame);
    const int fd = shm_open(name, O_CREAT | O_RDWR | O_EXCL, 0600);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) return;
    auto* rgb = static_cast<std::uint8_t*>(mmap(nullptr, size, PROT_WRITE, MAP_SHARED, fd, 0));
    close(fd);
    if (rgb == MAP_FAILED) return;
    std::uint8_t* to = rgb;
    for (int y = 0; y < display::PictureHeight; ++y) {
        std::uint8_t* rowStart = to;
        for (int x = 0; x < display::PictureWidth; ++x) {
            const std::uint32_t c = display::ConsolePalette[picture[y * display::PictureWidth + x] & 15];
            for (int s = 0; s < scale; ++s) {
                *to++ = static_cast<std::uint8_t>(c >> 16);
                *to++ = static_cast<std::uint8_t>(c >> 8);
                *to++ = static_cast<std::uint8_t>(c);
            }
        }
        for (int s = 1; s < scale; ++s, to += width * 3) std::memcpy(to, rowStart, static_cast<std::size_t>(width) * 3);
    }
    munmap(rgb, size);
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string encoded;
    const std::size_t length = std::strlen(name);
    for (std::size_t i = 0; i < length; i += 3) {
        const std::uint32_t v = static_cast<std::uint8_t>(name[i]) << 16 |
                                (i + 1 < length ? static_cast<std::uint8_t>(name[i + 1]) << 8 : 0) |
                                (i + 2 < length ? static_cast<std::uint8_t>(name[i + 2]) : 0);
        encoded += digits[v >> 18];
        encoded += digits[(v >> 12) & 63];
        encoded += i + 1 < length ? digits[(v >> 6) & 63] : '=';
        encoded += i + 2 < length ? digits[v & 63] : '=';
    }
    platform::terminal::Append(out, "\x1b[H\x1b_Ga=T,t=s,f=24,s=");
    platform::terminal::AppendDecimal(out, width);
    platform::terminal::Append(out, ",v=");
    platform::terminal::AppendDecimal(out, height);
    platform::terminal::Append(out, ",i=1,p=1,C=1,q=2;");
    platform::terminal::Append(out, encoded);
    platform::terminal::Append(out, "\x1b\\");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: bench_kitty_transfer direct|shm SCALE RESULT\n", stderr);
        return 2;
    }
    const bool shared = std::strcmp(argv[1], "shm") == 0;
    const int scale = std::atoi(argv[2]);
    if (chdir(GLYPHWERK_DATA_DIR "/..") != 0 || !assets::CheckCellFont()) return 1;
    const std::vector<display::CellBuffer> frames = WalkFrames(GLYPHWERK_SOURCE_DIR "/bench/show60.txt");
    std::vector<std::uint8_t> pictures(frames.size() * display::PicturePixels);
    for (std::size_t f = 0; f < frames.size(); ++f) {
        display::RasteriseIndices(frames[f], display::CellFont,
                                  std::span(&pictures[f * display::PicturePixels], display::PicturePixels));
    }
    termios saved{}, raw{};
    tcgetattr(STDIN_FILENO, &saved);
    raw = saved;
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    WriteAll("\x1b[?1049h\x1b[?25l");

    static std::vector<char> storage(8 << 20);
    const platform::terminal::PixelArea area{display::PictureWidth * scale, display::PictureHeight * scale, 8, 16};
    const platform::terminal::PicturePlacement place = platform::terminal::PlacePicture(area, 0, 0, 1);
    const platform::terminal::KittyPlan plan = platform::terminal::PlanKittyImage(place, area, false);
    std::size_t bytes = 0;
    int sent = 0;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuMicroseconds();
    const std::uint8_t* last = nullptr;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const std::uint8_t* picture = &pictures[f * display::PicturePixels];
        // Frames that repeat the last one are not sent, as in the show.
        if (last != nullptr && std::memcmp(picture, last, display::PicturePixels) == 0) continue;
        const std::uint8_t* lastShown = last;
        last = picture;
        ByteBuffer out = platform::terminal::MakeByteBuffer(storage);
        if (shared) {
            SendShared(out, picture, scale, static_cast<int>(f));
        } else {
            const std::span<const std::uint8_t> shown =
                sent == 0 ? std::span<const std::uint8_t>() : std::span<const std::uint8_t>(lastShown, display::PicturePixels);
            platform::terminal::AppendKittyImage(out, platform::terminal::IndexPicture(picture, display::PicturePixels), shown, plan);
        }
        WriteAll(View(out));
        bytes += out.length;
        ++sent;
    }
    const double cpu = CpuMicroseconds() - cpuStart;
    WriteAll("\x1b[c");
    char reply[64];
    std::size_t got = 0;
    while (got < sizeof reply) {
        const ssize_t n = read(STDIN_FILENO, reply + got, 1);
        if (n <= 0 || reply[got] == 'c') break;
        got += static_cast<std::size_t>(n);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    WriteAll("\x1b_Ga=d,d=I,i=1,q=2\x1b\\\x1b[?25h\x1b[?1049l");
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    if (std::FILE* result = std::fopen(argv[3], "w")) {
        std::fprintf(result,
                     "kitty %dx %-6s: %d images in %.2f s (%.0f a second), %.0f bytes and %.0f us of our CPU an image\n",
                     scale, shared ? "shm" : "direct", sent, seconds, sent / seconds,
                     static_cast<double>(bytes) / sent, cpu / sent);
        std::fclose(result);
    }
    return 0;
}
