#pragma once
// The two picture scrolls: windows of tall and wide text-mode sheets written
// into ScratchScreen.

#include <cstdint>

namespace effects {

// Loads both pictures through the load buffer into their sheets: the wide
// one first, then the tall one.
void BuildScrollSheets();
// Write the 50-row window for scene clock t into ScratchScreen.
void DrawTallScroll(std::int32_t t);
void DrawWideScroll(std::int32_t t);

}  // namespace effects
