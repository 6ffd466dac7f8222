// Zxx events. libopenmpt has no callback for them, so at load every Zxx
// command is listed by (pattern, row, channel); the render step looks up the
// row it has just begun and fires its commands in channel order.
#include <algorithm>
#include <array>
#include <atomic>
#include <libopenmpt/libopenmpt.hpp>

#include "music/music.h"
#include "music/music_internal.h"

namespace music {

namespace {

struct ZxxCommand {
    std::uint16_t pattern;
    std::uint16_t row;
    std::uint8_t parameter;
};

// Far more than a song uses; commands past it are dropped at load.
constexpr int MaxZxxCommands = 4096;

// Sorted by pattern, then row, then channel: the order they are listed in.
std::array<ZxxCommand, MaxZxxCommands> ZxxTable{};
int ZxxTableSize = 0;

std::atomic<std::uint32_t> EventCount{0};
std::atomic<std::uint8_t> LastParameter{0};
std::array<std::atomic<std::uint8_t>, ZxxLogSize> EventLog{};

bool Before(const ZxxCommand& command, int pattern, int row) {
    return command.pattern != pattern ? command.pattern < pattern : command.row < row;
}

}  // namespace

namespace detail {

bool BuildZxxTable(openmpt::module& module) {
    ZxxTableSize = 0;
    const int patterns = module.get_num_patterns();
    const int channels = module.get_num_channels();
    for (int pattern = 0; pattern < patterns; ++pattern) {
        const int rows = module.get_pattern_num_rows(pattern);
        for (int row = 0; row < rows; ++row) {
            for (int channel = 0; channel < channels; ++channel) {
                // Matched by the letter the format shows, not by libopenmpt's
                // internal effect number, which differs between versions.
                if (module.format_pattern_row_channel_command(pattern, row, channel,
                                                              openmpt::module::command_effect) != "Z") {
                    continue;
                }
                if (ZxxTableSize == MaxZxxCommands) continue;
                ZxxTable[static_cast<std::size_t>(ZxxTableSize++)] = ZxxCommand{
                    static_cast<std::uint16_t>(pattern), static_cast<std::uint16_t>(row),
                    module.get_pattern_row_channel_command(pattern, row, channel, openmpt::module::command_parameter)};
            }
        }
    }
    return true;
}

void FireZxxEvents(int pattern, int row) {
    const ZxxCommand* begin = ZxxTable.data();
    const ZxxCommand* end = begin + ZxxTableSize;
    const ZxxCommand* command = std::lower_bound(
        begin, end, 0, [pattern, row](const ZxxCommand& c, int) { return Before(c, pattern, row); });
    for (; command != end && command->pattern == pattern && command->row == row; ++command) {
        OnZxxEvent(Module, command->parameter);
    }
}

}  // namespace detail

void OnZxxEvent(void*, std::uint8_t parameter) {
    const std::uint32_t index = EventCount.load(std::memory_order_relaxed);
    EventLog[index % ZxxLogSize].store(parameter, std::memory_order_relaxed);
    LastParameter.store(parameter, std::memory_order_relaxed);
    EventCount.store(index + 1, std::memory_order_release);  // only the audio side writes
}

std::uint32_t ZxxEventCount() { return EventCount.load(std::memory_order_acquire); }

std::uint8_t LastZxxParameter() { return LastParameter.load(std::memory_order_relaxed); }

std::uint8_t ZxxEventParameter(std::uint32_t index) {
    return EventLog[index % ZxxLogSize].load(std::memory_order_relaxed);
}

}  // namespace music
