#include <sys/stat.h>
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <array>
#include <climits>
#include <string>

#include "assets/data_files.h"

#ifndef GLYPHWERK_DATADIR
#define GLYPHWERK_DATADIR "/usr/local/share/glyphwerk"
#endif

namespace assets {

namespace {

std::string ExecutableDir;

#ifdef _WIN32
constexpr const char* PathSeparators = "/\\";
#else
constexpr const char* PathSeparators = "/";
#endif

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The directory part of the path, with its trailing slash ("" if none).
std::string DirectoryOf(const std::string& path) {
    const auto slash = path.find_last_of(PathSeparators);
    return slash == std::string::npos ? std::string{} : path.substr(0, slash + 1);
}

}  // namespace

void SetExecutablePath(const char* argv0) {
#ifdef _WIN32
    // Started from a shortcut or another folder, the program still finds
    // the data/ folder unpacked beside it.
    std::array<char, MAX_PATH> resolved{};
    const DWORD got = GetModuleFileNameA(nullptr, resolved.data(), static_cast<DWORD>(resolved.size()));
    const long n = got > 0 && got < resolved.size() ? static_cast<long>(got) : 0;
#else
    std::array<char, PATH_MAX> resolved{};
    const ssize_t n = readlink("/proc/self/exe", resolved.data(), resolved.size() - 1);
#endif
    if (n > 0) {
        ExecutableDir = DirectoryOf(std::string(resolved.data(), static_cast<std::size_t>(n)));
    } else if (argv0 != nullptr) {
        ExecutableDir = DirectoryOf(argv0);
    }
}

std::string DataPath(std::string_view relative) {
    const std::string path(relative);
    const std::string dir = DirectoryOf(path);  // "data/"
    const std::string share = std::string(GLYPHWERK_DATADIR) + "/";
    if (IsDirectory(dir)) return path;
    if (!ExecutableDir.empty() && IsDirectory(ExecutableDir + dir)) return ExecutableDir + path;
    // An installed tree keeps bin/ and share/glyphwerk/ side by side, wherever
    // it was installed to.
    const std::string installed = ExecutableDir + "../share/glyphwerk/";
    if (!ExecutableDir.empty() && IsDirectory(installed + dir)) return installed + path;
    if (IsDirectory(share + dir)) return share + path;
    return path;
}

}  // namespace assets
