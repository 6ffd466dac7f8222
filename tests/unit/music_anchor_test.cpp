#include <gtest/gtest.h>

#include <cstdint>

#include "music/music_anchor.h"
#include "music/music_internal.h"

namespace {

using music::detail::AnchorReports;
using music::detail::AnchorWindow;
using music::detail::FramesToMicros;
using music::detail::NoteAnchorReport;

constexpr std::int64_t CallbackFrames = 2048;  // 46.4 ms

// A stream that plays our frame 0 at firstHeard, asked every 100 ms: the
// server holds everything written, and the writer is `written` frames into
// the latest callback, so the report reaches exactly that newest frame.
struct Stream {
    std::int64_t firstHeard;
    std::int64_t handedBeforeLatest;
    std::int64_t written;  // of the latest callback, frames

    std::int64_t ReportAt(AnchorWindow& window, std::int64_t at) const {
        const std::int64_t newest = handedBeforeLatest + written;
        return NoteAnchorReport(window, at, firstHeard + FramesToMicros(newest) - at, handedBeforeLatest);
    }
};

// Reports caught at any point of a callback bound the moment from above;
// the one caught before anything of the latest callback was written gives it
// exactly, and stays the estimate while it is in the window.
TEST(MusicAnchor, SmallestBoundOfTheRecentReports) {
    AnchorWindow window;
    constexpr std::int64_t FirstHeard = 5'000'000;
    // Written part of the latest callback at each report; one is caught at 0.
    constexpr std::int64_t Written[AnchorReports] = {1500, 900, 2000, 0, 300, 1200, 1800, 600, 100, 2047};
    std::int64_t handed = CallbackFrames * 3;
    for (int i = 0; i < AnchorReports; ++i) {
        const Stream stream{FirstHeard, handed, Written[i]};
        const std::int64_t estimate = stream.ReportAt(window, 1'000'000 + i * 100'000);
        EXPECT_GE(estimate, FirstHeard) << "report " << i;
        if (i >= 3) {
            EXPECT_EQ(estimate, FirstHeard) << "report " << i;
        }
        handed += CallbackFrames * 2;
    }
}

// A stream that fell behind (a drop-out) plays later: the estimate follows
// once the earlier reports have left the window, not before. One that
// plays earlier is taken at once.
TEST(MusicAnchor, FollowsAStreamThatMoves) {
    AnchorWindow window;
    std::int64_t at = 1'000'000;
    std::int64_t handed = CallbackFrames;
    auto report = [&](std::int64_t firstHeard) {
        const Stream stream{firstHeard, handed, 0};
        handed += CallbackFrames * 2;
        at += 100'000;
        return stream.ReportAt(window, at);
    };
    for (int i = 0; i < AnchorReports; ++i) EXPECT_EQ(report(5'000'000), 5'000'000);
    for (int i = 0; i < AnchorReports - 1; ++i) EXPECT_EQ(report(5'300'000), 5'000'000) << "report " << i;
    EXPECT_EQ(report(5'300'000), 5'300'000);
    EXPECT_EQ(report(5'280'000), 5'280'000);

    music::detail::ClearAnchor(window);
    EXPECT_EQ(report(6'000'000), 6'000'000);
}

}  // namespace
