#include "platform/terminal/graphics_probe.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

#include "platform/terminal/kitty_encoder.h"

namespace platform::terminal {

namespace {

constexpr char Esc = 0x1b;

// The numeric parameters of a CSI reply, ';'-separated; at most a few.
struct Parameters {
    std::array<int, 8> values{};
    int count = 0;
};

Parameters ParseParameters(std::string_view text) {
    Parameters p;
    int value = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            if (value < 100000) value = value * 10 + (c - '0');
        } else if (c == ';') {
            if (p.count < static_cast<int>(p.values.size())) p.values[p.count++] = value;
            value = 0;
        }
    }
    if (p.count < static_cast<int>(p.values.size())) p.values[p.count++] = value;
    return p;
}

void ReadCsiReply(std::string_view parameters, char final, ProbeReplies& replies) {
    const bool privateReply = !parameters.empty() && parameters[0] == '?';
    const Parameters p = ParseParameters(privateReply ? parameters.substr(1) : parameters);
    if (privateReply && final == 'c') {
        // DA1: the terminal's class, then its attributes.
        replies.finished = true;
        for (int i = 1; i < p.count; ++i) replies.sixel = replies.sixel || p.values[i] == 4;
    } else if (privateReply && final == 'S' && p.count >= 4 && p.values[0] == 2 && p.values[1] == 0) {
        replies.sixelMaxWidth = p.values[2];
        replies.sixelMaxHeight = p.values[3];
    } else if (!privateReply && final == 't' && p.count >= 3 && p.values[0] == 6) {
        replies.cellHeight = p.values[1];
        replies.cellWidth = p.values[2];
    } else if (!privateReply && final == 't' && p.count >= 3 && p.values[0] == 4) {
        replies.areaHeight = p.values[1];
        replies.areaWidth = p.values[2];
    }
}

// Where the string that starts at from (after ESC and its introducer)
// ends: just past its ST (ESC \) or BEL; npos when not yet there.
std::size_t StringEnd(std::string_view bytes, std::size_t from) {
    for (std::size_t i = from; i < bytes.size(); ++i) {
        if (bytes[i] == '\a') return i + 1;
        // Any other escape cuts the string short and starts a sequence.
        if (bytes[i] == Esc && i + 1 < bytes.size()) return bytes[i + 1] == '\\' ? i + 2 : i;
        if (bytes[i] == Esc) return std::string_view::npos;
    }
    return std::string_view::npos;
}

std::int64_t NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

}  // namespace

void AppendProbeQueries(ByteBuffer& out, bool askKitty, bool askSixel) {
    if (askKitty) Append(out, KittyQuery);
    if (askSixel) Append(out, "\x1b[?2;1;0S");  // the sixel geometry
    Append(out, "\x1b[16t");  // one cell in pixels
    Append(out, "\x1b[14t");  // the text area in pixels
    Append(out, "\x1b[c");    // DA1
}

std::size_t ParseProbeReplies(std::string_view bytes, ProbeReplies& replies) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (bytes[i] != Esc) {
            ++i;  // a key typed meanwhile: dropped
            continue;
        }
        if (i + 1 == bytes.size()) return i;
        const char kind = bytes[i + 1];
        if (kind == '[') {
            std::size_t end = i + 2;
            while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) ++end;
            if (end == bytes.size()) return i;
            ReadCsiReply(bytes.substr(i + 2, end - i - 2), bytes[end], replies);
            i = end + 1;
        } else if (kind == '_' || kind == 'P' || kind == ']' || kind == '^' || kind == 'X') {
            const std::size_t end = StringEnd(bytes, i + 2);
            if (end == std::string_view::npos) return i;
            const std::string_view body = bytes.substr(i + 2, end - i - 2);
            // The kitty answer: G i=31;OK
            if (kind == '_' && body.substr(0, 6) == "Gi=31;" && body.substr(6, 2) == "OK") replies.kitty = true;
            i = end;
        } else if (kind == Esc) {
            // An escape followed by another (a reply, or the key again): the
            // user pressed Escape, which must still end the show.
            replies.escapeTyped = true;
            ++i;
        } else {
            i += 2;  // Alt+key or a lone escape sequence: dropped
        }
    }
    return i;
}

ProbeReplies ProbeTerminal(int inputFd, int outputFd, bool askKitty, bool askSixel, int timeoutMs) {
    ProbeReplies replies;
    std::array<char, 256> storage;
    ByteBuffer queries = MakeByteBuffer(storage);
    AppendProbeQueries(queries, askKitty, askSixel);
    for (std::string_view left = View(queries); !left.empty();) {
        const ssize_t written = write(outputFd, left.data(), left.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return replies;
        left.remove_prefix(static_cast<std::size_t>(written));
    }
    std::array<char, 1024> input;
    std::size_t length = 0;
    const std::int64_t deadline = NowMs() + timeoutMs;
    while (!replies.finished) {
        const std::int64_t left = deadline - NowMs();
        if (left <= 0) break;
        pollfd waiting{inputFd, POLLIN, 0};
        const int ready = poll(&waiting, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || (waiting.revents & POLLIN) == 0) break;
        const ssize_t got = read(inputFd, input.data() + length, input.size() - length);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        length += static_cast<std::size_t>(got);
        const std::size_t used = ParseProbeReplies({input.data(), length}, replies);
        // Keep a reply cut off at the end; one longer than the buffer is junk.
        if (used == 0 && length == input.size()) length = 0;
        for (std::size_t k = used; k < length; ++k) input[k - used] = input[k];
        length -= used;
    }
    // An escape left over with nothing after it when the probe ends is the
    // Escape key itself.
    if (length == 1 && input[0] == Esc) replies.escapeTyped = true;
    return replies;
}

}  // namespace platform::terminal
