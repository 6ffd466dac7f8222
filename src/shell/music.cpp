// Starting, freeing and querying the song. The module is loaded and
// destroyed here on the main thread, only while no output runs; during
// play the main thread reads nothing but the published position.
#include "shell/music.h"

#include <atomic>
#include <fstream>
#include <libopenmpt/libopenmpt.hpp>
#include <ostream>
#include <streambuf>
#include <string>

#include "assets/data_files.h"
#include "shell/music_internal.h"

namespace music {

namespace detail {
openmpt::module* Module = nullptr;
std::atomic<std::uint32_t> Position{0};
}  // namespace detail

namespace {

// libopenmpt writes its load warnings to a log stream; none may reach the
// terminal.
class DiscardBuffer : public std::streambuf {
  protected:
    int overflow(int c) override { return c; }
};
DiscardBuffer DiscardedLog;
std::ostream QuietLog(&DiscardedLog);

bool SoundSystemUp = false;
bool ZxxRegistrationFails = false;
int LoadAttemptCount = 0;

std::atomic<bool> Scripted{false};
std::atomic<std::uint32_t> ScriptedPosition{0};

// Loads the module to play once and stop at its end; nullptr on failure.
openmpt::module* LoadModule(const char* fileName) {
    ++LoadAttemptCount;
    std::ifstream file(assets::DataPath(fileName), std::ios::binary);
    if (!file) return nullptr;
    try {
        auto* module = new openmpt::module(file, QuietLog);
        module->set_repeat_count(0);
        module->ctl_set_text("play.at_end", "stop");
        return module;
    } catch (...) {
        return nullptr;  // not a module libopenmpt can play
    }
}

std::uint32_t CurrentPosition() {
    return Scripted.load(std::memory_order_relaxed) ? ScriptedPosition.load(std::memory_order_relaxed)
                                                    : detail::Position.load(std::memory_order_acquire);
}

}  // namespace

int MusicStart(const char* fileName) {
    if (!SoundSystemUp) {
        if (!detail::InitOutput()) return 0;  // a later start tries again
        SoundSystemUp = true;
    }
    if (detail::Module != nullptr) MusicFree();

    openmpt::module* module = LoadModule(fileName);
    if (module == nullptr) return 0;
    detail::Module = module;
    detail::BeginSong(module);

    const bool registered = !ZxxRegistrationFails && detail::BuildZxxTable(*module);
    if (!registered || !detail::StartOutput()) {
        MusicFree();
        return 0;
    }
    return 1;
}

int MusicGetOrder() { return static_cast<int>(CurrentPosition() >> 16); }

int MusicGetRow() { return static_cast<int>(CurrentPosition() & 0xffff); }

int MusicFree() {
    if (detail::Module == nullptr) return 0;
    detail::StopOutput();  // no render step runs after this
    delete detail::Module;
    detail::Module = nullptr;
    detail::Position.store(0, std::memory_order_release);
    return 1;
}

void UseScriptedPosition(int order, int row) {
    ScriptedPosition.store(detail::PackPosition(order, row), std::memory_order_relaxed);
    Scripted.store(true, std::memory_order_relaxed);
}

namespace testing {

void FailZxxRegistration(bool fail) { ZxxRegistrationFails = fail; }

void ResetSoundSystem() {
    if (detail::Module == nullptr) {
        SoundSystemUp = false;
        detail::ResetOutputForTesting();
    }
}

void ClearScriptedPosition() { Scripted.store(false, std::memory_order_relaxed); }

int LoadAttempts() { return LoadAttemptCount; }

}  // namespace testing

}  // namespace music
