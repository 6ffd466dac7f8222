#include "shell/timeline.h"

#include <algorithm>
#include <cstdint>

#include "platform/platform.h"
#include "music/music.h"
#include "shell/scene_report.h"
#include "shell/scene_table.h"
#include "shell/show_state.h"

namespace shell {

namespace {

// Each bound is tested against a fresh answer from the music, so the tests of
// one frame may straddle a change of position, as they do in the show.
bool PositionMatches(const SceneRow& row, std::int32_t& order) {
    if (row.orderFirst != NoLowerBound) {
        order = music::MusicGetOrder();
        if (order < row.orderFirst) return false;
    }
    if (row.orderLast != NoUpperBound) {
        order = music::MusicGetOrder();
        if (order > row.orderLast) return false;
    }
    if (row.rowFirst != NoLowerBound && music::MusicGetRow() < row.rowFirst) return false;
    if (row.rowEnd != NoUpperBound && music::MusicGetRow() >= row.rowEnd) return false;
    return true;
}

// Milliseconds since the scene started. The tick wraps modulo 2^32, so the
// difference is taken unsigned; one that reads negative as a signed value can
// only come from a clock stepping backwards, and reads as 0.
std::int32_t SceneClock() {
    const std::uint32_t elapsed = platform::GetTickCount() - SceneStartTick;
    return elapsed > static_cast<std::uint32_t>(NoUpperBound) ? 0 : static_cast<std::int32_t>(elapsed);
}

}  // namespace

SceneSelection SelectScene() {
    std::int32_t order = 0;
    for (const SceneRow& row : SceneTable) {
        if (PositionMatches(row, order)) return {&row, order};
    }
    return {nullptr, order};
}

void RunSceneFrame() {
    const SceneSelection selection = SelectScene();
    if (selection.row == nullptr) {
        QuitFlag = 1;
        return;
    }
    const int scene = selection.row->scene;
    // A scene restarts its clock while the counter has not yet passed it: once
    // on its first frame in order, on several frames when the music skipped
    // ahead, never when the music returns to an earlier scene. Scene 0 runs
    // on the clock taken when the music started.
    if (scene >= 1 && SceneCounter <= scene) {
        ++SceneCounter;
        SceneStartTick = platform::GetTickCount();
        ReportSceneStart(scene, SceneStartTick);
    }
    // The set number of the bob and dot scenes counts from the scene's first
    // order; the order it was selected with keeps it within the four sets.
    const std::int64_t fromFirst = std::int64_t{selection.order} - selection.row->orderFirst;
    const int set = static_cast<int>(std::clamp<std::int64_t>(fromFirst, 0, 3));
    selection.row->draw({SceneClock(), set});
}

}  // namespace shell
