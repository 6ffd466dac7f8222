#pragma once
// When the first frame our callback handed to a stream is heard, worked
// out from a sound server's reports on a stream that someone else writes
// (SDL's PulseAudio driver). Each report says how long until the newest
// frame the server holds is heard; which of our frames that is, the writer
// does not tell. What is certain: every callback before the latest one has
// been written in full (the driver writes a callback's audio before it asks
// for the next), so at least that many of our frames were with the server,
// and the report was true no later than it arrived. So each report bounds
// the moment from above:
//   first frame heard <= arrival + reported wait - (frames surely written)
// and the bound is exact for a report that caught the server while the
// latest callback's audio had not been written yet. The smallest bound of
// the last few reports is the estimate; taking it over a short window lets
// it follow a stream that fell behind (a drop-out, a clock that drifts).
// Pure functions over a fixed-size window, so they can be tested alone.

#include <array>
#include <cstdint>

namespace music::detail {

// One second of reports at ten a second.
inline constexpr int AnchorReports = 10;

struct AnchorWindow {
    std::array<std::int64_t, AnchorReports> bounds{};
    int count = 0;
    int next = 0;
};

void ClearAnchor(AnchorWindow& window);

// A report that arrived at arrivedAt (microseconds): what the server holds
// of the stream is heard after heardAfter; surelyWritten of our frames had
// been written when it was asked. Returns the estimate over the window.
std::int64_t NoteAnchorReport(AnchorWindow& window, std::int64_t arrivedAt, std::int64_t heardAfter,
                              std::int64_t surelyWritten);

}  // namespace music::detail
