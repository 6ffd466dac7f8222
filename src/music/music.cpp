// Starting, freeing and querying the song. The module is loaded and
// destroyed here on the main thread, only while no output runs; during
// play the main thread reads nothing but the published position.
#include "music/music.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <libopenmpt/libopenmpt.hpp>
#include <map>
#include <ostream>
#include <streambuf>
#include <string>

#include "assets/data_files.h"
#include "music/music_heard.h"
#include "music/music_internal.h"

namespace music {

namespace detail {
openmpt::module* Module = nullptr;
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

std::array<char, 256> StartError{};

[[gnu::format(printf, 1, 2)]] void SetStartError(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(StartError.data(), StartError.size(), format, args);
    va_end(args);
}

// Scripted positions come from frames mode and tests on the main thread, so
// they may be any int (negative, huge) and need not fit the packed word.
std::atomic<bool> Scripted{false};
std::atomic<int> ScriptedOrder{0};
std::atomic<int> ScriptedRow{0};

// Why the last load failed, without the file's name.
std::string LoadProblem;

// Loads the module to play once and stop at its end; nullptr on failure.
openmpt::module* LoadModule(const char* fileName) {
    ++LoadAttemptCount;
    const std::string path = assets::DataPath(fileName);
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        LoadProblem = std::string("cannot be opened: ") + std::strerror(errno);
        return nullptr;
    }
    try {
        // The song is played once from the start and never sought, so the
        // library need not walk every sub-song at load (a third of the time).
        const std::map<std::string, std::string> loadOptions{{"load.skip_subsongs_init", "1"}};
        auto* module = new openmpt::module(file, QuietLog, loadOptions);
        module->set_repeat_count(0);
        module->ctl_set_text("play.at_end", "stop");
        return module;
    } catch (const std::exception& error) {
        LoadProblem = std::string("not a module that can be played (") + error.what() + ")";
    } catch (...) {
        LoadProblem = "not a module that can be played";
    }
    return nullptr;
}

// A song loaded ahead of its start (MusicLoad), with its Zxx table built.
openmpt::module* Preloaded = nullptr;
std::string PreloadedName;

// Loads fileName and lists its Zxx events; nullptr (LoadProblem saying
// why) on failure. Only while no song plays: the table is the audio side's.
openmpt::module* LoadSong(const char* fileName) {
    openmpt::module* module = LoadModule(fileName);
    if (module == nullptr) return nullptr;
    if (ZxxRegistrationFails || !detail::BuildZxxTable(*module)) {
        LoadProblem = "its Zxx events could not be registered";
        delete module;
        return nullptr;
    }
    return module;
}

// What the listener hears now, not what was last rendered: the outputs
// render ahead of the ear.
std::uint32_t PlayedPosition() { return detail::HeardPosition(detail::NowMicros()); }

}  // namespace

int MusicStart(const char* fileName) {
    StartError[0] = '\0';
    if (!SoundSystemUp) {
        if (!detail::InitOutput()) {
            SetStartError("%s: the sound system did not start", fileName);
            return 0;  // a later start tries again
        }
        SoundSystemUp = true;
    }
    if (detail::Module != nullptr) MusicFree();

    openmpt::module* module = nullptr;
    if (Preloaded != nullptr && PreloadedName == fileName) {
        module = Preloaded;
        Preloaded = nullptr;
    } else {
        module = LoadSong(fileName);
    }
    if (module == nullptr) {
        SetStartError("%s: %s", assets::DataPath(fileName).c_str(), LoadProblem.c_str());
        return 0;
    }
    detail::Module = module;
    detail::BeginSong();

    if (!detail::StartOutput()) {
        SetStartError("%s: no thread to play it on", fileName);
        MusicFree();
        return 0;
    }
    return 1;
}

std::string MusicLoad(const char* fileName) {
    if (Preloaded != nullptr) {
        delete Preloaded;
        Preloaded = nullptr;
    }
    Preloaded = LoadSong(fileName);
    if (Preloaded == nullptr) return LoadProblem;
    PreloadedName = fileName;
    return {};
}

const char* MusicStartError() { return StartError.data(); }

const char* MusicPlayNote() {
    if (detail::server::Lost()) return "the sound server went away during the show; the rest of it ran silently";
    return detail::OutputNote();
}

int MusicGetOrder() {
    if (Scripted.load(std::memory_order_relaxed)) return ScriptedOrder.load(std::memory_order_relaxed);
    return static_cast<int>(PlayedPosition() >> 16);
}

int MusicGetRow() {
    if (Scripted.load(std::memory_order_relaxed)) return ScriptedRow.load(std::memory_order_relaxed);
    return static_cast<int>(PlayedPosition() & 0xffff);
}

int MusicFree() {
    if (detail::Module == nullptr) return 0;
    detail::StopOutput();  // no render step runs after this
    delete detail::Module;
    detail::Module = nullptr;
    detail::ClearHeard();
    return 1;
}

void UseScriptedPosition(int order, int row) {
    ScriptedOrder.store(order, std::memory_order_relaxed);
    ScriptedRow.store(row, std::memory_order_relaxed);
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
