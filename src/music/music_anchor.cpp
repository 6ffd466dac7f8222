/*
 * Each report's upper bound on when the first frame is heard goes into a ring of AnchorReports
 * slots, and the answer is the smallest bound held.
 */
#include "music/music_anchor.h"

#include <algorithm>

#include "music/music_internal.h"

namespace music::detail {

void ClearAnchor(AnchorWindow& window) {
    window.count = 0;
    window.next = 0;
}

std::int64_t NoteAnchorReport(AnchorWindow& window, std::int64_t arrivedAt, std::int64_t heardAfter,
                              std::int64_t surelyWritten) {
    // E.g. arrival 1,000,000 µs, wait 80,000 µs, written frames worth 46,000 µs gives a bound of
    // 1,034,000 µs.
    window.bounds[static_cast<std::size_t>(window.next)] = arrivedAt + heardAfter - FramesToMicros(surelyWritten);
    window.next = (window.next + 1) % AnchorReports;
    window.count = std::min(window.count + 1, AnchorReports);
    // Until the ring first wraps, only count slots are filled, so the zeroed slots are never taken
    // as a minimum.
    return *std::min_element(window.bounds.begin(), window.bounds.begin() + window.count);
}

}  // namespace music::detail
