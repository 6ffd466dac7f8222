#include "music/music_probe.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <libopenmpt/libopenmpt.hpp>
#include <vector>

namespace music {

std::string ModuleProblem(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return std::string("cannot be read: ") + std::strerror(errno);
    std::vector<std::uint8_t> header(openmpt::probe_file_header_get_recommended_size());
    const std::size_t got = std::fread(header.data(), 1, header.size(), file);
    const bool failed = std::ferror(file) != 0 || std::fseek(file, 0, SEEK_END) != 0;
    const int readError = errno;
    const long size = failed ? -1 : std::ftell(file);
    std::fclose(file);
    if (failed || size < 0) return std::string("cannot be read: ") + std::strerror(failed ? readError : errno);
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
