// The program's side of the capture: the functions of capture.h, passed on
// to the capture module (module_table.h), which is loaded the first time a
// capture is asked for and kept until the program ends.
//
// The module is looked for, in this order: beside the executable (a build
// tree), in the module folder of the tree the executable was installed to
// (wherever that was put), then in the folder it was configured to be
// installed to. The first one there is the one used: when it cannot be
// loaded (FFmpeg's libraries missing, a module from another build), the
// error says so rather than trying an older copy further down.

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/capture/module_table.h"
#include "platform/printable.h"

#ifndef GLYPHWERK_MODULEDIR
#define GLYPHWERK_MODULEDIR "/usr/local/lib/glyphwerk"
#endif
// The module folder relative to the executable's in an installed tree.
#ifndef GLYPHWERK_MODULEDIR_FROM_BIN
#define GLYPHWERK_MODULEDIR_FROM_BIN "../lib/glyphwerk"
#endif

namespace platform::capture {

namespace {

const ModuleTable* Table = nullptr;
bool Tried = false;
std::array<char, 2048> LoadError{};

[[gnu::format(printf, 1, 2)]] void SetLoadError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(LoadError.data(), LoadError.size(), format, args);
    va_end(args);
}

std::filesystem::path ExecutableFolder() {
    std::array<char, PATH_MAX> resolved{};
    const ssize_t n = readlink("/proc/self/exe", resolved.data(), resolved.size() - 1);
    if (n <= 0) return {};
    return std::filesystem::path(std::string(resolved.data(), static_cast<std::size_t>(n))).parent_path();
}

// Where the module may be, in the order tried, without repeats.
std::array<std::string, 3> Candidates(int& count) {
    std::array<std::string, 3> found{};
    count = 0;
    auto add = [&](const std::filesystem::path& folder) {
        const std::string path = (folder / ModuleFileName).lexically_normal().string();
        for (int i = 0; i < count; ++i) {
            if (found[i] == path) return;
        }
        found[count++] = path;
    };
    const std::filesystem::path bin = ExecutableFolder();
    if (!bin.empty()) {
        add(bin);
        add(bin / GLYPHWERK_MODULEDIR_FROM_BIN);
    }
    add(GLYPHWERK_MODULEDIR);
    return found;
}

const ModuleTable* Load() {
    int count = 0;
    const std::array<std::string, 3> candidates = Candidates(count);
    std::string tried;
    for (int i = 0; i < count; ++i) {
        const std::string& path = candidates[i];
        if (access(path.c_str(), F_OK) != 0) {
            tried += (tried.empty() ? "" : i + 1 == count ? " or " : ", ") + Printable(path);
            continue;
        }
        // RTLD_LOCAL: the module's symbols (and FFmpeg's) stay its own.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            SetLoadError("--capture cannot load its video module: %s", Printable(dlerror()).c_str());
            return nullptr;
        }
        const auto* table = static_cast<const ModuleTable*>(dlsym(handle, ModuleTableSymbol));
        if (table == nullptr) {
            SetLoadError("--capture cannot use %s: it has no %s", Printable(path).c_str(), ModuleTableSymbol);
        } else if (table->version != ModuleVersion || table->size != sizeof(ModuleTable)) {
            SetLoadError("--capture cannot use %s: it is from another build of glyphwerk (module version %u, "
                         "this program needs %u)",
                         Printable(path).c_str(), static_cast<unsigned>(table->version),
                         static_cast<unsigned>(ModuleVersion));
        } else {
            return table;
        }
        dlclose(handle);
        return nullptr;
    }
    SetLoadError("--capture needs its video module, but there is no %s", tried.c_str());
    return nullptr;
}

const ModuleTable* Module() {
    if (!Tried) {
        Tried = true;
        Table = Load();
    }
    return Table;
}

}  // namespace

bool Available() { return Module() != nullptr; }

const char* Open(const Settings& settings, display::CellFontView font) {
    return Module() != nullptr ? Table->open(settings, font) : LoadError.data();
}

const char* WriteFrame(const display::ConsoleCell* cells) {
    return Module() != nullptr ? Table->writeFrame(cells) : LoadError.data();
}

const char* WriteAudio(const float* samples, int frames) {
    return Module() != nullptr ? Table->writeAudio(samples, frames) : LoadError.data();
}

const char* Finish() { return Module() != nullptr ? Table->finish() : LoadError.data(); }

void Abandon() {
    if (Table != nullptr) Table->abandon();
}

Description Describe() { return Module() != nullptr ? Table->describe() : Description{0, 0, "", ""}; }

}  // namespace platform::capture
