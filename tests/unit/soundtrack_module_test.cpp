// Checks the generated soundtrack the way the show uses it: rendered through
// libopenmpt, the player the show plays it with.
#include <gtest/gtest.h>

#include <libopenmpt/libopenmpt.hpp>
#include <libopenmpt/libopenmpt_ext.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double PatternSeconds = 64 * 0.080;  // speed 4 at 125 BPM: 80 ms a row
constexpr int LastSceneOrder = 34;
constexpr int ClosingChordRow = 16;  // where the last scene's closing chord is struck
constexpr int ClosingOrder = 35;
constexpr int RenderRate = 44100;
constexpr std::size_t TickFrames = RenderRate / 50;  // one 20 ms tick per read
constexpr double RingSeconds = 2.0;  // longer than any one-shot or release tail

std::vector<char> ReadModule() {
    std::ifstream in(GLYPHWERK_DATA_DIR "/bubblin2.xm", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The peak level of each tick of the song with every channel but one muted:
// what that channel really sounds, where the player's VU meter falls slowly.
std::vector<float> SoloTickLevels(int channel) {
    openmpt::module_ext song(ReadModule());
    auto* interactive = static_cast<openmpt::ext::interactive*>(song.get_interface(openmpt::ext::interactive_id));
    for (int c = 0; c < song.get_num_channels(); ++c) interactive->set_channel_mute_status(c, c != channel);
    std::vector<float> levels, buffer(TickFrames);
    while (const std::size_t got = song.read(RenderRate, buffer.size(), buffer.data())) {
        float peak = 0.0f;
        for (std::size_t i = 0; i < got; ++i) peak = std::max(peak, std::fabs(buffer[i]));
        levels.push_back(peak);
    }
    return levels;
}

// What one full render of the song showed.
struct RenderReport {
    std::vector<double> orderStarts;  // seconds at which each order was first reported
    std::vector<double> secondRms;    // RMS of each whole second
    // The loudest each channel was heard in each order after its first
    // RingSeconds (one-shots and released notes have died away by then).
    std::vector<std::vector<float>> lateLevel;  // [order][channel]
    double peak = 0.0;
    double seconds = 0.0;
    bool orderWentBack = false;  // the show must never see an earlier order again
    // Every tick of the song: where it was and how loud each channel sounded.
    struct Tick {
        int order, row, tick;  // tick within the row, 0 on the row's first
        std::vector<float> level;
        double rms = 0.0;  // of the whole mix
    };
    std::vector<Tick> ticks;
};

class Soundtrack : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        const std::vector<char> bytes = ReadModule();
        ASSERT_FALSE(bytes.empty()) << "build the data target first: " GLYPHWERK_DATA_DIR "/bubblin2.xm";
        module_ = std::make_unique<openmpt::module>(bytes);
        report_ = Render(*module_);
        module_->set_position_order_row(0, 0);
    }
    static void TearDownTestSuite() { module_.reset(); }

    static RenderReport Render(openmpt::module& module) {
        RenderReport report;
        std::vector<float> buffer(TickFrames);
        std::size_t frames = 0;
        double secondSum = 0.0;
        std::size_t secondFrames = 0;
        for (;;) {
            const std::size_t got = module.read(RenderRate, buffer.size(), buffer.data());
            if (got == 0) break;
            const int order = module.get_current_order();
            const int row = module.get_current_row();
            RenderReport::Tick tick{order, row, 0, {}};
            if (!report.ticks.empty() && report.ticks.back().order == order && report.ticks.back().row == row)
                tick.tick = report.ticks.back().tick + 1;
            for (int c = 0; c < module.get_num_channels(); ++c) tick.level.push_back(module.get_current_channel_vu_mono(c));
            report.ticks.push_back(std::move(tick));
            if (order + 1 < static_cast<int>(report.orderStarts.size())) report.orderWentBack = true;
            while (static_cast<int>(report.orderStarts.size()) <= order)
                report.orderStarts.push_back(static_cast<double>(frames) / RenderRate);
            if (order >= 0 && static_cast<double>(frames) / RenderRate -
                                      report.orderStarts[static_cast<std::size_t>(order)] >= RingSeconds) {
                report.lateLevel.resize(static_cast<std::size_t>(order) + 1,
                                        std::vector<float>(static_cast<std::size_t>(module.get_num_channels()), 0.0f));
                for (int c = 0; c < module.get_num_channels(); ++c) {
                    float& level = report.lateLevel[static_cast<std::size_t>(order)][static_cast<std::size_t>(c)];
                    level = std::max(level, module.get_current_channel_vu_mono(c));
                }
            }
            double tickSum = 0.0;
            for (std::size_t i = 0; i < got; ++i) tickSum += static_cast<double>(buffer[i]) * buffer[i];
            report.ticks.back().rms = std::sqrt(tickSum / static_cast<double>(got));
            for (std::size_t i = 0; i < got; ++i) {
                report.peak = std::max(report.peak, static_cast<double>(std::fabs(buffer[i])));
                secondSum += static_cast<double>(buffer[i]) * buffer[i];
                if (++secondFrames == RenderRate) {
                    report.secondRms.push_back(std::sqrt(secondSum / RenderRate));
                    secondSum = 0.0;
                    secondFrames = 0;
                }
            }
            frames += got;
        }
        report.seconds = static_cast<double>(frames) / RenderRate;
        return report;
    }

    static std::unique_ptr<openmpt::module> module_;
    static RenderReport report_;
};

std::unique_ptr<openmpt::module> Soundtrack::module_;
RenderReport Soundtrack::report_;

TEST_F(Soundtrack, EveryOrderStartsOnTheFiveSecondGrid) {
    ASSERT_EQ(report_.orderStarts.size(), static_cast<std::size_t>(ClosingOrder + 1));
    for (std::size_t order = 0; order < report_.orderStarts.size(); ++order)
        EXPECT_NEAR(report_.orderStarts[order], order * PatternSeconds, 0.021) << "order " << order;
    // The closing pattern is short and the song stops after it: no jump back.
    EXPECT_FALSE(report_.orderWentBack);
    const double closing = report_.seconds - ClosingOrder * PatternSeconds;
    EXPECT_GT(closing, 0.5);
    EXPECT_LT(closing, PatternSeconds);
    EXPECT_NEAR(module_->get_duration_seconds(), report_.seconds, 0.2);
    EXPECT_EQ(module_->get_num_orders(), ClosingOrder + 1);
    for (int order = 0; order <= LastSceneOrder; ++order)
        EXPECT_EQ(module_->get_pattern_num_rows(module_->get_order_pattern(order)), 64) << "order " << order;
}

// Never silent until the closing chord rings out.
TEST_F(Soundtrack, LoudWithoutClippingAndNeverSilent) {
    EXPECT_LT(report_.peak, std::pow(10.0, -0.3 / 20.0));
    const double closingChord = LastSceneOrder * PatternSeconds + ClosingChordRow * 0.080;
    for (std::size_t second = 0; second + 1 < closingChord && second < report_.secondRms.size(); ++second)
        EXPECT_GT(report_.secondRms[second], std::pow(10.0, -45.0 / 20.0)) << "second " << second;
}

// The show ends as the closing pattern begins, so the music must have ended
// by then too: the closing chord fades out within the last scene and the
// closing pattern is silent, so the show, a capture and the module played
// alone all end alike.
TEST_F(Soundtrack, TheMusicEndsWithinTheLastScene) {
    const double silent = std::pow(10.0, -60.0 / 20.0);
    double lastSceneEnd = 0.0, closing = 0.0;  // loudest tick RMS in the last scene's final half second, after it
    int lastSceneTicks = 0;
    for (auto tick = report_.ticks.rbegin(); tick != report_.ticks.rend(); ++tick) {
        if (tick->order == ClosingOrder) {
            closing = std::max(closing, tick->rms);
        } else if (tick->order == LastSceneOrder && lastSceneTicks < 25) {
            lastSceneEnd = std::max(lastSceneEnd, tick->rms);
            ++lastSceneTicks;
        }
    }
    ASSERT_EQ(lastSceneTicks, 25) << "the render never reached the end of order " << LastSceneOrder;
    EXPECT_LT(lastSceneEnd, silent) << "the closing chord still sounds in the last half second of the last scene";
    EXPECT_LT(closing, silent) << "the closing pattern, after the show has ended, is not silent";
}

// A note must not ring on into a pattern that does not play its channel
// (a held note whose key-off was cut off with the end of its phrase).
TEST_F(Soundtrack, NoNoteRingsIntoAPatternThatDoesNotPlayIt) {
    std::map<int, std::vector<float>> solo;  // rendered alone, for the channels the meter flags
    for (int order = 0; order < static_cast<int>(report_.lateLevel.size()); ++order) {
        const int pattern = module_->get_order_pattern(order);
        for (int channel = 0; channel < module_->get_num_channels(); ++channel) {
            bool plays = false;
            for (int row = 0; row < module_->get_pattern_num_rows(pattern); ++row) {
                const int note = module_->get_pattern_row_channel_command(pattern, row, channel, openmpt::module::command_note);
                plays = plays || (note >= 1 && note <= 120);
            }
            if (plays || report_.lateLevel[static_cast<std::size_t>(order)][static_cast<std::size_t>(channel)] < 1e-3f)
                continue;
            // The player's meter keeps its last reading once a one-shot has
            // played to its end: what the channel sounds alone decides.
            auto& levels = solo[channel];
            if (levels.empty()) levels = SoloTickLevels(channel);
            float late = 0.0f;
            for (std::size_t i = 0; i < report_.ticks.size() && i < levels.size(); ++i)
                if (report_.ticks[i].order == order &&
                    i * 0.020 >= report_.orderStarts[static_cast<std::size_t>(order)] + RingSeconds)
                    late = std::max(late, levels[i]);
            EXPECT_LT(late, 1e-3f) << "channel " << channel << " still sounds " << RingSeconds << " s into order " << order
                                   << ", whose pattern plays nothing on it";
        }
    }
}

// What each channel holds, followed tick by tick through the render: the
// note last struck (or tied to), its instrument's name, whether its key was
// released, and how many rows ago anything was last written on the channel.
struct Voice {
    int note = 0;
    std::string instrument;
    bool released = true;
    int quietRows = 0;
};

// Calls look(tick, voices) for every rendered tick after the voices took in
// that tick's row.
template <typename Look>
void FollowVoices(openmpt::module& song, const RenderReport& report, Look look) {
    using openmpt::module;
    const std::vector<std::string> names = song.get_instrument_names();
    std::vector<Voice> voices(static_cast<std::size_t>(song.get_num_channels()));
    for (const RenderReport::Tick& tick : report.ticks) {
        if (tick.tick == 0 && tick.order >= 0) {
            const int pattern = song.get_order_pattern(tick.order);
            for (int c = 0; c < song.get_num_channels(); ++c) {
                Voice& voice = voices[static_cast<std::size_t>(c)];
                auto command = [&](int which) { return song.get_pattern_row_channel_command(pattern, tick.row, c, which); };
                const std::string effect = song.format_pattern_row_channel_command(pattern, tick.row, c, module::command_effect);
                const int note = command(module::command_note), instrument = command(module::command_instrument);
                // The show's sync and the section's level are not part of the voice.
                const bool written = note || instrument || command(module::command_volume) ||
                                     (!effect.empty() && effect != "." && effect != "Z" && effect != "G");
                voice.quietRows = written ? 0 : voice.quietRows + 1;
                if (instrument > 0 && instrument <= static_cast<int>(names.size()))
                    voice.instrument = names[static_cast<std::size_t>(instrument - 1)];
                if (note >= 1 && note <= 120) {
                    voice.note = note;
                    voice.released = false;
                } else if (note > 120) {  // key-off, note cut or fade
                    voice.released = true;
                }
            }
        }
        look(tick, voices);
    }
}

// The pads and the swells are made to hold a note on and on, and a low bell
// rings out for longer than RingSeconds by itself.
bool Holds(const std::string& instrument) {
    return instrument == "pad" || instrument == "warmpad" || instrument == "riser" || instrument == "riserhalf" ||
           instrument == "bell";
}

// Any other voice that still sounds RingSeconds after anything was written on
// its channel is a note nobody released where its part rests.
TEST_F(Soundtrack, NoHeldNoteRingsThroughARest) {
    const int quietLimit = static_cast<int>(RingSeconds / 0.080);
    std::vector<std::pair<int, int>> reported;  // (order, channel)
    FollowVoices(*module_, report_, [&](const RenderReport::Tick& tick, const std::vector<Voice>& voices) {
        for (std::size_t c = 0; c < voices.size(); ++c) {
            const Voice& voice = voices[c];
            if (Holds(voice.instrument) || voice.quietRows < quietLimit || tick.level[c] < 0.01f) continue;
            if (std::find(reported.begin(), reported.end(), std::pair{tick.order, static_cast<int>(c)}) != reported.end()) continue;
            reported.emplace_back(tick.order, static_cast<int>(c));
            ADD_FAILURE() << voice.instrument << " on channel " << c << " still sounds at order " << tick.order << " row "
                          << tick.row << ", " << voice.quietRows << " rows after its channel's last event";
        }
    });
}

// The bass and the pads both sustain: a bass note a semitone (or a minor
// ninth) away from a pad's tone, held over a chord change, grinds for as
// long as both sound. Checked after each row's first tick, once ties and
// new notes have landed.
TEST_F(Soundtrack, TheBassNeverRubsASemitoneAgainstThePads) {
    constexpr float Audible = 0.01f;  // -40 dBFS
    std::vector<std::vector<float>> solo(static_cast<std::size_t>(module_->get_num_channels()));
    FollowVoices(*module_, report_, [&](const RenderReport::Tick&, const std::vector<Voice>& voices) {
        for (std::size_t c = 0; c < voices.size(); ++c)
            if (voices[c].instrument.find("bass") != std::string::npos && solo[c].empty()) solo[c] = SoloTickLevels(static_cast<int>(c));
    });
    std::size_t at = 0;
    std::vector<std::pair<int, int>> reported;  // (order, row)
    FollowVoices(*module_, report_, [&](const RenderReport::Tick& tick, const std::vector<Voice>& voices) {
        const std::size_t index = at++;
        if (tick.tick == 0 || reported.size() >= 10 ||
            std::find(reported.begin(), reported.end(), std::pair{tick.order, tick.row}) != reported.end())
            return;
        for (std::size_t b = 0; b < voices.size(); ++b) {
            const Voice& bass = voices[b];
            if (bass.instrument.find("bass") == std::string::npos || bass.released || index >= solo[b].size() || solo[b][index] < Audible)
                continue;
            for (std::size_t p = 0; p < voices.size(); ++p) {
                const Voice& pad = voices[p];
                if ((pad.instrument != "pad" && pad.instrument != "warmpad") || pad.released || tick.level[p] < Audible) continue;
                const int lower = std::min(bass.note, pad.note), upper = std::max(bass.note, pad.note);
                if ((upper - lower) % 12 != 1) continue;
                reported.emplace_back(tick.order, tick.row);
                ADD_FAILURE() << "order " << tick.order << " row " << tick.row << " tick " << tick.tick << ": bass note "
                              << bass.note << " (channel " << b << ") against pad note " << pad.note << " (channel " << p << ")";
                return;
            }
        }
    });
}

// A tone portamento (3xx) must reach its note within the rows it runs for,
// or the note sits out of tune until the next one. Linear frequencies: 64
// units a semitone, 4 * xx units on each tick after a row's first.
TEST_F(Soundtrack, EveryGlideLandsOnItsNote) {
    constexpr int TicksPerRow = 4;
    using openmpt::module;
    for (int channel = 0; channel < module_->get_num_channels(); ++channel) {
        int lastNote = 0;
        for (int order = 0; order < module_->get_num_orders(); ++order) {
            const int pattern = module_->get_order_pattern(order);
            const int rows = module_->get_pattern_num_rows(pattern);
            auto effect = [&](int row) { return module_->format_pattern_row_channel_command(pattern, row, channel, module::command_effect); };
            auto note = [&](int row) { return module_->get_pattern_row_channel_command(pattern, row, channel, module::command_note); };
            for (int row = 0; row < rows; ++row) {
                if (note(row) < 1 || note(row) > 120) continue;
                if (effect(row) == "3" && lastNote > 0) {
                    const int speed = module_->get_pattern_row_channel_command(pattern, row, channel, module::command_parameter);
                    int glideRows = 1;
                    while (row + glideRows < rows && note(row + glideRows) == 0 && effect(row + glideRows) == "3") ++glideRows;
                    EXPECT_GE(4 * speed * (TicksPerRow - 1) * glideRows, 64 * std::abs(note(row) - lastNote))
                        << "the glide at order " << order << " row " << row << " channel " << channel << " stops short";
                }
                lastNote = note(row);
            }
        }
    }
}

// A sync command marks the first row of every scene, with the scene number.
TEST_F(Soundtrack, SyncCommandOnEverySceneStart) {
    struct SceneStart { int scene, order, row; };
    const SceneStart starts[] = {
        {0, 0, 0},   {1, 2, 0},   {2, 6, 0},   {3, 7, 0},   {4, 7, 32},  {5, 8, 0},   {6, 9, 0},
        {7, 10, 0},  {8, 11, 0},  {9, 11, 32}, {10, 12, 0}, {11, 14, 0}, {12, 14, 32}, {13, 15, 0},
        {14, 19, 0}, {15, 23, 0}, {16, 23, 32}, {17, 24, 0}, {18, 26, 0}, {19, 30, 0}, {20, 30, 32},
        {21, 30, 52}, {22, 31, 0}, {23, 34, 0}, {24, 34, 16},
    };
    std::vector<SceneStart> found;
    for (int order = 0; order < module_->get_num_orders(); ++order) {
        const int pattern = module_->get_order_pattern(order);
        for (int row = 0; row < module_->get_pattern_num_rows(pattern); ++row)
            for (int channel = 0; channel < module_->get_num_channels(); ++channel)
                if (module_->format_pattern_row_channel_command(pattern, row, channel, openmpt::module::command_effect) == "Z")
                    found.push_back({module_->get_pattern_row_channel_command(pattern, row, channel,
                                                                              openmpt::module::command_parameter),
                                     order, row});
    }
    ASSERT_EQ(found.size(), std::size(starts));
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].scene, starts[i].scene) << "sync " << i;
        EXPECT_EQ(found[i].order, starts[i].order) << "sync " << i;
        EXPECT_EQ(found[i].row, starts[i].row) << "sync " << i;
    }
}

}  // namespace
