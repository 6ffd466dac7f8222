#include "music/music_probe.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <libopenmpt/libopenmpt.hpp>
#include <vector>

namespace music {

namespace {

// The format's own limits (what its tracker could make). A damaged header
// declaring far more would have the player allocate and walk hundreds of
// megabytes of empty patterns for seconds before the show could start.
constexpr int MaxOrders = 256;
constexpr int MaxChannels = 64;
constexpr int MaxPatterns = 256;
constexpr int MaxInstruments = 256;
constexpr int MaxRows = 256;

unsigned Little16(const std::uint8_t* at) { return at[0] | at[1] << 8; }
unsigned long Little32(const std::uint8_t* at) {
    return static_cast<unsigned long>(Little16(at)) | static_cast<unsigned long>(Little16(at + 2)) << 16;
}

std::string TooMany(unsigned declared, const char* what, int limit) {
    return "not a module that can be played (it declares " + std::to_string(declared) + " " + what +
           ", more than the format's " + std::to_string(limit) + ")";
}

// For an XM module: "" when the sizes its header and pattern headers
// declare are within the format's limits, else which one is not. What
// cannot be read is left to the player.
std::string XmSizeProblem(std::FILE* file) {
    std::uint8_t header[80];
    if (std::fseek(file, 0, SEEK_SET) != 0 || std::fread(header, 1, sizeof header, file) != sizeof header) return {};
    if (std::memcmp(header, "Extended Module: ", 17) != 0) return {};
    const unsigned orders = Little16(header + 64), channels = Little16(header + 68);
    const unsigned patterns = Little16(header + 70), instruments = Little16(header + 72);
    if (orders > MaxOrders) return TooMany(orders, "orders", MaxOrders);
    if (channels > MaxChannels) return TooMany(channels, "channels", MaxChannels);
    if (patterns > MaxPatterns) return TooMany(patterns, "patterns", MaxPatterns);
    if (instruments > MaxInstruments) return TooMany(instruments, "instruments", MaxInstruments);
    // Each pattern: its header's length, packing type, rows, packed size.
    unsigned long at = 60 + Little32(header + 60);
    for (unsigned pattern = 0; pattern < patterns; ++pattern) {
        std::uint8_t patternHeader[9];
        if (std::fseek(file, static_cast<long>(at), SEEK_SET) != 0 ||
            std::fread(patternHeader, 1, sizeof patternHeader, file) != sizeof patternHeader) {
            return {};
        }
        const unsigned rows = Little16(patternHeader + 5);
        if (rows > MaxRows) return TooMany(rows, "rows in a pattern", MaxRows);
        const unsigned long length = Little32(patternHeader);
        if (length > 0x7fffffffUL - at) return {};
        at += length + Little16(patternHeader + 7);
    }
    return {};
}

}  // namespace

std::string ModuleProblem(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return std::string("cannot be read: ") + std::strerror(errno);
    std::vector<std::uint8_t> header(openmpt::probe_file_header_get_recommended_size());
    const std::size_t got = std::fread(header.data(), 1, header.size(), file);
    const bool failed = std::ferror(file) != 0 || std::fseek(file, 0, SEEK_END) != 0;
    const int readError = errno;
    const long size = failed ? -1 : std::ftell(file);
    const std::string sizes = failed || size < 0 ? std::string() : XmSizeProblem(file);
    std::fclose(file);
    if (failed || size < 0) return std::string("cannot be read: ") + std::strerror(failed ? readError : errno);
    if (!sizes.empty()) return sizes;
    int result = openmpt::probe_file_header_result_failure;
    try {
        result = openmpt::probe_file_header(openmpt::probe_file_header_flags_default2, header.data(), got,
                                            static_cast<std::uint64_t>(size));
    } catch (...) {
        // Treated as a header the library does not know.
    }
    // Given the whole file when it is shorter than the header asked for, the
    // library wants more only of a file cut short.
    if (result == openmpt::probe_file_header_result_success) return {};
    return "not a module that can be played";
}

}  // namespace music
