/*
 * Checks, before the console is taken, that each data file can be read whole and has a size its
 * buffer accepts, printing one stderr line per bad file. CheckDataFiles walks the raw file table,
 * then the mesh, then optionally the music module. Each check resolves its path with DataPath,
 * reads it through ReadWhole, then adds its own size or content test. CheckCellFont also loads the
 * font into display::CellFont to test its glyphs.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <array>
#include <string>

#include "assets/asset_buffers.h"
#include "assets/data_files.h"
#include "assets/load_file.h"
#include "display/cell_font.h"
#include "display/scratch.h"
#include "platform/printable.h"
#include "render3d/mesh.h"
#include "music/music.h"

namespace assets {

namespace {

// The raw files with the sizes their buffers take. The wide picture only
// needs its first rows and may carry more, up to what the load buffer holds.
struct RawFile {
    const char* path;
    // When minBytes equals maxBytes the size must be exact, and the messages then drop "at least"
    // and "at most".
    long minBytes;
    long maxBytes;
};

inline constexpr long WidePictureBytes = 45 * 560;  // the rows the wide sheet uses
inline constexpr long TallPictureBytes = 462 * display::TextRowBytes;

// The last two files go to the shared load buffer and may run past their minimum up to
// display::LoadBufferBytes; the others must match exactly.
inline constexpr RawFile RawFiles[] = {
    {"data/fontti.raw", FontBytes, FontBytes},
    {"data/cloud.raw", CloudTextureBytes, CloudTextureBytes},
    {"data/credits.bin", CreditsSheetBytes, CreditsSheetBytes},
    {"data/velmora.bin", display::TextScreenBytes, display::TextScreenBytes},
    {"data/vaduzevurir3.bin", WidePictureBytes, display::LoadBufferBytes},
    {"data/tml4.bin", TallPictureBytes, display::LoadBufferBytes},
};

inline constexpr const char* MeshPath = "data/kukka01.3df";

void Report(const std::string& path, const std::string& problem) {
    std::fprintf(stderr, "glyphwerk: data file %s: %s\n", platform::Printable(path).c_str(),
                 platform::Printable(problem).c_str());
}

// Opens and reads the whole file. Returns "" and its size, or the problem.
std::string ReadWhole(const std::string& path, long& size) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        // ENOENT is reported as plain "missing"; any other stat failure keeps the system's reason.
        return errno == ENOENT ? std::string("missing") : std::string("cannot be read: ") + std::strerror(errno);
    }
    // A directory or other non-regular file is rejected here rather than left to fopen.
    if (!S_ISREG(info.st_mode)) return "cannot be read: not a regular file";
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return std::string("cannot be read: ") + std::strerror(errno);
    // Reading it through catches the files that open but fail on read.
    static std::array<char, 65536> chunk;
    // On the earlier failures size keeps the caller's value; every caller starts it at 0.
    size = 0;
    std::size_t got = 0;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), file)) > 0) size += static_cast<long>(got);
    const bool failed = std::ferror(file) != 0;
    // errno is saved before fclose, which may overwrite it.
    const int readError = errno;
    std::fclose(file);
    if (failed) return std::string("cannot be read: ") + std::strerror(readError);
    return {};
}

bool CheckRawFile(const RawFile& raw) {
    const std::string path = DataPath(raw.path);
    long size = 0;
    std::string problem = ReadWhole(path, size);
    // For example, a 20000-byte wide picture gives "too short: 20000 bytes, expected at least
    // 25200".
    if (problem.empty() && size < raw.minBytes) {
        problem = "too short: " + std::to_string(size) + " bytes, expected " +
                  (raw.minBytes == raw.maxBytes ? "" : "at least ") + std::to_string(raw.minBytes);
    } else if (problem.empty() && size > raw.maxBytes) {
        problem = "too long: " + std::to_string(size) + " bytes, expected " +
                  (raw.minBytes == raw.maxBytes ? "" : "at most ") + std::to_string(raw.maxBytes);
    }
    if (!problem.empty()) Report(path, problem);
    return problem.empty();
}

bool CheckMesh() {
    const std::string path = DataPath(MeshPath);
    long size = 0;
    std::string problem = ReadWhole(path, size);
    // Only a file that reads through reaches the mesh check, whose message, if any, becomes the
    // problem.
    if (problem.empty()) problem = render3d::CheckMeshFile(path);
    if (!problem.empty()) Report(path, problem);
    return problem.empty();
}

}  // namespace

void ReportMusicModule(const std::string& path, const std::string& problem) {
    std::fprintf(stderr, "glyphwerk: music module %s: %s; without music the show stays on its opening scene until Escape\n",
                 platform::Printable(path).c_str(), platform::Printable(problem).c_str());
}

bool CheckMusicModule() {
    const std::string path = DataPath(music::ModulePath);
    long size = 0;
    std::string problem = ReadWhole(path, size);
    // Any non-zero size passes; the module's contents are not examined here.
    if (problem.empty() && size == 0) problem = "empty";
    if (!problem.empty()) ReportMusicModule(path, problem);
    return problem.empty();
}

bool CheckDataFiles(bool withMusic) {
    bool sound = true;
    // The check is called before && sound, so every file is checked and reported even after one
    // has failed.
    for (const RawFile& raw : RawFiles) sound = CheckRawFile(raw) && sound;
    sound = CheckMesh() && sound;
    // The music result is dropped: a bad module only warns.
    if (withMusic) CheckMusicModule();
    return sound;
}

bool CheckCellFont() {
    constexpr long Bytes = display::CellFontBytes;
    // The size check comes first, so LoadFile only runs on a file that fills the font exactly.
    if (!CheckRawFile({display::CellFontPath, Bytes, Bytes})) return false;
    // The right size but not the glyphs: read it where the pixel outputs
    // draw from and look at a few anchors.
    LoadFile(display::CellFontPath, display::CellFont);
    if (display::CellFontLooksSound(display::CellFont)) return true;
    // The rejected bytes stay in display::CellFont, since LoadFile already wrote them.
    Report(DataPath(display::CellFontPath), "damaged: not an 8x8 code page 437 font");
    return false;
}

}  // namespace assets
