#pragma once
// Builds every table and loads every file that the scenes read, in a fixed
// order, before the music starts. Requires the trigonometric tables.

namespace math {

void PrepareStartup();

}  // namespace math
