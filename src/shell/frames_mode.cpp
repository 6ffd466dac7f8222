#include "shell/frames_mode.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <span>
#include <string_view>

#include "platform/headless/headless.h"
#include "platform/printable.h"
#include "platform/window/window.h"
#include "shell/frame_loop.h"
#include "music/music.h"

namespace shell {

namespace {

struct ScriptLine {
    std::uint32_t tick;
    int order;
    int row;
};

// Lines longer than this are not a "TICK ORDER ROW" line anyway.
inline constexpr int MaxLineBytes = 256;

std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// Takes the next whitespace-separated field off the front of text.
std::string_view NextField(std::string_view& text) {
    text = TrimSpaces(text);
    std::size_t end = 0;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
    const std::string_view field = text.substr(0, end);
    text.remove_prefix(end);
    return field;
}

template <typename Number>
bool ParseNumber(std::string_view field, Number& value) {
    if (field.empty()) return false;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    return ec == std::errc{} && end == field.data() + field.size();
}

// Exactly three integers: a tick 0..4294967295 and a signed order and row.
bool ParseScriptLine(std::string_view text, ScriptLine& line) {
    const bool ok = ParseNumber(NextField(text), line.tick) && ParseNumber(NextField(text), line.order) &&
                    ParseNumber(NextField(text), line.row);
    return ok && TrimSpaces(text).empty();
}

// Blank lines and lines starting with '#' annotate a script and make no frame.
bool IsCommentOrBlank(std::string_view text) {
    text = TrimSpaces(text);
    return text.empty() || text.front() == '#';
}

// The presented flag, then the cells as (character, attribute) pairs; a frame
// that presented nothing is all zeros after the flag.
bool WriteRecord(bool presented, std::FILE* out) {
    std::array<std::uint8_t, FrameRecordBytes> record{};
    record[0] = presented ? 1 : 0;
    if (presented) {
        const display::CellBuffer& cells = platform::headless::LastCells();
        for (int i = 0; i < display::CellCount; ++i) {
            record[1 + 2 * i] = cells[i].character;
            record[2 + 2 * i] = cells[i].attribute;
        }
    }
    return std::fwrite(record.data(), 1, record.size(), out) == record.size();
}

// Reads one line, up to and including its '\n', into buffer; returns its
// length (0 at the end of the input). A line that does not fit fills the
// buffer without its '\n'. Byte by byte, so that a NUL is read as any byte.
std::size_t ReadLine(std::FILE* in, std::span<char> buffer) {
    std::size_t length = 0;
    int c = 0;
    while (length < buffer.size() && (c = std::getc(in)) != EOF) {
        buffer[length++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    return length;
}

}  // namespace

void StartScripted(std::uint32_t startTick) {
    platform::headless::SetTick(startTick);
    StartUp(false);
}

bool RunScriptedFrame(std::uint32_t tick, int order, int row) {
    platform::headless::SetTick(tick);
    music::UseScriptedPosition(order, row);
    const int writesBefore = platform::headless::WriteCount();
    // The real frame: the timeline and the keyboard poll. A quit flag set
    // by a position past the last scene does not end the script.
    RunFrame();
    return platform::headless::WriteCount() != writesBefore;
}

int RunFramesMode(std::uint32_t startTick, std::FILE* in, std::FILE* out, bool inWindow) {
#ifdef _WIN32
    // Records are bytes: in text mode Windows would write every 10 in them
    // as 13 10. (A script's CR before LF is trimmed as a space.)
    _setmode(_fileno(in), _O_BINARY);
    _setmode(_fileno(out), _O_BINARY);
#endif
    if (inWindow) {
        // Unbuffered, stdio reads no further than the line asked for, so
        // polling the descriptor tells truly whether another line waits.
        std::setvbuf(in, nullptr, _IONBF, 0);
        platform::window::SetConsoleTitle(ConsoleTitle);
        platform::window::SetupConsole(display::ScreenColumns, display::ScreenRows);
    }
    StartScripted(startTick);

    std::array<char, MaxLineBytes + 1> buffer{};
    long lineNumber = 0;
    bool quit = false;
    while (true) {
        if (inWindow) {
            platform::window::WaitForInput(fileno(in));
            if ((quit = platform::window::QuitRequested())) break;
        }
        const std::size_t length = ReadLine(in, buffer);
        if (length == 0) break;
        ++lineNumber;
        const std::string_view text(buffer.data(), length);
        if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
            std::fprintf(stderr, "glyphwerk: --frames: line %ld holds a NUL byte (byte %zu)\n", lineNumber, nul + 1);
            return 2;
        }
        if (text.back() != '\n' && length == buffer.size()) {
            std::fprintf(stderr, "glyphwerk: --frames: line %ld is longer than %d characters\n", lineNumber,
                         MaxLineBytes);
            return 2;
        }
        if (IsCommentOrBlank(text)) continue;
        ScriptLine line{};
        if (!ParseScriptLine(text, line)) {
            std::fprintf(stderr, "glyphwerk: --frames: line %ld: expected \"TICK ORDER ROW\" (three integers), got \"%s\"\n",
                         lineNumber, platform::Printable(TrimSpaces(text)).c_str());
            return 2;
        }
        const bool presented = RunScriptedFrame(line.tick, line.order, line.row);
        if (!WriteRecord(presented, out)) {
            std::fprintf(stderr, "glyphwerk: --frames: cannot write frame record: %s\n", std::strerror(errno));
            return 1;
        }
        if (inWindow) {
            // Whoever reads the records sees each one as its frame is shown.
            std::fflush(out);
            if (presented) platform::window::WriteConsoleCells(platform::headless::LastCells().data());
        }
    }
    if (std::ferror(in)) {
        std::fprintf(stderr, "glyphwerk: --frames: cannot read the script: %s\n", std::strerror(errno));
        return 1;
    }
    if (std::fflush(out) != 0) {
        std::fprintf(stderr, "glyphwerk: --frames: cannot write frame record: %s\n", std::strerror(errno));
        return 1;
    }
    if (inWindow && !quit) platform::window::HoldUntilQuit();
    return 0;
}

}  // namespace shell
