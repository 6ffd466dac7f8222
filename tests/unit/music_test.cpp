#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "music_xm_fixture.h"
#include "music/music.h"
#include "music/music_heard.h"
#include "music/music_internal.h"

namespace {

using xmfixture::Cell;
using xmfixture::EffectZ;

// Speed 4 at 125 BPM: a tick is 882 frames (20 ms), a row 3528 (80 ms).
constexpr int FramesPerRow = 3528;

std::string FixturePath(const std::string& name) { return ::testing::TempDir() + "music_" + name; }

std::string WriteSong(const std::string& name, const xmfixture::Song& song) {
    const std::string path = FixturePath(name);
    EXPECT_TRUE(xmfixture::Write(path, song));
    return path;
}

struct Position {
    int order;
    int row;
    bool operator==(const Position&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Position& p) { return out << p.order << "/" << p.row; }

Position Now() { return {music::MusicGetOrder(), music::MusicGetRow()}; }

// Each test starts with no song, a fresh sound system and the song driven
// by hand.
class Music : public ::testing::Test {
  protected:
    void SetUp() override {
        music::MusicFree();
        music::testing::FailInit(false);
        music::testing::FailZxxRegistration(false);
        music::testing::UseManualRendering(true);
        music::testing::ResetSoundSystem();
        music::testing::ClearScriptedPosition();
    }
    void TearDown() override {
        music::MusicFree();
        music::testing::FailInit(false);
        music::testing::FailZxxRegistration(false);
        music::testing::ResetSoundSystem();
    }
};

TEST_F(Music, UnloadableFilesHoldNoSong) {
    {
        std::ofstream garbage(FixturePath("garbage.xm"), std::ios::binary);
        garbage << "This is a text file and no module at all.\n";
    }
    struct Case {
        const char* note;
        std::string path;
    };
    const std::vector<Case> cases = {
        {"missing file", FixturePath("missing.xm")},
        {"missing directory", "/nonexistent-glyphwerk/data/bubblin2.xm"},
        {"text, not a module", FixturePath("garbage.xm")},
        {"a directory", ::testing::TempDir()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(music::MusicStart(c.path.c_str()), 0) << c.note;
        EXPECT_NE(std::string(music::MusicStartError()).find(c.path), std::string::npos)
            << c.note << ": the reason names the file: " << music::MusicStartError();
        EXPECT_EQ(Now(), (Position{0, 0})) << c.note << ": the opening scene stays";
        EXPECT_EQ(music::MusicFree(), 0) << c.note << ": no song is held";
    }
}

TEST_F(Music, FailedInitLoadsNothingAndIsRetried) {
    const std::string path = WriteSong("init.xm", xmfixture::PlainSong(1));
    const int attempts = music::testing::LoadAttempts();
    music::testing::FailInit(true);
    EXPECT_EQ(music::MusicStart(path.c_str()), 0);
    EXPECT_EQ(music::testing::LoadAttempts(), attempts) << "the file must not be opened";
    EXPECT_EQ(music::MusicFree(), 0);

    music::testing::FailInit(false);
    EXPECT_EQ(music::MusicStart(path.c_str()), 1) << "a later start initialises again";
    EXPECT_STREQ(music::MusicStartError(), "");
    EXPECT_EQ(music::testing::LoadAttempts(), attempts + 1);

    // Once up, the sound system is not initialised again.
    music::testing::FailInit(true);
    EXPECT_EQ(music::MusicStart(path.c_str()), 1);
}

TEST_F(Music, FailedRegistrationFreesTheSong) {
    const std::string path = WriteSong("register.xm", xmfixture::PlainSong(1));
    music::testing::FailZxxRegistration(true);
    EXPECT_EQ(music::MusicStart(path.c_str()), 0);
    EXPECT_EQ(music::MusicFree(), 0) << "the song was freed already";
    EXPECT_EQ(music::testing::RenderFrames(FramesPerRow * 2), 0) << "nothing left to play";
}

TEST_F(Music, FreeTwiceAndStartReplacesTheSong) {
    const std::string one = WriteSong("one.xm", xmfixture::PlainSong(1));
    const std::string three = WriteSong("three.xm", xmfixture::PlainSong(3));
    ASSERT_EQ(music::MusicStart(one.c_str()), 1);
    music::testing::RenderFrames(FramesPerRow * 10 + 1);
    EXPECT_EQ(Now(), (Position{0, 10}));

    ASSERT_EQ(music::MusicStart(three.c_str()), 1);
    EXPECT_EQ(Now(), (Position{0, 0})) << "the new song starts from its beginning";
    EXPECT_EQ(music::testing::RenderFrames(FramesPerRow * 64 * 3), FramesPerRow * 64 * 3)
        << "the three-pattern song is the one playing";

    EXPECT_EQ(music::MusicFree(), 1);
    EXPECT_EQ(music::MusicFree(), 0);
    EXPECT_EQ(Now(), (Position{0, 0}));
}

// Rows start every 3528 frames: row r's first tick is rendered by the step
// that starts at frame r * 3528.
TEST_F(Music, PositionAdvancesEightyMillisecondsPerRow) {
    const std::string path = WriteSong("advance.xm", xmfixture::PlainSong(2));
    ASSERT_EQ(music::MusicStart(path.c_str()), 1);
    struct Case {
        int frames;  // rendered from the start
        Position expected;
        const char* note;
    };
    const Case cases[] = {
        {1, {0, 0}, "first frame"},
        {FramesPerRow, {0, 0}, "last frame of row 0"},
        {FramesPerRow + 1, {0, 1}, "first frame of row 1"},
        {FramesPerRow * 37 + 1, {0, 37}, "row 37"},
        {FramesPerRow * 64, {0, 63}, "last frame of the first pattern"},
        {FramesPerRow * 64 + 1, {1, 0}, "next order"},
        {FramesPerRow * 127 + 500, {1, 63}, "last row of the song"},
    };
    int rendered = 0;
    for (const Case& c : cases) {
        rendered += music::testing::RenderFrames(c.frames - rendered);
        ASSERT_EQ(rendered, c.frames) << c.note;
        EXPECT_EQ(Now(), c.expected) << c.note;
    }
}

TEST_F(Music, ScriptedPositionOverridesThePlayer) {
    const std::string path = WriteSong("scripted.xm", xmfixture::PlainSong(1));
    ASSERT_EQ(music::MusicStart(path.c_str()), 1);
    music::UseScriptedPosition(7, 12);
    music::testing::RenderFrames(FramesPerRow * 3);
    EXPECT_EQ(Now(), (Position{7, 12}));
    music::testing::ClearScriptedPosition();
    EXPECT_EQ(Now(), (Position{0, 2}));
}

// Collects the Zxx events fired while rendering the given frames.
std::vector<int> EventsWhileRendering(int frames) {
    const std::uint32_t first = music::ZxxEventCount();
    music::testing::RenderFrames(frames);
    std::vector<int> events;
    for (std::uint32_t i = first; i != music::ZxxEventCount(); ++i) events.push_back(music::ZxxEventParameter(i));
    return events;
}

TEST_F(Music, ZxxEventsFollowThePlayedRows) {
    xmfixture::Song song;
    song.channels = 3;
    xmfixture::Pattern& a = song.AddPattern();
    a.At(0, 0) = Cell{xmfixture::NoteA4, 1, 0, EffectZ, 0x10};
    a.At(2, 2) = Cell{0, 0, 0, EffectZ, 0x23};  // channel order within a row
    a.At(2, 0) = Cell{0, 0, 0, EffectZ, 0x21};
    a.At(2, 1) = Cell{0, 0, 0, EffectZ, 0x22};
    a.At(5, 1) = Cell{0, 0, 0, xmfixture::EffectPatternBreak, xmfixture::BreakToRow(2)};
    a.At(6, 0) = Cell{0, 0, 0, EffectZ, 0x66};  // skipped by the break
    xmfixture::Pattern& b = song.AddPattern();
    b.At(0, 0) = Cell{0, 0, 0, EffectZ, 0x70};  // skipped: the break lands on row 2
    b.At(2, 0) = Cell{0, 0, 0, EffectZ, 0x72};
    b.At(3, 0) = Cell{0, 0, 0, xmfixture::EffectExtended, 0x60};  // loop start
    b.At(4, 2) = Cell{0, 0, 0, EffectZ, 0x74};
    b.At(5, 0) = Cell{0, 0, 0, xmfixture::EffectExtended, 0x61};  // play rows 3-5 once more
    b.At(63, 0) = Cell{0, 0, 0, EffectZ, 0x7f};
    song.orders = {0, 1};
    const std::string path = WriteSong("zxx.xm", song);
    ASSERT_EQ(music::MusicStart(path.c_str()), 1);

    struct Step {
        int rows;  // rows rendered in this step
        std::vector<int> events;
        const char* note;
    };
    const Step steps[] = {
        {1, {0x10}, "row 0 fires as soon as it starts"},
        {2, {0x21, 0x22, 0x23}, "rows 1-2: channel order"},
        {3, {}, "rows 3-5 have no Zxx; the break follows row 5"},
        {1, {0x72}, "order 1 row 2: row 6 and row 0 were skipped"},
        {3, {0x74}, "rows 3-5"},
        {3, {0x74}, "the loop repeats row 4's event"},
        {57, {}, "rows 6-62"},
        {1, {0x7f}, "the last row"},
        {1, {}, "the song has ended"},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(EventsWhileRendering(step.rows * FramesPerRow), step.events) << step.note;
    }
    EXPECT_EQ(music::LastZxxParameter(), 0x7f);
    EXPECT_EQ(Now(), (Position{2, 0}));
}

// At speed 1 and 255 BPM a row lasts one tick (432 frames), shorter than a
// full render step: the steps must shrink so that no row goes unseen, also
// when the device callback asks for a large buffer at once.
TEST_F(Music, ShortRowsAreNotMissed) {
    xmfixture::Song song;
    song.speed = 1;
    song.bpm = 255;
    song.channels = 1;
    xmfixture::Pattern& pattern = song.AddPattern();
    for (int row = 0; row < 64; ++row) pattern.At(row, 0) = Cell{0, 0, 0, EffectZ, static_cast<std::uint8_t>(row)};
    pattern.At(0, 0).note = xmfixture::NoteA4;
    pattern.At(0, 0).instrument = 1;
    song.orders = {0};
    const std::string path = WriteSong("short.xm", song);
    ASSERT_EQ(music::MusicStart(path.c_str()), 1);

    const std::vector<int> events = EventsWhileRendering(64 * 441);
    ASSERT_EQ(events.size(), 64u);
    for (int row = 0; row < 64; ++row) EXPECT_EQ(events[static_cast<std::size_t>(row)], row);

    // The callback's way: one fill of a whole device buffer, silence after
    // the end of the song.
    ASSERT_EQ(music::MusicStart(path.c_str()), 1);
    constexpr int Frames = 64 * 432 + 4000;
    std::vector<float> buffer(Frames * 2, 1.0f);
    const std::uint32_t first = music::ZxxEventCount();
    // Heard long ago, so the end has come for the listener too.
    music::detail::RenderFill(buffer.data(), Frames, music::detail::NowMicros() - 10'000'000);
    EXPECT_EQ(music::ZxxEventCount() - first, 64u);
    EXPECT_EQ(Now(), (Position{1, 0}));
    EXPECT_NE(buffer[200], 0.0f) << "the tone plays";
    for (int i = (64 * 432 + 200) * 2; i < Frames * 2; ++i) ASSERT_EQ(buffer[static_cast<std::size_t>(i)], 0.0f) << i;
}

// Played once, whatever the module says about repeating; afterwards the
// order is the number of orders (past every scene), never 0/0.
TEST_F(Music, EndOfSongReportsTheOrderCount) {
    struct Case {
        const char* note;
        xmfixture::Song song;
        int expectedFrames;
    };
    std::vector<Case> cases;
    cases.push_back({"plain song of three orders", xmfixture::PlainSong(3), FramesPerRow * 64 * 3});
    {
        xmfixture::Song song = xmfixture::PlainSong(3);
        song.restart = 1;
        cases.push_back({"restart position set", song, FramesPerRow * 64 * 3});
    }
    {
        xmfixture::Song song = xmfixture::PlainSong(3);
        song.patterns[2].At(15, 1) = Cell{0, 0, 0, xmfixture::EffectPositionJump, 0};
        cases.push_back({"jump back to order 0 on the last order's row 15", song, FramesPerRow * (64 * 2 + 16)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        const std::string path = WriteSong("end.xm", c.song);
        ASSERT_EQ(music::MusicStart(path.c_str()), 1);
        EXPECT_EQ(music::testing::RenderFrames(FramesPerRow * 64 * 4), c.expectedFrames);
        EXPECT_EQ(Now(), (Position{3, 0}));
        EXPECT_EQ(music::testing::RenderFrames(FramesPerRow), 0);
        EXPECT_EQ(Now(), (Position{3, 0})) << "the end position stays";
        EXPECT_EQ(music::MusicFree(), 1);
    }
}

// The capture reads the position after rendering exactly up to a video
// frame's moment: a row that begins there must already be the position, so
// the frame at a scene's first tick shows the new scene. Every order start
// (and the song's end) checked one sample before and at its first sample,
// reached in pieces that do not line up with the ticks.
TEST_F(Music, OfflinePositionIsTheNextSamples) {
    constexpr int Rate = 48000;
    constexpr int RowFrames = 4 * Rate * 5 / 2 / 125;  // speed 4 at 125 BPM: 3840
    const std::string path = WriteSong("offline.xm", xmfixture::PlainSong(3));
    ASSERT_EQ(music::MusicStartOffline(path.c_str(), Rate), 1);
    struct Case {
        int frames;  // rendered from the start
        Position expected;
    };
    std::vector<Case> cases{{0, {0, 0}}, {RowFrames - 1, {0, 0}}, {RowFrames, {0, 1}}};
    for (int order = 1; order <= 3; ++order) {
        cases.push_back({order * 64 * RowFrames - 1, {order - 1, 63}});
        cases.push_back({order * 64 * RowFrames, {order, 0}});
    }
    std::vector<float> out(2 * 997);
    int rendered = 0;
    for (const Case& c : cases) {
        while (rendered < c.frames) {
            const int piece = std::min(997, c.frames - rendered);
            ASSERT_EQ(music::RenderOffline(out.data(), piece), piece);
            rendered += piece;
        }
        const std::uint32_t position = music::RenderedOffline();
        EXPECT_EQ((Position{static_cast<int>(position >> 16), static_cast<int>(position & 0xffff)}), c.expected)
            << "after " << c.frames << " frames";
        EXPECT_EQ(music::OfflineSongEnded(), c.frames == 3 * 64 * RowFrames) << "after " << c.frames << " frames";
    }
    EXPECT_EQ(music::RenderOffline(out.data(), 10), 0) << "nothing after the end";
}

// The silent sink runs the song on its own thread in real time. Only a
// coarse check here (the lag figure is a benchmark): the row moves on, and
// freeing stops the thread before the module goes.
TEST_F(Music, SilentSinkPlaysInRealTimeAndStops) {
    music::testing::UseManualRendering(false);
    music::PrepareAudio(true);
    EXPECT_FALSE(music::PlaysThroughDevice());
    const std::string path = WriteSong("silent.xm", xmfixture::PlainSong(1));
    ASSERT_EQ(music::MusicStart(path.c_str()), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_GE(music::MusicGetRow(), 1);
    EXPECT_LE(music::MusicGetRow(), 20);
    EXPECT_EQ(music::MusicFree(), 1);
    EXPECT_EQ(Now(), (Position{0, 0}));
}

// The outputs render ahead of the ear and note when each step is heard;
// the show reads the newest position whose moment has come.
TEST(MusicHeard, TheNewestPositionWhoseMomentHasCome) {
    using music::detail::HeardPosition;
    music::detail::ClearHeard();
    EXPECT_EQ(HeardPosition(1'000'000), 0u) << "nothing noted: 0/0";
    music::detail::NoteHeard(100'000, 0x00010002);
    music::detail::NoteHeard(150'000, 0x00010003);
    music::detail::NoteHeard(150'000, 0x00010004);
    music::detail::NoteHeard(400'000, 0x00020000);
    struct Case {
        std::int64_t now;
        std::uint32_t expected;
        const char* note;
    };
    const Case cases[] = {
        {99'000, 0u, "before the first moment"},
        {100'000, 0x00010002u, "on the first moment"},
        {149'999, 0x00010002u, "a microsecond early is still early"},
        {150'000, 0x00010004u, "two due together: the newer one"},
        {399'000, 0x00010004u, "between moments: the last one come"},
        {5'000'000, 0x00020000u, "long after: the newest"},
    };
    for (const Case& c : cases) EXPECT_EQ(HeardPosition(c.now), c.expected) << c.note;

    // A reader stopped for longer than the ring holds takes up where the
    // oldest kept entry is, never a stale or torn one.
    music::detail::ClearHeard();
    for (std::uint32_t i = 0; i < 5000; ++i) music::detail::NoteHeard(1000 * (i + 1), i);
    EXPECT_EQ(HeardPosition(4'000'000), 3999u);
    EXPECT_EQ(HeardPosition(10'000'000), 4999u);
    music::detail::ClearHeard();
}

}  // namespace
